# Items, gold, armour and weapons: tables, prices, texts, records. The
# table rules test reads the model table, so it links the model library.
eq_test(world_item_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/armor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/info_table_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_price_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/item_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recipe_tables_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/weapon_test.cpp
  DEPS eq_world eq_models)

# The committed tables are what their generator scripts write.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  foreach(script item_table armor_weapon_tables spell_table recipe_tables)
    add_test(NAME ${script}_matches_its_generator
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/tables/${script}.py --check)
  endforeach()
endif()
