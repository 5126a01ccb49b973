# The bag and character dialogs open, with a drag under way, while the
# stand-in game server's hand-overs, world entries and equipment orders are
# applied from the real receive thread; a ThreadSanitizer program too.
eq_test(gameui_bag_character_threads_tests THREADS
  SOURCES bag_character_threads_test.cpp
  DEPS eq_gameui eq_test_support eq_test_peer
  PACKS pack3.zla pack5.zla pack8.zla records)
