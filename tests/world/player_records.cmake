# The player's records: round trips, fixed bytes, cut records, bad indexes
# and the effects a record restores, and the record kit; on the generated
# models, with a manual clock.
eq_test(world_player_record_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/player_record_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/scene/scene_test_support.cpp
  DEPS eq_world eq_test_support
  PACKS pack3.zla records)
