# The player's appearance, model rebuild, sounds and timed abilities.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/player_draw_gl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_look.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_sounds.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/player_timed.cpp)
list(APPEND PART_DEPS eq_scene eq_models eq_audio)
