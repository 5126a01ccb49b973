// Every binary of these tests keeps its configuration in a fresh folder and
// reads the generated packs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/config_mgr.h"
#include "gfx/font.h"

namespace {

class UiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char folder[] = "/tmp/eq_ui_test_XXXXXX";
        if (mkdtemp(folder) != nullptr) {
            setenv("XDG_DATA_HOME", folder, 1);
        }
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        loadFontPack();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

}  // namespace
