# The game screen's receive thread against the stand-in game server
# (tests/peer/game_server.py) on 127.0.0.1, and its silence watch headless
# on a manual clock. The server's world entry carries a record of the kit.
eq_test(session_receive_tests THREADS
  SOURCES receive_thread_test.cpp
  DEPS eq_session eq_test_support eq_test_peer
  PACKS records)
