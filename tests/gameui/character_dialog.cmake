# The character dialog on a headless interface in the world: damage row and
# cape factors, change-detected refresh, and the figure's worn pieces
# dragged to the bag, to open ground, or double-clicked.
eq_test(gameui_character_dialog_tests
  SOURCES character_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
