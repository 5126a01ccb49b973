# The heads-up display's frame step on a game screen in the world without
# GL: fills, texts, colours, the battle image, the clock and the chat entry
# line.
eq_test(gameui_hud_tests
  SOURCES hud_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
