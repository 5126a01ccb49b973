# Item models and item icons: they draw, so they read the model and scene
# libraries' public headers.
list(APPEND PART_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/item_model.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/item_icon.cpp)
list(APPEND PART_DEPS eq_scene eq_models)
