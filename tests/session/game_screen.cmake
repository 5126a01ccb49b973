# The game screen without GL: frame step, purge, camera, lock, pump tail,
# reliable sending against a stand-in server on 127.0.0.1.
eq_test(session_game_screen_tests THREADS
  SOURCES game_screen_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)

# The committed queue table is what its generator writes today.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME queue_table_matches_its_generator
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/tables/queue_table.py --check)
endif()
