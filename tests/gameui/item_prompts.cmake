# The drop prompt in its item modes, message box and party invitation, and
# the give-or-trade prompt, on a headless interface in the world; requests
# read back at the stand-in server.
eq_test(gameui_item_prompts_tests
  SOURCES item_prompts_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
