# The pending-action step on a game screen without GL: walking and its
# budget, detours and snap-back, pacing, facing, attacks and greetings,
# charging and casting, pick-up and pretending, battle-mode toggles.
eq_test(session_pending_actions_tests THREADS
  SOURCES pending_actions_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)
