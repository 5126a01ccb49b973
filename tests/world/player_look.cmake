# The player's look without GL: appearance and the rebuilt character model,
# special-skill glows, timed abilities on a manual clock, and sounds on a
# recording audio engine.
eq_test(world_player_look_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/player_look_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_sound_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_timed_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/scene/scene_test_support.cpp
  DEPS eq_world eq_test_support
  PACKS pack3.zla)

# Players drawn in the world scene under Xvfb: a picture of four characters,
# the bow's hand, worn pieces following the pose; and players built from the
# record kit and copied on a worker thread while the main thread draws.
eq_test(world_player_gl_tests THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_gl_test.cpp
  DEPS eq_world eq_test_world
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack9.zla records
  ${world_gl_properties})
