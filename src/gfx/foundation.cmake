# Window, GL state, shaders, camera, lights, input and run loop.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/shader_mgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_mgr_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/light_mgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_window_proc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_window_debug.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_thread_mailbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_loop.cpp)
list(APPEND PART_DEPS
  eq_platform eq_platform_window eq_platform_steam
  PkgConfig::GLEW OpenGL::GL)
