# Quest definitions (their records and definition files) and the random
# attribute rolls of generated armour and weapons.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/attribute_roll.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/quest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/quest_file.cpp)
list(APPEND PART_DEPS eq_core)
