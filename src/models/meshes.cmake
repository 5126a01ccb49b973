# Meshes, skinned meshes, models, skeletons and keyframe animations.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/animation.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/array_arena.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bone.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bone_mesh.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bone_mesh_gl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mesh.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/mesh_gl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/model_gl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/quaternion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/skeleton.cpp)
list(APPEND PART_DEPS PkgConfig::GLEW OpenGL::GL)
