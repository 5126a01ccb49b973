# The player's appearance, model rebuild, sounds and timed abilities.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/player_look_placeholder.cpp)
