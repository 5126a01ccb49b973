# Items, gold, armour and weapons: their info tables, prices, texts and records.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/armor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/armor_info.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/armor_info_table.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/armor_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/attribute_levels.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dye.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gold.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/item.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/item_ids.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/item_info.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/item_info_table.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/item_records.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/item_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/weapon.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/weapon_info.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/weapon_info_table.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/weapon_text.cpp)
list(APPEND PART_DEPS eq_core eq_scene_spell)
