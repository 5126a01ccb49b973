# The movement and entity handlers on a game screen without GL: lookups and
# who-is requests, queue order, adds, replacements and removals, the chosen
# target, move rejects, swings and world sounds.
eq_test(session_entity_handlers_tests THREADS
  SOURCES entity_handlers_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack5.zla pack8.zla)
