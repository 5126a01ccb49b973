# The level-up dialog on a headless interface in the world: pending stat
# values, both text blocks and the restat request.
eq_test(gameui_level_up_dialog_tests
  SOURCES level_up_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
