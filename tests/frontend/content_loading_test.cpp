#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/config_mgr.h"
#include "core/locked_text.h"
#include "frontend/client_key_pair.h"
#include "frontend/create_acct_screen.h"
#include "frontend/frontend_test_support.h"
#include "frontend/initial_screen.h"
#include "frontend/initial_screen_fixture.h"
#include "frontend/login_screen.h"
#include "frontend/version_check.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "platform/steam/steam_api.h"
#include "support/common/private_data_home.h"
#include "support/gl/gl_test_env.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

// What the stages did, in order: "load <stage>" from the loader thread,
// "init <stage> <entry>" from the main thread.
class EventLog {
public:
    void add(const std::string& event) {
        const std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    [[nodiscard]] std::vector<std::string> events() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// A stage of a few entries that records what it is asked to do. Its loader
// can be held at a gate, fail with a text, and its entries can fail.
class FakeStage {
public:
    FakeStage(std::string name, const char* code, EventLog& log, bool readyNeedsAll = true)
        : name_(std::move(name)), code_(code), log_(log), readyNeedsAll_(readyNeedsAll) {}

    LoadStage stage() {
        LoadStage s;
        s.loader = [this] { load(); };
        s.initStep = [this](int i) { return init(i); };
        s.entries = kEntries;
        s.divisor = kEntries - 1;
        // Like the sounds, a stage may need only its last entry.
        s.ready = [this] { return readyNeedsAll_ ? std::count(done.begin(), done.end(), true) ==
                                                       kEntries
                                                 : done.back(); };
        s.errorText = [this] { return error.get(); };
        s.loadFraction = [this] { return loadFraction.load(); };
        s.initFraction = &initFraction;
        s.failureCode = code_;
        return s;
    }

    void closeGate() {
        const std::lock_guard<std::mutex> lock(gateMutex_);
        gateOpen_ = false;
    }
    void openGate() {
        {
            const std::lock_guard<std::mutex> lock(gateMutex_);
            gateOpen_ = true;
        }
        gate_.notify_all();
    }

    static constexpr int kEntries = 3;
    std::set<int> failing;
    std::string loaderError;
    std::atomic<bool> loaderStarted{false};
    std::atomic<bool> loaderOnMainThread{false};
    std::atomic<bool> initOffMainThread{false};
    std::atomic<float> loadFraction{0.0f};
    std::atomic<float> initFraction{0.0f};
    std::vector<bool> done = std::vector<bool>(kEntries, false);
    LockedText error;
    std::thread::id mainThread = std::this_thread::get_id();

private:
    void load() {
        loaderStarted = true;
        loaderOnMainThread = std::this_thread::get_id() == mainThread;
        std::unique_lock<std::mutex> lock(gateMutex_);
        gate_.wait(lock, [this] { return gateOpen_; });
        log_.add("load " + name_);
        loadFraction = 1.0f;
        if (!loaderError.empty()) {
            error.set(loaderError);
        }
    }

    bool init(int i) {
        if (std::this_thread::get_id() != mainThread) {
            initOffMainThread = true;
        }
        log_.add("init " + name_ + " " + std::to_string(i));
        const bool ok = failing.count(i) == 0;
        done[i] = ok;
        return ok;
    }

    std::string name_;
    const char* code_;
    EventLog& log_;
    bool readyNeedsAll_;
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool gateOpen_ = true;
};

// A key maker that makes real keys and records each call: the key and the
// thread it came from. It can be held at a gate.
class FakeKeyMaker {
public:
    ClientKeyMaker maker() {
        return [this] {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                gate_.wait(lock, [this] { return gateOpen_; });
            }
            PrivateRsaKey key = generateRandomKeyPair();
            const std::lock_guard<std::mutex> lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            keys_.push_back(key);
            return key;
        };
    }

    void closeGate() {
        const std::lock_guard<std::mutex> lock(mutex_);
        gateOpen_ = false;
    }
    void openGate() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            gateOpen_ = true;
        }
        gate_.notify_all();
    }

    [[nodiscard]] std::vector<std::thread::id> threads() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }
    [[nodiscard]] std::vector<PrivateRsaKey> keys() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return keys_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    bool gateOpen_ = true;
    std::vector<std::thread::id> threads_;
    std::vector<PrivateRsaKey> keys_;
};

// An initial screen on the test's GL context whose four stages are fakes,
// reporting to a listener of the test. The update check is answered at once
// with the current version, so the loading starts after a few frames.
class ContentLoading : public InitialScreenFixture {
protected:
    void SetUp() override {
        InitialScreenFixture::SetUp();
        if (setUpStopped()) {
            return;
        }
        ASSERT_TRUE(kAppDataIsolated);
        screen.stages = {sounds.stage(), images.stage(), models.stage(), maps.stage()};
        screen.digestHook = [this](const ByteArray& digest) { digests.push_back(digest.size); };
    }

    void TearDown() override {
        for (FakeStage* stage : {&sounds, &images, &models, &maps}) {
            stage->openGate();
        }
        screen.joinLoader();
        keyMaker.openGate();
        screen.joinKeyMaker();
        InitialScreenFixture::TearDown();
    }

    void build() {
        stub = std::make_unique<HttpStub>(HttpStub::Mode::Reply,
                                          HttpStub::versionReply("2.6.7\n"));
        ASSERT_TRUE(stub->listening());
        screen.build();
    }

    // One frame; counts the init steps it took.
    void frame() {
        const size_t before = initCount();
        screen.update();
        maxInitsPerFrame = std::max(maxInitsPerFrame, initCount() - before);
    }

    // Frames until the condition holds (true) or 2000 frames have passed.
    template <typename Condition>
    bool runUntil(Condition done) {
        for (int i = 0; i < 2000; ++i) {
            if (done()) {
                return true;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Frames until nothing changes any more: every loader has run and
    // every init step has been taken (or the loading cannot go on).
    void runToTheEnd() {
        size_t settled = 0;
        size_t last = 0;
        for (int i = 0; i < 2000 && settled < 40; ++i) {
            frame();
            const size_t now = log.events().size();
            settled = now == last && !screen.loaderThread ? settled + 1 : 0;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    [[nodiscard]] size_t initCount() const {
        const auto events = log.events();
        return std::count_if(events.begin(), events.end(),
                             [](const std::string& e) { return e.rfind("init ", 0) == 0; });
    }

    [[nodiscard]] bool logged(const std::string& event) const {
        const auto events = log.events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }


    [[nodiscard]] bool registered(LabelGfx* widget) const {
        return std::find(screen.widgets.begin(), screen.widgets.end(), widget) !=
               screen.widgets.end();
    }

    EventLog log;
    FakeStage sounds{"sounds", "5166", log, false};
    FakeStage images{"images", "5167", log};
    FakeStage models{"models", "5168", log};
    FakeStage maps{"maps", "5169", log};
    size_t maxInitsPerFrame = 0;
    std::vector<uint64_t> digests;
    std::unique_ptr<HttpStub> stub;
    FakeKeyMaker keyMaker;
};

// The entries of each stage are initialised one per frame on the main
// thread, stage after stage, each after its pack was read on a loader
// thread; then the finish makes the buttons and hands on the digest.
TEST_F(ContentLoading, initialisesOneEntryPerFrameStageAfterStage) {
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return screen.loginButton != nullptr; }));
    std::vector<std::string> expected;
    for (const char* stage : {"sounds", "images", "models", "maps"}) {
        expected.push_back(std::string("load ") + stage);
        for (int i = 0; i < FakeStage::kEntries; ++i) {
            expected.push_back(std::string("init ") + stage + " " + std::to_string(i));
        }
    }
    EXPECT_EQ(log.events(), expected);
    EXPECT_EQ(maxInitsPerFrame, 1u);
    for (const FakeStage* stage : {&sounds, &images, &models, &maps}) {
        EXPECT_FALSE(stage->loaderOnMainThread);
        EXPECT_FALSE(stage->initOffMainThread);
        EXPECT_EQ(stage->initFraction.load(), 1.0f);
    }
    EXPECT_EQ(screen.loaderThread, nullptr);
    EXPECT_EQ(screen.loadError, "");
    EXPECT_EQ(digests, std::vector<uint64_t>{32});
    EXPECT_EQ(screen.loginButton->getText(), "Login");
    EXPECT_EQ(screen.createAccountButton->getText(), "Create Account");
    EXPECT_TRUE(registered(screen.loginButton));
    EXPECT_TRUE(registered(screen.createAccountButton));
    EXPECT_TRUE(screen.statusLabel->hidden);
    EXPECT_TRUE(screen.loginButton->focused);
    ASSERT_NE(screen.loginScreen, nullptr);
    ASSERT_NE(screen.createAcctScreen, nullptr);

    // More frames change nothing and send the loaded report once.
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(log.events(), expected);
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].loaded);
    EXPECT_TRUE(sent[1].loaded);
    EXPECT_EQ(sent[1].text, "");
}

// The share of each stage is weighted by its configured weight: after all
// sounds and all images, before the model pack has been read, 0.17 + 0.04 +
// 0.38 + 0.07 of the bar.
// The two client key pairs are made off the main thread while the packs
// load; the finish makes none and hands them to the login and account
// screens.
TEST_F(ContentLoading, theFinishMakesNoKeyPairOnTheMainThread) {
    screen.keyMaker = keyMaker.maker();
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return screen.loginButton != nullptr; }));
    ASSERT_NE(screen.loginScreen, nullptr);
    ASSERT_NE(screen.createAcctScreen, nullptr);
    const std::vector<PrivateRsaKey> made = keyMaker.keys();
    ASSERT_EQ(made.size(), 2u);
    for (const std::thread::id maker : keyMaker.threads()) {
        EXPECT_NE(maker, std::this_thread::get_id());
    }
    const PrivateRsaKey& login = screen.loginScreen->clientPrivateKey;
    const PrivateRsaKey& account = screen.createAcctScreen->clientPrivateKey;
    EXPECT_TRUE(login == made[0] || login == made[1]);
    EXPECT_TRUE(account == made[0] || account == made[1]);
    EXPECT_FALSE(login == account) << "each screen a pair of its own";
    EXPECT_EQ(screen.loginScreen->clientPublicKey, getPub(login));
    EXPECT_EQ(screen.createAcctScreen->clientPublicKey, getPub(account));
}

// A finish that comes before the pairs are made waits for them, frame after
// frame, and makes none itself.
TEST_F(ContentLoading, theFinishWaitsForThePairsWhileFramesGoOn) {
    keyMaker.closeGate();
    screen.keyMaker = keyMaker.maker();
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return logged("init maps 2"); }));
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_EQ(screen.loginButton, nullptr) << "no pairs yet, no finish";
    EXPECT_EQ(screen.loginScreen, nullptr);
    keyMaker.openGate();
    ASSERT_TRUE(runUntil([&] { return screen.loginButton != nullptr; }));
    EXPECT_EQ(keyMaker.keys().size(), 2u);
    for (const std::thread::id maker : keyMaker.threads()) {
        EXPECT_NE(maker, std::this_thread::get_id());
    }
    EXPECT_FALSE(screen.loginScreen->clientPrivateKey.isEmpty());
    EXPECT_FALSE(screen.createAcctScreen->clientPrivateKey.isEmpty());
}

// The login screen that the finish made logs in with the pair made while
// the packs loaded.
TEST_F(ContentLoading, aLoginWorksWithThePairMadeWhileLoading) {
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return screen.loginButton != nullptr; }));
    PythonPeer server{"login_server.py",
                      {std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8", EQ_CONTENT_DIR}};
    ASSERT_TRUE(server.started());
    config()->setValue(ConfigKey::LOGIN_SERVER_IP, "127.0.0.1", false);
    config()->setValue(ConfigKey::LOGIN_SERVER_INIT_PORT, std::to_string(server.ports()[0]), false);
    LoginScreen& login = *screen.loginScreen;
    // The stand-in stages load no pack: the digest is the one of the real
    // content, which the server checks.
    login.contentDigest = bytesOfHex(scriptContentDigest(EQ_CONTENT_DIR));
    // A server slowed down by a loaded machine must not make the client send
    // its init again: a second acknowledgement would then arrive where the
    // ready reply is awaited.
    login.times.attemptWait = 3.0;
    login.onEnter();
    login.accountNameBox.setText("ann");
    login.passwordBox.setText("secret");
    login.onButtonClicked(&login.loginButton);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end &&
           (login.loginInProgress || window.mailbox.queued() != 0)) {
        window.mailbox.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    window.mailbox.drain();
    EXPECT_EQ(login.statusText.getText(), "login succeeded");
    EXPECT_EQ(window.pendingScreen.exchange(nullptr), &login.selectCharScreen);
    login.onLeave();
}

TEST_F(ContentLoading, showsTheWeightedShareOfTheStagesDone) {
    models.closeGate();
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return models.loaderStarted.load(); }));
    frame();
    EXPECT_EQ(screen.statusLabel->getText(), "Loading...66%");
    EXPECT_NEAR(screen.statusLabel->image.cropRect.width, 0.66f, 1e-5);
    EXPECT_EQ(screen.loginButton, nullptr);
}

TEST_F(ContentLoading, neverShowsMoreThanNinetyNinePercent) {
    sounds.closeGate();
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return sounds.loaderStarted.load(); }));
    for (FakeStage* stage : {&sounds, &images, &models, &maps}) {
        stage->loadFraction = 1.0f;
        stage->initFraction = 1.0f;
    }
    frame();
    EXPECT_EQ(screen.statusLabel->getText(), "Loading...99%");
    EXPECT_NEAR(screen.statusLabel->image.cropRect.width, 0.99f, 1e-6);
}

TEST_F(ContentLoading, aLoaderErrorIsShownAndReportedOnce) {
    images.loaderError = "error opening ../content/pack9.zla";
    ASSERT_NO_FATAL_FAILURE(build());
    runToTheEnd();
    EXPECT_EQ(screen.statusLabel->getText(),
              "Loading failed: error opening ../content/pack9.zla");
    EXPECT_FALSE(logged("load models"));
    EXPECT_FALSE(logged("init images 0"));
    EXPECT_EQ(screen.loginButton, nullptr);
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 2u) << "the start report, then the failure, once";
    EXPECT_EQ(sent[1].text, "error opening ../content/pack9.zla");
    EXPECT_FALSE(sent[1].loaded);
}

// A failed image is reported as 5167; the other images are still sent, but
// the stage is never ready, so no model is loaded and no Login appears.
TEST_F(ContentLoading, aFailedImageStopsTheLoadingAfterItsStage) {
    images.failing = {1};
    ASSERT_NO_FATAL_FAILURE(build());
    runToTheEnd();
    EXPECT_EQ(screen.loadError, "5167");
    EXPECT_EQ(screen.statusLabel->getText(), "Loading failed: 5167");
    for (int i = 0; i < FakeStage::kEntries; ++i) {
        EXPECT_TRUE(logged("init images " + std::to_string(i))) << i;
    }
    EXPECT_FALSE(logged("load models"));
    EXPECT_EQ(screen.loginButton, nullptr);
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].text, "5167");
}

// The sounds are ready once their last entry is: a failed earlier sound
// lets the later stages run. The failure stays shown, the loaded report
// follows the failure report, and no Login appears.
TEST_F(ContentLoading, aFailedSoundOtherThanTheLastLetsTheLaterStagesRun) {
    sounds.failing = {0};
    ASSERT_NO_FATAL_FAILURE(build());
    runToTheEnd();
    EXPECT_EQ(screen.statusLabel->getText(), "Loading failed: 5166");
    EXPECT_TRUE(logged("init maps 2"));
    EXPECT_EQ(screen.loginButton, nullptr);
    EXPECT_TRUE(digests.empty());
    const std::vector<InitLoadMsg> sent = reports(0.5);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].text, "5166");
    EXPECT_FALSE(sent[1].loaded);
    EXPECT_TRUE(sent[2].loaded);
    EXPECT_EQ(sent[2].text, "");
}

TEST_F(ContentLoading, withSteamOnlyStartAndExitAreShown) {
    config()->setValue(ConfigKey::STEAM_ENABLED, "1", false);
    SteamApi::setClientRunningForTests(true, 76561198000000042ull);
    ::testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return screen.loginButton != nullptr; }));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen.loginButton->getText(), "Start");
    EXPECT_TRUE(registered(screen.loginButton));
    EXPECT_TRUE(registered(screen.exitButton));
    EXPECT_FALSE(registered(screen.createAccountButton));
}

// Back from the login screen nothing is loaded again and the buttons are
// there at once, Login focused.
TEST_F(ContentLoading, returningFromTheLoginScreenLoadsNothingAgain) {
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return screen.loginButton != nullptr; }));
    const size_t events = log.events().size();
    screen.onButtonClicked(screen.loginButton);
    EXPECT_EQ(window.pendingScreen.load(), static_cast<ScreenBase*>(screen.loginScreen));
    screen.onLeave();
    screen.onEnter();
    frame();
    EXPECT_EQ(screen.loaderThread, nullptr);
    EXPECT_EQ(log.events().size(), events);
    EXPECT_TRUE(screen.loginButton->focused);
    EXPECT_FALSE(screen.loginButton->hidden);
}

// A quit while a pack is read makes the screen leave, which waits for the
// loader: nothing runs on after the screen is gone.
TEST_F(ContentLoading, leavingDuringALoadJoinsTheLoader) {
    images.closeGate();
    ASSERT_NO_FATAL_FAILURE(build());
    ASSERT_TRUE(runUntil([&] { return images.loaderStarted.load(); }));
    ASSERT_NE(screen.loaderThread, nullptr);
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        images.openGate();
    });
    screen.onLeave();
    opener.join();
    EXPECT_EQ(screen.loaderThread, nullptr);
    EXPECT_TRUE(logged("load images"));
}

struct WeightCase {
    const char* name;
    const char* text;
    bool isDefault;
};

class LoadingWeights : public ::testing::TestWithParam<WeightCase> {};

// Weights are read as decimal numbers; one that is not a finite number,
// or is negative, takes its key's default.
TEST_P(LoadingWeights, unusableWeightsTakeTheirDefaults) {
    const ConfigKey keys[] = {
        ConfigKey::INIT_REL_PCT_SND_LOAD, ConfigKey::INIT_REL_PCT_SND_INIT,
        ConfigKey::INIT_REL_PCT_IMG_LOAD, ConfigKey::INIT_REL_PCT_IMG_INIT,
        ConfigKey::INIT_REL_PCT_MDL_LOAD, ConfigKey::INIT_REL_PCT_MDL_INIT,
        ConfigKey::INIT_REL_PCT_TRN_LOAD, ConfigKey::INIT_REL_PCT_TRN_INIT,
    };
    const float defaults[] = {0.17f, 0.04f, 0.38f, 0.07f, 0.16f, 0.04f, 0.08f, 0.06f};
    ConfigMgr* config = ConfigMgr::getInstance();
    for (const ConfigKey key : keys) {
        ASSERT_TRUE(config->setValue(key, GetParam().text, false));
    }
    const auto weights = readLoadingWeights();
    for (const ConfigKey key : keys) {
        config->setValue(key, config->getDefault(key), false);
    }
    for (size_t i = 0; i < weights.size(); ++i) {
        EXPECT_FLOAT_EQ(weights[i], GetParam().isDefault ? defaults[i] : 0.25f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ContentLoading, LoadingWeights,
                         ::testing::Values(WeightCase{"negative", "-1", true},
                                           WeightCase{"letters", "x", true},
                                           WeightCase{"notANumber", "nan", true},
                                           WeightCase{"quarter", "0.25", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
