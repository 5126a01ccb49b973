# Records, transforms, equality and keys: no GL context needed.
eq_test(meshes_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/animation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/array_arena_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bone_mesh_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_track_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mesh_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/record_truncation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/skeletal_model_limits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/skeleton_test.cpp
  DEPS eq_models)

# Drawing: needs a GL context (run under xvfb-run -a).
eq_test(meshes_gl_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mesh_gl_test.cpp
  DEPS eq_test_gl eq_models
  PACKS pack1.zla)
