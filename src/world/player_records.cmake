# The player's records: the visible records (15, 118), the owner record (51)
# and the full record (16), their readers and the record constructor.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/player_records.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_records_fields.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_records_owner.cpp)
