# Images, textured quads, fonts and text.
eq_test(gfx_image_pack_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_pack_test.cpp DEPS eq_gfx)
eq_test(gfx_font_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp DEPS eq_gfx PACKS pack2.zla)
eq_test(gfx_text_layout_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_layout_test.cpp DEPS eq_gfx)
