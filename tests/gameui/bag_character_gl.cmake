# The bag and character dialogs drawn by the interface over the world
# through the window's frame on the generated content under Xvfb, with the
# record kit's 50-item character; bag_and_character.png and
# bag_dragged_icon.png in the working directory.
eq_test(gameui_bag_character_gl_tests
  SOURCES bag_character_gl_test.cpp
  DEPS eq_gameui eq_test_world eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla records)
