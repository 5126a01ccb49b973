// Scene test binaries read the generated model pack before any test makes a
// map, so the object kinds get their models.
#include <gtest/gtest.h>

#include "scene_test_support.h"

namespace {

class SceneEnvironment : public ::testing::Environment {
public:
    void SetUp() override { installModelPack(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SceneEnvironment);

}  // namespace
