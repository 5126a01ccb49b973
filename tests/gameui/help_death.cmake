# The help and death dialogs on a game screen in the world without GL: the
# generated help pages (content/help, named in mixed case), page turning, the
# died and revived states and the requests of "Recall" and "Revive".
eq_test(gameui_help_death_tests
  SOURCES help_death_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla help)
