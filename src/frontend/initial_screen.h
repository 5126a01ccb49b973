#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/timer.h"
#include "frontend/client_key_pair.h"
#include "frontend/client_start.h"
#include "platform/net/net_handle.h"
#include "ui/screen.h"

class ButtonGfx;
class CreateAcctScreen;
class LabelGfx;
class LoginScreen;
class PromptForUpdateScreen;

// Share of each stage's entries initialised on the main thread (0..1),
// written by the init steps; read by the progress bar and by benchmarks.
extern std::atomic<float> soundInitProgress;
extern std::atomic<float> imageInitProgress;
extern std::atomic<float> modelInitProgress;
extern std::atomic<float> mapInitProgress;

// One stage of the content loading: a pack read on the loader thread, then
// its entries initialised one per frame on the main thread.
struct LoadStage {
    // Reads and decodes the pack; loader thread, no GL call.
    std::function<void()> loader;
    // Initialises entry i; main thread; false when it failed.
    std::function<bool(int)> initStep;
    // Entries 0..entries-1.
    int entries = 0;
    // The init fraction after n steps is n / divisor, at most 1; one less
    // than the entries, so it reaches 1 one step before the last entry.
    double divisor = 1.0;
    // The stage's content is ready; the next stage runs only then.
    std::function<bool()> ready;
    // The loader's failure, empty while none; safe from any thread.
    std::function<std::string()> errorText;
    // Share of the pack the loader has read (0..1); safe from any thread.
    std::function<float()> loadFraction;
    // Where the init steps publish their share.
    std::atomic<float>* initFraction = nullptr;
    // The failure text of an entry that does not initialise.
    const char* failureCode = "";
};

inline constexpr size_t kLoadStageCount = 4;

// Sounds, images, models and terrain maps, in loading order.
[[nodiscard]] std::array<LoadStage, kLoadStageCount> contentLoadStages();

// The eight progress weights (load and init share of each stage in stage
// order) from their configuration keys; a value that is not a finite
// number or is below 0 gives the key's default.
[[nodiscard]] std::array<float, 2 * kLoadStageCount> readLoadingWeights();

// The first screen of the client. With a notice it shows only the notice and
// an Exit button and reports the notice to the login server once. Without
// one it reports the start, asks the web server for the current version and
// opens the update prompt when a newer one is published. Main thread only.
class InitialScreen : public Screen {
public:
    // No GL call, cannot fail.
    InitialScreen(Camera* camera, GlWindow* window);
    // Joins a loader or key maker that still runs.
    ~InitialScreen() override;

    // Once, after notice is set: the version request, Steam, the widgets.
    void build() override;
    // Once per frame: the reports, then the notice or the update check.
    void update() override;
    void onEnter() override;
    // Joins a loader or key maker that still runs (a quit during loading),
    // then the base.
    void onLeave() override;
    void onButtonClicked(LabelGfx* widget) override;
    bool onEnterPressed() override;

    // Waits for the loader thread, if one runs, and deletes it. Main thread.
    void joinLoader();
    // Waits for keyThread, if it runs, and deletes it: up to a key pair's
    // making. Main thread.
    void joinKeyMaker();
    // At the end of the program, after the run loop: asks every worker of
    // the front end (loader, login, selection, creation, account replies)
    // to stop and joins it, so the sockets go with no thread using them;
    // the key maker is waited for.
    void stopWorkers();
    // Every stage's entries are initialised (the finish may run).
    [[nodiscard]] bool allContentReady() const;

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
    LoginScreen* loginScreen = nullptr;
    CreateAcctScreen* createAcctScreen = nullptr;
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
    // The loading stages in order; tests put stand-ins in their place.
    std::array<LoadStage, kLoadStageCount> stages = contentLoadStages();
    // Called once with the content digest when the finish has made the
    // login screen.
    ContentDigestHook digestHook;
    // Makes the client keys of the login and account screens, one each, on
    // keyThread; tests count its calls and the threads they come from.
    ClientKeyMaker keyMaker = [] { return generateRandomKeyPair(); };
    // Makes both key pairs while the packs load, so the finish makes none;
    // absent before the loading starts and once joined.
    std::unique_ptr<std::thread> keyThread;
    // Set by keyThread once both pairs are in keyPairs; the main thread reads
    // keyPairs only after it has seen this and joined the thread.
    std::atomic<bool> keyPairsMade{false};
    // The login screen's pair, then the account screen's.
    std::array<ClientKeyPair, 2> keyPairs;

private:
    void showNotice();
    // One step of the update check; opens the prompt when an update is published.
    void updateCheckStep();
    // One step of the first stage not ready yet, or the finish once the key
    // pairs are made.
    void loadingStep();
    void initStep(size_t stage);
    // Starts keyThread, once; the loading's first step does.
    void startKeyMaker();
    // The key pack, the digest, the login and account screens with the pairs
    // made on keyThread, the buttons.
    void finishLoading();
    void statusStep();
    void showProgress();
    [[nodiscard]] std::atomic<bool>& loadedFlag(size_t stage);
    [[nodiscard]] uint64_t& initIndex(size_t stage);
};
