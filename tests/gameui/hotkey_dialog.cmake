# The hot key dialog on the real interface in the world (no GL): capture,
# accepted and refused keys, the two-step reset.
eq_test(gameui_hotkey_dialog_tests THREADS
  SOURCES hotkey_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
