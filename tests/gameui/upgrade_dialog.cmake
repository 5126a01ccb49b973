# The upgrade dialog on a game screen in the world without GL: material and
# target slots, the texts and warning, the timed attempt on the manual clock
# and the one request it ends with, read back from its resend record.
eq_test(gameui_upgrade_dialog_tests
  SOURCES upgrade_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
