# Entities without GL: the entity base (vitals, effects, copies), motion and
# animation plays on the generated models, the overhead texts as placed, NPC
# records and clones, and creature sounds on a recording audio engine.
eq_test(world_entity_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/creature_sound_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entity_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entity_label_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entity_motion_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/npc_record_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/scene/scene_test_support.cpp
  DEPS eq_world eq_test_support
  PACKS pack3.zla)

# Entities drawn in the world scene under Xvfb: texts, invisibility, frozen
# tint, picking through a substitute, a picture; and NPCs built on a worker
# thread while the main thread draws.
eq_test(world_entity_gl_tests THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/entity_gl_test.cpp
  DEPS eq_world eq_test_world
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack9.zla
  ${world_gl_properties})
