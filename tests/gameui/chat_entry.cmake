# The chat entry line and its commands on the real interface without GL:
# every command and administrator word against the requests it leaves, the
# whisper mode, the mute list, the display switches, editing and the
# remembered channel prefix.
eq_test(gameui_chat_entry_tests
  SOURCES chat_entry_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
