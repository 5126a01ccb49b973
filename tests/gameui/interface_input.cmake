# The interface's input routing and notices on a game screen in the world
# without GL: HUD buttons and spell shortcuts by picked id, the level-up
# button, a held bag item, typed characters, the logout countdown, the
# shutdown notice, the message box and the ground item under the cursor.
eq_test(gameui_interface_input_tests
  SOURCES interface_input_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
