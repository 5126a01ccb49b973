# Character creation: the screen's controls, values and lit preview on the
# GL test window, and its request against the stand-in login server, whose
# record kit tool writes the new character; the worker runs for real.
# Leaves create_character_screen.png in its working directory.
eq_test(create_character_screen_tests THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/create_character_screen_test.cpp
  DEPS eq_frontend eq_frontend_test_support eq_test_world eq_test_peer eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla pack9.zla
    records
  PROPERTIES TIMEOUT 300)
add_dependencies(create_character_screen_tests eq_records_gen)
