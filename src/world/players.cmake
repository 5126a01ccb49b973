# The player: data model, attributes, skills, bag, equipment, warehouse,
# quest progress and copies.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/player.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_attributes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_copy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_equipment.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_items.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_quests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_skills.cpp)
