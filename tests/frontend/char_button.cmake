# The character slot: its texts, picking, light, placement rule and turning
# without GL, then the card drawn with and without its character on the GL
# test context, with the record kit's characters.
eq_test(char_button_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/char_button_test.cpp
  DEPS eq_frontend eq_test_support eq_test_gl
  PACKS pack1.zla pack2.zla pack3.zla pack7.zla pack9.zla records)
