# Incoming chat, the two timed message areas and the chat history window on
# the real interface without GL; one case hands a map change over from a
# worker thread, so the program joins the ThreadSanitizer pass.
eq_test(gameui_chat_display_tests THREADS
  SOURCES chat_display_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack5.zla pack8.zla)
