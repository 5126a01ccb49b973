# Skeletal models, bone evaluation, the model table and pack, instance handles.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bone_evaluation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/char_anim_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_mgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skeletal_model.cpp
)
list(APPEND PART_DEPS PkgConfig::GLEW OpenGL::GL)
