# The player's records.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/player_records_placeholder.cpp)
