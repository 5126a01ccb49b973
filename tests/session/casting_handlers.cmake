# The casting, damage and status-effect handlers on a game screen without
# GL: charges, casts, failed casts and the own timing, hits, kills and
# knock-backs, invisibility by town and illusions.
eq_test(session_casting_handlers_tests THREADS
  SOURCES casting_handlers_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack5.zla pack8.zla)
