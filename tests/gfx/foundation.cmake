# Tests of the window, GL state, shaders, camera, lights, input and run loop.
# Headless: no display needed.
eq_test(gfx_foundation_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/camera_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_mgr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_pack_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/light_mgr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_proc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/no_display_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_thread_mailbox_test.cpp
  DEPS eq_gfx)

# GL: one context per binary under Xvfb.
eq_test(gfx_foundation_gl_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shader_pack_gl_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shader_mgr_gl_test.cpp
  DEPS eq_test_gl eq_gfx
  PACKS pack1.zla)

# The window: one GlWindow per test process.
eq_test(gfx_window_gl_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gl_window_gl_test.cpp
  DEPS eq_test_gl eq_gfx
  PACKS pack1.zla)

# The window's teardown, in a process of its own.
eq_test(gfx_window_teardown_gl_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gl_window_teardown_gl_test.cpp
  DEPS eq_test_gl eq_gfx)

# A context without multisampled scene attachments.
eq_test(gfx_single_sample_gl_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/single_sample_gl_test.cpp
  DEPS eq_test_gl eq_gfx
  PACKS pack1.zla)

# The run loop: every scenario in a process of its own.
eq_test(gfx_run_loop_gl_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/run_loop_gl_test.cpp
  DEPS eq_test_gl eq_gfx eq_platform_steam
  PACKS pack1.zla
  PROPERTIES RUN_SERIAL TRUE)
