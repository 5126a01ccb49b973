# The hunger, vitals, logout, chat, reputation and skill handlers on a game
# screen without GL: system lines, sounds, the dialogs' refreshes and the
# forced return.
eq_test(session_vitals_handlers_tests THREADS
  SOURCES vitals_handlers_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)
