# Player rules without GL: attributes and experience, skills and casting,
# bag, equipment and warehouse, quest progress and copies.
eq_test(world_player_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/player_copy_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_items_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_quest_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_rules_attributes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_rules_skills_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/scene/scene_test_support.cpp
  DEPS eq_world eq_test_support
  PACKS pack3.zla)
