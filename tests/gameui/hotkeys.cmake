# Hot keys: the key decisions, shortcuts, potions and the saved codes, on
# the real interface in the world (no GL).
eq_test(gameui_hotkeys_tests THREADS
  SOURCES hotkeys_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)

# The committed hot key table is what its generator writes today.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME hotkey_table_matches_its_generator
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/tables/hotkey_table.py --check)
endif()
