# The spell book and the skills dialog through the window's frame on the
# generated content under Xvfb: their hot areas found by picking, a spell
# dragged onto a shortcut, and pictures of both in the working directory.
eq_test(gameui_spells_and_skills_gl_tests
  SOURCES spells_and_skills_gl_test.cpp
  DEPS eq_gameui eq_test_world eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla)
