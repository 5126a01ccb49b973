# The spell book on a game screen without GL: the rows of a circle and their
# mana costs, turning pages, casting from a row and binding a dragged spell
# to an ALT shortcut.
eq_test(gameui_spells_dialog_tests
  SOURCES spells_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack5.zla pack8.zla)
