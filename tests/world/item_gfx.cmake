# Item models and icons, with the icon batch drawn under Xvfb.
eq_test(world_item_gfx_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/item_gfx_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/scene/scene_gl_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/scene/scene_test_support.cpp
  DEPS eq_world eq_scene eq_test_gl eq_test_png eq_test_support
  PACKS pack1.zla pack3.zla pack9.zla)
