# The trade dialog on a headless interface in the world: statuses through
# the message pump, rows, scrolling, the hovered item, sounds, and the
# accept and cancel requests read back at the stand-in server.
eq_test(gameui_trade_dialog_tests
  SOURCES trade_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
