# Tests of the window, GL state, shaders, camera, lights, input and run loop.
eq_test(gfx_foundation_gl_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shader_pack_gl_test.cpp
  DEPS eq_test_gl eq_gfx
  PACKS pack1.zla)
