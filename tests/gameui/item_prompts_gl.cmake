# The drop prompt, the trade dialog and the level-up dialog drawn by the
# interface over the world through the window's frame on the generated
# content under Xvfb; a picture of each in the working directory.
eq_test(gameui_item_prompts_gl_tests
  SOURCES item_prompts_gl_test.cpp
  DEPS eq_gameui eq_test_world eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla)
