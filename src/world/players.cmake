# The player: data model, attributes, skills, bag, equipment, warehouse,
# quest progress and copies.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/player.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_rules_placeholder.cpp)
