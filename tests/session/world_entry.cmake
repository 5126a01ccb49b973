# World entry and leaving without GL (hand-over, world initialisation, map
# music, logout on leaving) and the markers of characters in play, with a
# helper process holding another client's marker.
eq_test(session_world_entry_tests THREADS
  SOURCES world_entry_test.cpp session_marker_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack5.zla pack8.zla)
add_dependencies(session_world_entry_tests eq_records_gen)

# World entry through the window's run loop on the generated content against
# the stand-in game server; leaves world_entry.png in its working directory.
eq_test(session_world_entry_gl_tests THREADS
  SOURCES world_entry_gl_test.cpp
  DEPS eq_session eq_test_world eq_test_peer eq_test_png
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla records)
