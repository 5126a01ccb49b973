#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/config_mgr.h"
#include "frontend/client_start.h"
#include "frontend/frontend_test_support.h"
#include "frontend/initial_screen.h"
#include "frontend/initial_screen_fixture.h"
#include "frontend/version_check.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "models/model_mgr.h"
#include "platform/window/platform_window.h"
#include "support/common/private_data_home.h"
#include "support/gl/gl_test_env.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

constexpr int kWidth = 800;
constexpr int kHeight = 450;

// Every stage's loader runs off the main thread and every init step on it;
// the wrappers count the breaches.
struct ThreadWatch {
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> loadersOnMain{0};
    std::atomic<int> loadersRun{0};
    std::atomic<int> initsOffMain{0};
    std::atomic<int> initsRun{0};

    void watch(std::array<LoadStage, kLoadStageCount>& stages) {
        for (LoadStage& stage : stages) {
            stage.loader = [this, loader = stage.loader] {
                loadersOnMain += std::this_thread::get_id() == mainThread ? 1 : 0;
                ++loadersRun;
                loader();
            };
            stage.initStep = [this, step = stage.initStep](int i) {
                initsOffMain += std::this_thread::get_id() != mainThread ? 1 : 0;
                ++initsRun;
                return step(i);
            };
        }
    }
};

// The initial screen on the test's GL context, loading the generated packs
// through the real stages.
class ContentLoadingReal : public InitialScreenFixture {
protected:
    void SetUp() override {
        InitialScreenFixture::SetUp();
        if (setUpStopped()) {
            return;
        }
        ASSERT_TRUE(kAppDataIsolated);
        camera.setViewport(kWidth, kHeight);
        watch.watch(screen.stages);
        stub = std::make_unique<HttpStub>(HttpStub::Mode::Reply,
                                          HttpStub::versionReply("2.6.7\n"));
        ASSERT_TRUE(stub->listening());
        screen.build();
        screen.onEnter();
    }

    // The stages' wrappers count into watch: no loader may outlive it.
    void TearDown() override {
        screen.joinLoader();
        InitialScreenFixture::TearDown();
    }

    // Frames until the condition holds or a minute has passed.
    template <typename Condition>
    bool runUntil(Condition done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < end) {
            screen.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    ThreadWatch watch;
    std::unique_ptr<HttpStub> stub;
};

TEST_F(ContentLoadingReal, readsThePacksOnLoaderThreadsAndInitialisesOnTheMainThread) {
    ASSERT_TRUE(runUntil([&] { return screen.loginButton != nullptr || !screen.loadError.empty(); }));
    EXPECT_EQ(screen.loadError, "");
    EXPECT_EQ(watch.loadersRun.load(), 4);
    EXPECT_EQ(watch.loadersOnMain.load(), 0);
    EXPECT_EQ(watch.initsRun.load(), 400 + 509 + 414 + 35);
    EXPECT_EQ(watch.initsOffMain.load(), 0);
    EXPECT_TRUE(screen.allContentReady());
    EXPECT_EQ(screen.loaderThread, nullptr);

    // The 3D cursor replaces the system one once the models are there, and
    // follows the pointer.
    EXPECT_FALSE(window.cursorVisible);
    OffscreenTarget target(kWidth, kHeight);
    const auto changedNear = [&](int x, int y) {
        window.mouse.x = x;
        window.mouse.y = y;
        camera.update();
        ShaderMgr* shaders = ShaderMgr::instance();
        shaders->selectModelStack();
        shaders->loadIdentity();
        shaders->updateMatrices();
        target.clear(0.0f, 0.0f, 0.0f, 1.0f);
        const std::vector<uint8_t> plain = target.readColour();
        screen.drawOverlay();
        const std::vector<uint8_t> withCursor = target.readColour();
        EXPECT_EQ(gltest::takeGlError(), 0u);
        // Pixels changed within 40 pixels of the pointer (y counted from the
        // top, the target's rows from the bottom), and the mean column of
        // all changed pixels.
        int near = 0;
        double columns = 0.0;
        int all = 0;
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                const size_t at = (static_cast<size_t>(row) * kWidth + col) * 4;
                if (plain[at] == withCursor[at] && plain[at + 1] == withCursor[at + 1] &&
                    plain[at + 2] == withCursor[at + 2]) {
                    continue;
                }
                ++all;
                columns += col;
                near += std::abs(col - x) <= 40 && std::abs((kHeight - 1 - row) - y) <= 40 ? 1 : 0;
            }
        }
        return std::pair<int, double>{near, all > 0 ? columns / all : -1.0};
    };
    const auto [nearLeft, meanLeft] = changedNear(200, 150);
    const auto [nearRight, meanRight] = changedNear(600, 320);
    EXPECT_GT(nearLeft, 20);
    EXPECT_GT(nearRight, 20);
    EXPECT_GT(meanRight, meanLeft + 200) << "the cursor moved with the pointer";
}

// A quit while a pack is read makes the current screen leave, which waits
// for the loader: the quit returns with no thread left running.
TEST_F(ContentLoadingReal, aQuitDuringLoadingReturnsWithTheLoaderJoined) {
    if (screen.allContentReady()) {
        GTEST_SKIP() << "the content loads once per process; run this test alone";
    }
    window.currentScreen = &screen;
    ASSERT_TRUE(runUntil([&] { return screen.loaderThread != nullptr; }));
    window.quit();
    EXPECT_EQ(screen.loaderThread, nullptr);
    EXPECT_TRUE(screen.soundsLoaded.load());
    window.currentScreen = nullptr;
}

// The whole client in this process, from the normal start to the end of a
// full load: its teardown deletes every image texture it made, the five of
// pack7 among them, and none twice.
TEST(ContentLoadingClient, theTeardownLeavesNoImageTexture) {
    ASSERT_TRUE(kAppDataIsolated);
    if (webHostName() != "localhost") {
        GTEST_SKIP() << "the stub serves localhost only";
    }
    HttpStub stub(HttpStub::Mode::Reply, HttpStub::versionReply("2.6.7\n"));
    ASSERT_TRUE(stub.listening());
    ReportListener listener;
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
    config->setValue(ConfigKey::LOGIN_SERVER_INIT_PORT, std::to_string(listener.port()), false);
    // The smallest window: every one of the load's frames is drawn.
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::WINDOWED_WIDTH, "800", false);
    config->setValue(ConfigKey::WINDOWED_HEIGHT, "450", false);
    int digests = 0;
    // The finish hands on the digest; the client is then asked to close.
    const int code = runClient("", [&](const ByteArray& digest) {
        ++digests;
        EXPECT_EQ(digest.size, 32u);
        EXPECT_GT(liveImageTextureCount(), 500u);
        PlatformWindow::postQuitMessage();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(digests, 1);
    EXPECT_EQ(liveImageTextureCount(), 0u);
    EXPECT_EQ(imageTextureDoubleDeletes(), 0u);
}

}  // namespace
