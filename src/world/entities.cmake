# Entities: the entity base with its motion and drawing, the NPC family with
# its type table and records, and the creature sounds.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/creature_sound_table.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/creature_sounds.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/entity.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/entity_draw.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/entity_motion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/npc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/npc_type_table.cpp)
list(APPEND PART_DEPS eq_scene eq_scene_spell eq_models eq_audio eq_gfx eq_core)
