# The administrator, party, quest, popup, cape and upgrade handlers on a game
# screen in the world without GL: system lines, sounds, the interface's
# notices and quest map, the kept party list; and a quest list claiming far
# more records than it holds, through the receive handling, in a program
# that counts its own allocations.
eq_test(session_party_quest_handlers_tests
  SOURCES party_quest_handlers_test.cpp
  DEPS eq_session eq_test_support eq_allocation_count
  PACKS pack5.zla pack8.zla)
