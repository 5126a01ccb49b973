# The game screen without GL: frame step, purge, camera, lock, pump tail,
# reliable sending against a stand-in server on 127.0.0.1.
eq_test(session_game_screen_tests THREADS
  SOURCES game_screen_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)
