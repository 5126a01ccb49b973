# The interface screen's world entry on a game screen without GL: two
# entries end in the same reset, one bag sound each, and the level-up
# button follows the free stat points; a run of characters entered as the
# client enters them (hand-over, entry, game init) on the generated maps,
# the receive thread running.
eq_test(gameui_game_ui_screen_tests THREADS
  SOURCES game_ui_screen_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack5.zla pack8.zla)
