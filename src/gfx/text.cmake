# Images, textured quads, bitmap fonts and text.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/image_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image2d_gfx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_gfx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/free_text_gfx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/constrained_text_gfx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variable_size_text_gfx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixed_size_text_gfx.cpp)
list(APPEND PART_DEPS PkgConfig::GLEW OpenGL::GL Threads::Threads)
