# Item use, crafting and fishing on a game screen without GL: the queued use
# and its delay, manufacture and alchemy at their pace with their sounds,
# the fishing cast and its seeded wait, what ends them, pretending, and the
# requests sent once.
eq_test(session_crafting_actions_tests
  SOURCES crafting_actions_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack5.zla pack8.zla)
