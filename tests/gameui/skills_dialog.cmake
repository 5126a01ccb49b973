# The skills dialog on a game screen without GL: the rows the slider shows,
# the pretend box, the skill-down arrows and their requests, and the server's
# skill answers through the message pump.
eq_test(gameui_skills_dialog_tests
  SOURCES skills_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack5.zla pack8.zla)
