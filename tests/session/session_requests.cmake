# The requests of the in-game interface on a game screen without GL: every
# request's message and retries, the chat prefixes, the refusals made in the
# client, the gates, repairs, the special skill, the fishing bar and the
# administrator's commands; and one request of each family decoded by the
# stand-in game server.
eq_test(session_requests_tests
  SOURCES session_requests_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)

eq_test(session_requests_peer_tests THREADS
  SOURCES session_requests_peer_test.cpp
  DEPS eq_session eq_test_support eq_test_peer
  PACKS pack3.zla pack5.zla pack8.zla records)
