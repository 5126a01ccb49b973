# The map dialog on a game screen in the world without GL: coordinates under
# the pointer, the double click that walks, cape notices and marker, opening
# with and without a map or a picture, the generated maps' pictures, and the
# trade, prompts and join request a map change ends; one case hands the map
# change over from a worker thread, so the program joins the ThreadSanitizer
# pass.
eq_test(gameui_map_dialog_tests THREADS
  SOURCES map_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack5.zla pack8.zla)
