# Skeletal models, bone evaluation, the model table and pack, instance handles.
eq_test(skeletal_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bone_evaluation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/skeletal_model_test.cpp
  DEPS eq_models eq_test_support)
