# Skeletal models, bone evaluation, the model table and pack, instance handles.
eq_test(skeletal_tests THREADS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bone_evaluation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_access_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_attachment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_mgr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/skeletal_model_test.cpp
  DEPS eq_models eq_test_support eq_packkit
  PACKS pack3.zla)
target_include_directories(skeletal_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/packkit)

# Drawing: skinned poses, handle draws and a picture of generated models.
eq_test(skeletal_gl_tests THREADS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/skeletal_gl_test.cpp
  DEPS eq_models eq_test_gl eq_test_png eq_test_support
  PACKS pack1.zla pack3.zla pack9.zla)
