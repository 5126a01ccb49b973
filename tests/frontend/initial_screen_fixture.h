#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "frontend/frontend_test_support.h"
#include "frontend/initial_screen.h"
#include "frontend/version_check.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "platform/steam/steam_api.h"
#include "support/gl/gl_test_env.h"

// An initial screen on the test's GL context, reporting to a listener of
// the test, with the fonts loaded and none of the once-per-process reports
// sent yet. Skips where the web stub cannot stand in for the configured
// web host. Steam is off again after each test.
class InitialScreenFixture : public GlShaderTest {
protected:
    void SetUp() override {
        GlShaderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        if (webHostName() != "localhost") {
            GTEST_SKIP() << "the stub serves localhost only";
        }
        static const bool fontsLoaded = [] {
            loadFontPack();
            return true;
        }();
        ASSERT_TRUE(fontsLoaded);
        config()->setValue(ConfigKey::LOGIN_SERVER_INIT_PORT, std::to_string(listener.port()),
                           false);
        resetInitialScreenReports();
    }

    void TearDown() override {
        config()->setValue(ConfigKey::STEAM_ENABLED, "0", false);
        SteamApi::setClientRunningForTests(false);
        GlShaderTest::TearDown();
    }

    // True when the fixture's set-up did not get the test going.
    [[nodiscard]] bool setUpStopped() const { return IsSkipped() || HasFatalFailure(); }

    static ConfigMgr* config() { return ConfigMgr::getInstance(); }

    // The reports that arrived within the time, decoded.
    std::vector<InitLoadMsg> reports(double seconds) {
        std::vector<InitLoadMsg> decoded;
        for (const auto& datagram : listener.collect(seconds)) {
            const auto report = decodeReport(datagram);
            EXPECT_TRUE(report.has_value());
            if (report) {
                decoded.push_back(*report);
            }
        }
        return decoded;
    }

    ReportListener listener;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    InitialScreen screen{&camera, &window};
};
