# A minute of the session over a lossy, duplicating, reordering link to the
# Python game server, with a hand-over halfway.
eq_test(session_lossy_link_tests THREADS
  SOURCES lossy_link_test.cpp
  DEPS eq_session eq_test_support eq_test_peer
  PACKS pack8.zla
  PROPERTIES TIMEOUT 200)
