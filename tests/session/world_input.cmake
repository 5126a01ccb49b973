# The world's input on a game screen without GL: the eight input slots under
# the game-state lock, turning, walking and the keepers' panels, the CTRL
# guard and dashes of the attack-target choice, and picking by id and by
# distance.
eq_test(session_world_input_tests THREADS
  SOURCES world_input_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)
