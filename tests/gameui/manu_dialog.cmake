# The manufacturing and alchemy dialogs on a game screen in the world without
# GL: recipes by skill, ingredients against the bag, gems, "Change Gender",
# and the jobs the buttons queue, read back from the requests sent.
eq_test(gameui_crafting_dialog_tests
  SOURCES manu_dialog_test.cpp alchemy_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
