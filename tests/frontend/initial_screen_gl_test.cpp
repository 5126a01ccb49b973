/*
 * Drives the initial screen on a GL test context against a local web stub and a datagram listener.
 * It checks the update check and the prompt it opens, the notice mode, what Steam changes in the
 * start report, and the update prompt on its own. Each test builds the screen, runs update frames,
 * then reads the status label, the sub-screens and the reports the listener collected. Timing
 * tests install a manual clock, so the check's two-second limit is reached without waiting. The
 * fixture marks the once-per-process reports unsent before each test, so every test expects
 * exactly one report.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "core/timer.h"
#include "frontend/frontend_test_support.h"
#include "frontend/initial_screen_fixture.h"
#include "frontend/initial_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "frontend/version_check.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "platform/steam/steam_api.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/gl/gl_test_env.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"

namespace {

// The configuration and the updater batch of this binary live in a fresh
// folder, never in the user's.
const bool kAppDataIsolated = (usePrivateDataHome(), true);

// These prompt texts are compared word for word with the text the screen's update prompt shows.
constexpr const char* kOptionalText =
    "An optional client update is available. Would you like to run the updater?";
constexpr const char* kRequiredText =
    "A new client update is available and required. Would you like to run the updater?";

// An initial screen that checks for updates.
class InitialScreenTest : public InitialScreenFixture {
protected:
    // The isolation flag is checked only when the fixture's set-up went on; after a skip or a
    // fatal failure, the test must stop without adding a failure of its own.
    void SetUp() override {
        InitialScreenFixture::SetUp();
        if (!setUpStopped()) {
            ASSERT_TRUE(kAppDataIsolated);
        }
    }

    // Runs frames until the update check has ended (the manual clock, when
    // one is installed, stands still meanwhile), then one frame more.
    void runUntilCheckEnds() {
        // Loops until the screen has closed its version socket, with a cap of 500 frames; the 5 ms
        // sleeps give the stub's thread time to answer.
        for (int frame = 0; frame < 500 && screen.versionSocket != kNoNetHandle; ++frame) {
            screen.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        screen.update();
    }
};

struct PromptCase {
    const char* name;
    const char* body;
    const char* promptText;  // null: no prompt opens
};

// The reports show this client as version 2.6.7. So a newer patch (2.6.8) gives the optional
// prompt, a newer minor (2.7.0) gives the required one, and the same version opens no prompt.
const PromptCase kPromptCases[] = {
    {"optional", "2.6.8\n", kOptionalText},
    {"required", "2.7.0\n", kRequiredText},
    {"current", "2.6.7\n", nullptr},
};

class InitialScreenPrompt : public InitialScreenTest,
                            public ::testing::WithParamInterface<PromptCase> {};

}  // namespace

// Each case builds the screen, which opens the version socket. Frames then run until the check
// ends, and the test checks the request, what the screen shows and the single start report.
TEST_P(InitialScreenPrompt, reportsTheStartChecksTheVersionAndOpensThePromptWhenNeeded) {
    HttpStub stub(HttpStub::Mode::Reply, HttpStub::versionReply(GetParam().body));
    ASSERT_TRUE(stub.listening());
    screen.build();
    ASSERT_NE(screen.versionSocket, kNoNetHandle);
    runUntilCheckEnds();
    // The stub keeps the request bytes it read; they must equal the text the check builds for the
    // configured host.
    EXPECT_EQ(stub.request(), versionRequestText("localhost"));

    if (GetParam().promptText == nullptr) {
        EXPECT_TRUE(screen.subScreens.empty());
        // The loading has begun and shows its progress.
        const std::string status = screen.statusLabel->getText();
        // rfind at position 0 checks that the status begins with the loading text; the next line
        // checks that it ends in a percent sign.
        EXPECT_EQ(status.rfind(InitialScreen::kLoadingText, 0), 0u) << status;
        EXPECT_EQ(status.back(), '%') << status;
    } else {
        ASSERT_EQ(screen.subScreens.size(), 1u);
        EXPECT_EQ(screen.subScreens.back(), screen.updatePrompt);
        EXPECT_EQ(screen.updatePrompt->promptText.getText(), GetParam().promptText);
        EXPECT_EQ(screen.statusLabel->getText(), InitialScreen::kUpdateAvailableText);
    }

    // The listener is read only after all the frames, with half a second for datagrams to arrive.
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 1u) << "one start report, whatever the number of frames";
    EXPECT_FALSE(sent[0].loaded);
    EXPECT_EQ(sent[0].text, "");
    EXPECT_EQ(sent[0].versionMajor, 2u);
    EXPECT_EQ(sent[0].versionMinor, 6u);
    EXPECT_EQ(sent[0].versionPatch, 7u);
    // Steam is off in this fixture, so the report's id is zero.
    EXPECT_EQ(sent[0].steamId, 0u);
}

INSTANTIATE_TEST_SUITE_P(Frontend, InitialScreenPrompt, ::testing::ValuesIn(kPromptCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InitialScreenTest, endsTheCheckOfASilentServerAfterTwoSeconds) {
    ManualClock manual;
    HttpStub stub(HttpStub::Mode::Silent);
    ASSERT_TRUE(stub.listening());
    screen.build();
    screen.update();
    EXPECT_NE(screen.versionSocket, kNoNetHandle);
    // The manual clock stands still between advances. At exactly 2000 ms the check is still
    // waiting and the label still says it is checking.
    manual.advance(2000);
    screen.update();
    EXPECT_NE(screen.versionSocket, kNoNetHandle);
    EXPECT_EQ(screen.statusLabel->getText(), InitialScreen::kCheckingText);
    // One millisecond past the limit, the next frame closes the socket and opens no prompt.
    manual.advance(1);
    screen.update();
    EXPECT_EQ(screen.versionSocket, kNoNetHandle);
    EXPECT_TRUE(screen.subScreens.empty());
}

TEST_F(InitialScreenTest, noticeModeReportsTheNoticeOnceAndNeverReadsTheReply) {
    HttpStub stub(HttpStub::Mode::Reply, HttpStub::versionReply("2.7.0\n"));
    ASSERT_TRUE(stub.listening());
    // The notice is set before build, which puts the screen into notice mode.
    screen.notice = "GAME OVER";
    screen.build();
    // Buttons that loading would have made (the screen's, as those would be)
    // stay hidden under a notice.
    screen.loginButton = new ButtonGfx(&camera, &window, 354);
    screen.createAccountButton = new ButtonGfx(&camera, &window, 354);
    const ButtonGfx& login = *screen.loginButton;
    const ButtonGfx& createAccount = *screen.createAccountButton;
    for (int frame = 0; frame < 30; ++frame) {
        screen.update();
    }
    EXPECT_EQ(screen.statusLabel->getText(), "GAME OVER");
    EXPECT_FALSE(screen.statusLabel->hidden);
    EXPECT_FALSE(screen.exitButton->hidden);
    EXPECT_TRUE(login.hidden);
    EXPECT_TRUE(createAccount.hidden);
    // Under a notice, Enter is not handled.
    EXPECT_FALSE(screen.onEnterPressed());
    EXPECT_TRUE(screen.subScreens.empty()) << "a required update never opens over a notice";
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "GAME OVER");
    EXPECT_FALSE(sent[0].loaded);
    // The one datagram was the notice report, so the start report is still pending.
    EXPECT_TRUE(InitialScreen::startReportPending) << "no start report in notice mode";
}

TEST_F(InitialScreenTest, steamThatDoesNotStartTurnsANormalStartIntoItsNotice) {
    // Steam is enabled, but no client is marked running, so build cannot start it and swaps a
    // normal start for the failure notice.
    config()->setValue(ConfigKey::STEAM_ENABLED, "1", false);
    ::testing::internal::CaptureStderr();
    // Build writes the Steam failure to stderr; it is captured here and thrown away.
    screen.build();
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen.notice, InitialScreen::kSteamFailedNotice);
    screen.update();
    screen.update();
    EXPECT_EQ(screen.statusLabel->getText(), InitialScreen::kSteamFailedNotice);
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, InitialScreen::kSteamFailedNotice);
    // Fixes the exact wording that is sent to the report listener.
    EXPECT_EQ(sent[0].text, "error: steam must be running, SteamAPI_Init() failed");
}

TEST_F(InitialScreenTest, runningSteamGivesItsUserIdToTheReports) {
    config()->setValue(ConfigKey::STEAM_ENABLED, "1", false);
    // Marks a Steam client as running with this user id; the start report must carry the same id.
    SteamApi::setClientRunningForTests(true, 76561198000000042ull);
    ::testing::internal::CaptureStderr();
    screen.build();
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(screen.notice.empty());
    screen.update();
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].steamId, 76561198000000042ull);
}

// Uses the prompt on its own, without an initial screen, and checks its default text for a server
// refusal.
TEST_F(InitialScreenTest, promptCancelsReopensAndKeepsOpenWhenTheHandOffCannotRunHere) {
    PromptForUpdateScreen prompt(&camera, &window);
    prompt.build();
    EXPECT_EQ(prompt.promptText.getText(),
              "Update required to connect to server\nWould you like to run the updater?");
    // Cancel finishes the prompt, and entering it again clears the finished state.
    prompt.onButtonClicked(&prompt.cancelButton);
    EXPECT_TRUE(prompt.isFinished());
    prompt.onEnter();
    EXPECT_FALSE(prompt.isFinished());

    ::testing::internal::CaptureStderr();
    // Enter runs the hand-off to the updater. Here it fails to build its working folder and prints
    // that to stderr, yet it returns true and leaves the prompt open.
    EXPECT_TRUE(prompt.onEnterPressed());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error constructing pwd\n");
    EXPECT_FALSE(prompt.isFinished());
    // Before it failed, the hand-off created the updater batch in the private data folder, and the
    // batch is empty.
    EXPECT_TRUE(std::filesystem::exists(appDataPath() + "tmpupdate.bat"));
    EXPECT_EQ(std::filesystem::file_size(appDataPath() + "tmpupdate.bat"), 0u);
}
