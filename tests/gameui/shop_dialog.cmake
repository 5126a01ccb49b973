# The shop dialog on the headless interface: its transition table, the list
# window, the amount, sell and warehouse panels, the spell shop and town
# panels and the guild panels, with the requests read back from the game
# screen's resend records.
eq_test(gameui_shop_dialog_tests
  SOURCES shop_dialog_test.cpp shop_panels_test.cpp guild_panels_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
