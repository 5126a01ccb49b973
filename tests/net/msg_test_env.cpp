#include <gtest/gtest.h>

#include <string>

#include "models/model_mgr.h"
#include "support/common/private_data_home.h"

namespace {

// A new Player builds its character model from the model pack, which the
// client has loaded before any message arrives; without it every player a
// message reads prints a line for each model it cannot find.
class ModelPack : public ::testing::Environment {
public:
    void SetUp() override {
        modelMgr->installPack(EQ_CONTENT_DIR, usePrivateDataHome() + "/");
        ASSERT_TRUE(modelLoadError.empty()) << modelLoadError.get();
    }
};

::testing::Environment* const kModelPack = ::testing::AddGlobalTestEnvironment(new ModelPack);

}  // namespace
