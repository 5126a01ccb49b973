# The manufacturing and alchemy recipe tables.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/recipe_tables.cpp)
