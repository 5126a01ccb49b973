# The game screen without GL against the stand-in game server: entered by
# hand-over and the server's game init, then held buttons walking, running
# and attacking, paced as the server reads them, and the server's echo of
# the own steps confirming the position.
eq_test(session_world_peer_tests THREADS
  SOURCES world_peer_test.cpp
  DEPS eq_session eq_test_support eq_test_peer
  PACKS pack3.zla pack5.zla pack8.zla records)
add_dependencies(session_world_peer_tests eq_records_gen)
