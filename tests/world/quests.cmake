# Quest records, quest definition files (the kit's among them) and the
# random attribute rolls.
eq_test(world_quest_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/attribute_roll_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/quest_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/quest_record_test.cpp
  DEPS eq_world eq_test_support
  PACKS quests)
