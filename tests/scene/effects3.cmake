# Projectiles, bursts, lightning, volleys, fire, spirals and glitter without
# GL; the spell table of effects is what its generator script writes.
eq_test(scene_effects3_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scene_test_env.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/projectile_effect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fire_spiral_glitter_test.cpp
  DEPS eq_scene eq_test_support eq_packkit
  PACKS pack3.zla)
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME spell_effect_table_matches_its_generator
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/tables/spell_effect_table.py --check)
endif()

# The factory over an initialised environment on a generated map.
eq_test(scene_spell_factory_gl_tests THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/spell_effect_factory_gl_test.cpp
  DEPS eq_test_world eq_scene
  PACKS pack1.zla pack3.zla pack5.zla pack9.zla
  ${scene_gl_properties})

# The 64-spell demo in the client's smallest window; its pictures and sheet
# go to the build folder. About two thousand software-rendered frames: it
# runs in the plain tree only (a sanitizer multiplies its time, and the
# factory's own tests cover the same code there), with room for two cores.
if(NOT EQ_SANITIZE)
  add_test(NAME spell_demo_draws_every_spell
    COMMAND eq_spell_demo ${CMAKE_CURRENT_BINARY_DIR}/spell_demo
      ${CMAKE_CURRENT_BINARY_DIR}/spell_demo/contact_sheet.png)
  set_tests_properties(spell_demo_draws_every_spell PROPERTIES RUN_SERIAL TRUE TIMEOUT 900
    ENVIRONMENT XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/spell_demo)
  add_dependencies(test_programs eq_spell_demo)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/spell_demo)
endif()
