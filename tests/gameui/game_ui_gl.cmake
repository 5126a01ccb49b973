# The in-game interface drawn over the world through the window's frame on
# the generated content under Xvfb, in the world of the stand-in game
# server: the HUD buttons picked at their centres, the ground item's
# tooltip; gameui_hud.png,
# gameui_chat_history.png and gameui_shutdown.png in the working directory.
eq_test(gameui_game_ui_gl_tests THREADS
  SOURCES game_ui_gl_test.cpp
  DEPS eq_gameui eq_test_world eq_test_peer eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack8.zla pack9.zla records)
