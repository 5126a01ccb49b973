# The world's input on a game screen without GL: the eight input slots under
# the game-state lock, turning, walking and the keepers' panels, the CTRL
# guard and dashes of the attack-target choice, picking by id and by
# distance, and a held button ended by the window going away (the own
# player on its model from the model pack, so its swings end).
eq_test(session_world_input_tests THREADS
  SOURCES world_input_test.cpp ${PROJECT_SOURCE_DIR}/tests/scene/scene_test_support.cpp
  DEPS eq_session eq_test_support
  PACKS pack3.zla pack8.zla)
