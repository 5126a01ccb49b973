// Every binary of these tests keeps its configuration in a fresh folder and
// reads the generated packs.
#include <gtest/gtest.h>

#include "core/config_mgr.h"
#include "gfx/font.h"
#include "support/common/private_data_home.h"

namespace {

class UiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        usePrivateDataHome();
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        loadFontPack();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

}  // namespace
