# The system dialog on a game screen in the world without GL: settings read
# from and written to "global.config" (the program's own application-data
# folder), detail levels, sliders, switches, the logout and "Hot Keys"
# buttons, the clock and the refresh at world entry.
eq_test(gameui_system_dialog_tests
  SOURCES system_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
