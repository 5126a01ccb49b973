# The Steam statistics and achievements on a game screen without GL: what
# world entry reads, what updates set, failures and their lines, read back
# from the Steam stand-in's call record.
eq_test(session_steam_stats_tests THREADS
  SOURCES steam_stats_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)
