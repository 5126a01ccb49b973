# Images, textured quads, fonts and text.
eq_test(gfx_image_pack_tests THREADS SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_pack_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_content_test.cpp DEPS eq_gfx PACKS pack7.zla pack9.zla)
eq_test(gfx_font_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp DEPS eq_gfx PACKS pack2.zla)
eq_test(gfx_text_layout_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image2d_test.cpp DEPS eq_gfx)
eq_test(gfx_text_gl_tests THREADS SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_gl_test.cpp ${CMAKE_CURRENT_LIST_DIR}/text_gl_test.cpp
  DEPS eq_gfx eq_test_gl eq_test_png PACKS pack1.zla pack2.zla pack7.zla pack9.zla)
