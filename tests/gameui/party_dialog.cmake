# The party dialog and the party invitation on a game screen in the world
# without GL: lists through the message pump, the help text, the withdraw
# request and "Join" in the drop prompt, read back from the resend records.
eq_test(gameui_party_dialog_tests
  SOURCES party_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
