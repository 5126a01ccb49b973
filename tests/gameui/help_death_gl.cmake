# The system, help and death dialogs drawn over the world through the
# window's frame on the generated content under Xvfb: their buttons picked
# at their centres; gameui_system_dialog.png, gameui_help.png and
# gameui_death_revived.png in the working directory.
eq_test(gameui_help_death_gl_tests
  SOURCES help_death_gl_test.cpp
  DEPS eq_gameui eq_test_world eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack8.zla pack9.zla help)
