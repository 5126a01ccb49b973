# The quest dialog on a game screen without GL: quest lists through the
# message pump, the list and its filter, the detail and rewards views, the
# reward choice, the quest requests and the giver's reach.
eq_test(gameui_quest_dialog_tests
  SOURCES quest_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack5.zla pack8.zla)
