#pragma once

#include <string>

class Model;

// Builds the generated model of one model-table entry from its file name:
// characters and creatures as skeletal models with animations, worn pieces
// skinned to the body skeleton, and plain shapes for everything else. The
// caller owns the result.
[[nodiscard]] Model* buildModel(const std::string& fileName);
