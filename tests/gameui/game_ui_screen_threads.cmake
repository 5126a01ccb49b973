# The interface screen on the real receive thread against the stand-in game
# server: pings, logout notices and stops, party lists and hand-overs while
# frames run with the clock and ping texts shown; a ThreadSanitizer program
# too.
eq_test(gameui_game_ui_screen_threads_tests THREADS
  SOURCES game_ui_screen_threads_test.cpp
  DEPS eq_gameui eq_test_support eq_test_peer
  PACKS pack3.zla pack5.zla pack8.zla records)
