#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/timer.h"
#include "platform/net/net_handle.h"
#include "ui/screen.h"

class ButtonGfx;
class LabelGfx;
class PromptForUpdateScreen;

// The first screen of the client. With a notice it shows only the notice and
// an Exit button and reports the notice to the login server once. Without
// one it reports the start, asks the web server for the current version and
// opens the update prompt when a newer one is published. Main thread only.
class InitialScreen : public Screen {
public:
    // No GL call, cannot fail.
    InitialScreen(Camera* camera, GlWindow* window);
    ~InitialScreen() override;

    // Once, after notice is set: the version request, Steam, the widgets.
    void build() override;
    // Once per frame: the reports, then the notice or the update check.
    void update() override;
    void onEnter() override;
    void onButtonClicked(LabelGfx* widget) override;
    bool onEnterPressed() override;

    // Sends an InitLoadMsg plain on the login socket, first pointing it at
    // the login server when connectFirst is set. Fire and forget.
    void sendReport(bool loadedFlag, const std::string& text, bool connectFirst);

    static constexpr const char* kLoadingText = "Loading...";
    // The status label's text while the update check waits for its reply.
    static constexpr const char* kCheckingText = "Checking for updates...";
    static constexpr const char* kUpdateAvailableText = "An update is available";
    static constexpr const char* kSteamFailedNotice =
        "error: steam must be running, SteamAPI_Init() failed";

    // Each report goes out at most once per process.
    static inline bool startReportPending = true;
    static inline bool noticeReported = false;
    static inline bool failureReported = false;
    static inline bool loadedReported = false;

    PromptForUpdateScreen* updatePrompt = nullptr;
    uint64_t imageInitIndex = 0;
    uint64_t soundInitIndex = 0;
    uint64_t modelInitIndex = 0;
    uint64_t mapInitIndex = 0;
    LabelGfx* backdropLabel = nullptr;
    LabelGfx* titleLabel = nullptr;
    LabelGfx* versionLabel = nullptr;
    LabelGfx* statusLabel = nullptr;
    // Made once the content is loaded; null before.
    ButtonGfx* loginButton = nullptr;
    ButtonGfx* createAccountButton = nullptr;
    ButtonGfx* exitButton = nullptr;
    // Targets of the two buttons above; null until the content is loaded.
    Screen* loginScreen = nullptr;
    Screen* createAcctScreen = nullptr;
    // The one content loader; absent while none runs.
    std::unique_ptr<std::thread> loaderThread;
    // The start-up notice; empty means the normal start.
    std::string notice;
    // Written by the loader threads.
    std::atomic<bool> imagesLoaded{false};
    std::atomic<bool> soundsLoaded{false};
    std::atomic<bool> modelsLoaded{false};
    std::atomic<bool> terrainLoaded{false};
    std::string loadError;
    // The web-server connection while the update check waits; none otherwise.
    NetHandle versionSocket = kNoNetHandle;
    Timer versionTimer;
    // The user's Steam ID once Steam has started; 0 without Steam.
    uint64_t steamId = 0;

private:
    void showNotice();
    // One step of the update check; opens the prompt when an update is published.
    void updateCheckStep();
    void statusStep();
};
