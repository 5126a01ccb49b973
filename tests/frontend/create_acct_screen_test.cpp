// The account creation screen against the stand-in account server
// (tests/peer/account_server.py): its requests go out on the screen's own
// socket and its reply threads run for real, while this test's thread
// plays the run loop (the mailbox, the switch, the screen's update). The
// screens it leads to, the initial and the login screen, are made once for
// the program. One test builds the screen on the GL test context and
// leaves create_account.png in the working directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "core/timer.h"
#include "frontend/create_acct_screen.h"
#include "frontend/initial_screen.h"
#include "frontend/login_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "platform/perf_counter.h"
#include "real_clock_wait.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/gl/gl_test_env.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

using Words = std::vector<std::string>;

const std::string kAccountKey = std::string(EQ_SOURCE_DIR) + "/test-keys/account.pk8";
constexpr const char* kStalePacks = "Versions mismatch, please re-download your client";
// Long enough for any answer the server gives; what must time out waits
// kSilentWait instead.
constexpr double kSilentWait = 0.3;
constexpr double kSettleSeconds = 15.0;

ConfigMgr* config() {
    return ConfigMgr::getInstance();
}

double nowSeconds() {
    return static_cast<double>(platform::perfCounter()) /
           static_cast<double>(platform::perfFrequency());
}

// Where the account screen leads, made once: each screen makes a key pair.
struct Env {
    Env() {
        config()->setValue(ConfigKey::STEAM_ENABLED, "0", false);
        config()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        config()->setValue(ConfigKey::LOGIN_SERVER_IP, "127.0.0.1", false);
        login = std::make_unique<LoginScreen>(&camera, &window, &initial, ByteArray());
        login->updatePrompt = std::make_unique<PromptForUpdateScreen>(&camera, &window);
    }
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    InitialScreen initial{&camera, &window};
    std::unique_ptr<LoginScreen> login;
};

Env& env() {
    static Env* const made = new Env();
    return *made;
}

// A public key record's payload as the server prints it.
std::string keyRecordHex(const PublicRsaKey& key) {
    const BinaryData record = key.getBinary();
    return hexText(record.payload(), record.size());
}

enum class Step { Form, Code };

// A fresh account screen and server per test, the screen entered and
// pointed at the server; this thread is the screen's main thread. Without
// a GL context the screen is not built: its prompt is made as build makes
// it, and nothing is drawn.
class CreateAcctExchange : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kAppDataIsolated);
        ASSERT_TRUE(server.started());
        ASSERT_EQ(server.ports().size(), 2u);
        config()->setValue(ConfigKey::CREATE_ACCOUNT_SERVER_IP, "127.0.0.1", false);
        config()->setValue(ConfigKey::CREATE_ACCOUNT_SERVER_PORT, std::to_string(server.ports()[0]),
                           false);
        screen = std::make_unique<CreateAcctScreen>(&env().camera, &window(), &env().initial);
        screen->loginScreen = env().login.get();
        prepare();
        current = screen.get();
        screen->onEnter();
    }
    void TearDown() override {
        if (screen && current == screen.get()) {
            screen->onLeave();
        } else if (current == env().login.get()) {
            env().login->onLeave();
        }
        if (screen) {
            screen->joinReplyThread();
        }
        screen.reset();
        env().login->pendingStatus.clear();
        window().pendingScreen = nullptr;
        window().mailbox.discardAll();
    }

    // What the screen needs before its first entry.
    virtual void prepare() {
        screen->updatePrompt = std::make_unique<PromptForUpdateScreen>(&env().camera, &window());
    }

    static GlWindow& window() { return env().window; }
    Words ask(const std::string& command) { return server.ask(command); }
    bool told(const std::string& command) { return ask(command) == Words{"ok"}; }
    [[nodiscard]] std::string status() const { return screen->statusText.getText(); }
    [[nodiscard]] bool inCodeStep() const {
        return screen->createButton.hidden && !screen->confirmButton.hidden &&
               !screen->codeBox.hidden && screen->accountNameBox.hidden;
    }
    [[nodiscard]] bool inFormStep() const {
        return !screen->createButton.hidden && screen->confirmButton.hidden &&
               screen->codeBox.hidden && !screen->accountNameBox.hidden;
    }
    [[nodiscard]] bool promptOpen() const {
        return !screen->subScreens.empty() &&
               screen->subScreens.back() == screen->updatePrompt.get();
    }

    void fillForm(const std::string& password, const std::string& confirmation) {
        screen->accountNameBox.setText("adventurer");
        screen->passwordBox.setText(password);
        screen->confirmPasswordBox.setText(confirmation);
        screen->emailBox.setText("adventurer@example.org");
        screen->secretQuestionBox.setText("First pet?");
        screen->secretAnswerBox.setText("Rufus");
    }

    // One pass of the run loop as far as these screens go: the workers'
    // jobs, then a switch (entering the account and the login screen only;
    // the initial screen is only noted), then the account screen's update
    // while it is shown.
    void frame() {
        window().mailbox.drain();
        if (ScreenBase* next = window().pendingScreen.exchange(nullptr)) {
            current->onLeave();
            switches.push_back(next);
            current = next;
            if (next == screen.get() || next == env().login.get()) {
                next->onEnter();
            }
        }
        if (current == screen.get()) {
            screen->update();
        }
    }

    bool framesUntil(const std::function<bool()>& condition, double seconds = kSettleSeconds) {
        const double end = nowSeconds() + seconds;
        while (!condition()) {
            if (nowSeconds() > end) {
                return false;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Frames until the pending reply is handled and every change it posted
    // has run.
    bool settle() {
        const bool handled = framesUntil([&] { return !screen->isRequestPending(); });
        frame();
        return handled && window().mailbox.queued() == 0;
    }

    // Enter on the form with the server's default success: the code step.
    bool reachCodeStep() {
        fillForm("secret", "secret");
        EXPECT_TRUE(screen->onEnterPressed());
        return settle() && inCodeStep();
    }

    // Cancel, the switch to the initial screen, and back.
    void cancelAndReturn() {
        screen->onButtonClicked(&screen->cancelButton);
        frame();
        window().pendingScreen = screen.get();
        frame();
    }

    PythonPeer server{"account_server.py", {kAccountKey}};
    std::unique_ptr<CreateAcctScreen> screen;
    ScreenBase* current = nullptr;
    // Every screen switched to, in order.
    std::vector<ScreenBase*> switches;
};

// The screen built on the GL test context, with the fonts and the early
// images, drawn into an off-screen target the size of the test window.
class CreateAcctPicture : public CreateAcctExchange {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 450;

    void SetUp() override {
        ASSERT_TRUE(gltest::ensureShaders());
        static const bool contentLoaded = [] {
            loadFontPack();
            loadEarlyImages();
            return true;
        }();
        ASSERT_TRUE(contentLoaded);
        env().camera.setViewport(kWidth, kHeight);
        env().camera.update();
        CreateAcctExchange::SetUp();
    }
    void TearDown() override {
        CreateAcctExchange::TearDown();
        target.reset();
        EXPECT_EQ(gltest::takeGlError(), 0u);
    }
    void prepare() override { screen->build(); }

    void draw() {
        if (!target) {
            target = std::make_unique<OffscreenTarget>(kWidth, kHeight);
        }
        ShaderMgr* shaders = ShaderMgr::instance();
        shaders->selectModelStack();
        shaders->loadIdentity();
        shaders->updateMatrices();
        target->clear(0.0f, 0.0f, 0.0f, 1.0f);
        screen->draw();
        EXPECT_EQ(gltest::takeGlError(), 0u);
    }
    [[nodiscard]] uint32_t idAtMiddleOf(const LabelGfx& w) const {
        const double x = (w.getX0() + w.getX1()) / 2.0 * kWidth;
        const double y = (w.getY0() + w.getY1()) / 2.0 * kHeight;
        return target->objId(static_cast<int>(x), static_cast<int>(y));
    }

    std::unique_ptr<OffscreenTarget> target;
};

}  // namespace

TEST_F(CreateAcctPicture, anAcceptedFormEmptiesEveryBoxAndShowsTheCodeStep) {
    fillForm("secret", "secret");
    screen->codeBox.setText("left over");
    screen->onButtonClicked(&screen->createButton);
    EXPECT_EQ(status(), "Sent to server, waiting for response...");
    ASSERT_TRUE(settle());
    EXPECT_EQ(status(), "Check email for creation code");
    for (const TextEntryBoxGfx* box : screen->textBoxes) {
        EXPECT_EQ(box->getEnteredText(), "");
    }
    EXPECT_TRUE(inCodeStep());
    EXPECT_EQ(screen->focusedWidget(), &screen->codeBox);

    // The form as the server read it: version, the screen's own key and the
    // five texts in order.
    EXPECT_EQ(
        server.askLine("last RsaCreateAcctInitMsg"),
        "ok RsaCreateAcctInitMsg versionMajor=2 versionMinor=6 versionPatch=7 clientKey={10:" +
            keyRecordHex(screen->clientPublicKey) +
            "} accountName=\"adventurer\" password=\"secret\" "
            "email=\"adventurer@example.org\" secretQuestion=\"First pet?\" "
            "secretAnswer=\"Rufus\"");

    draw();
    ASSERT_TRUE(target->savePicture("create_account.png"));
    for (const LabelGfx* shown : {static_cast<const LabelGfx*>(&screen->codeBox),
                                  static_cast<const LabelGfx*>(&screen->confirmButton),
                                  static_cast<const LabelGfx*>(&screen->cancelButton)}) {
        EXPECT_EQ(idAtMiddleOf(*shown), shown->getObjId());
    }
    EXPECT_NE(idAtMiddleOf(screen->passwordBox), screen->passwordBox.getObjId())
        << "the form's rows are not drawn";
}

TEST_F(CreateAcctExchange, enterConfirmsTheCodeAndTheLoginScreenShowsTheSuccessOnce) {
    ASSERT_TRUE(reachCodeStep());
    screen->codeBox.setText("X7-42");
    EXPECT_TRUE(screen->onEnterPressed()) << "Enter is Confirm in the code step";
    EXPECT_EQ(status(), "Confirming with server...");
    ASSERT_TRUE(framesUntil([&] { return current == env().login.get(); }));
    EXPECT_EQ(switches, std::vector<ScreenBase*>{env().login.get()});
    EXPECT_EQ(ask("values RsaCreateAcctRobotCheckMsg code"), (Words{"ok", "\"X7-42\""}));
    EXPECT_EQ(ask("count RsaCreateAcctInitMsg"), (Words{"ok", "1"}));

    LoginScreen& login = *env().login;
    EXPECT_EQ(login.statusText.getText(), "Account created successfully");
    EXPECT_EQ(login.pendingStatus, "");
    EXPECT_TRUE(inFormStep()) << "the account screen is ready for the next account";
    EXPECT_EQ(screen->codeBox.getEnteredText(), "");
    login.onLeave();
    login.onEnter();
    EXPECT_EQ(login.statusText.getText(), "") << "shown once";
}

namespace {

struct PasswordCase {
    const char* name;
    const char* password;
    const char* confirmation;
    bool sent;
};

const PasswordCase kPasswordCases[] = {
    {"differInCase", "secret", "Secret", false},
    {"confirmationEmpty", "secret", "", false},
    {"bothEmpty", "", "", true},
    {"equal", "open sesame", "open sesame", true},
};

class CreateAcctPasswords : public CreateAcctExchange,
                            public ::testing::WithParamInterface<PasswordCase> {};

}  // namespace

TEST_P(CreateAcctPasswords, onlyMatchingPasswordsAreSentAndNoOtherFieldIsChecked) {
    const PasswordCase& c = GetParam();
    fillForm(c.password, c.confirmation);
    // Nothing else is judged on the client.
    screen->accountNameBox.setText("");
    screen->emailBox.setText("not an address");
    ASSERT_TRUE(told("create silent"));
    screen->times.replyWait = kSilentWait;
    screen->onButtonClicked(&screen->createButton);
    if (c.sent) {
        EXPECT_EQ(status(), "Sent to server, waiting for response...");
        EXPECT_EQ(ask("wait RsaCreateAcctInitMsg 1 5"), (Words{"ok", "1"}));
        EXPECT_EQ(server.askLine("values RsaCreateAcctInitMsg password"),
                  "ok \"" + std::string(c.password) + "\"");
        EXPECT_EQ(ask("values RsaCreateAcctInitMsg accountName"), (Words{"ok", "\"\""}));
        ASSERT_TRUE(settle());
    } else {
        EXPECT_EQ(status(), "Passwords must match");
        EXPECT_FALSE(screen->isRequestPending());
        EXPECT_EQ(screen->workerThread, nullptr);
        EXPECT_EQ(ask("wait RsaCreateAcctInitMsg 1 0.5"), (Words{"timeout", "0"}));
    }
    EXPECT_TRUE(inFormStep());
}

INSTANTIATE_TEST_SUITE_P(Frontend, CreateAcctPasswords, ::testing::ValuesIn(kPasswordCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CreateAcctExchange, aRequestWhileOneIsPendingAsksForPatienceAndSendsNothing) {
    ASSERT_TRUE(told("create delay=1 success"));
    fillForm("secret", "secret");
    screen->onButtonClicked(&screen->createButton);
    screen->onButtonClicked(&screen->createButton);
    EXPECT_EQ(status(), "Have some patience");
    EXPECT_TRUE(screen->onEnterPressed());
    EXPECT_EQ(status(), "Have some patience");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(inCodeStep());
    EXPECT_EQ(ask("count RsaCreateAcctInitMsg"), (Words{"ok", "1"}));

    ASSERT_TRUE(told("confirm delay=1 success"));
    screen->onButtonClicked(&screen->confirmButton);
    screen->onButtonClicked(&screen->confirmButton);
    EXPECT_EQ(status(), "Have some patience");
    ASSERT_TRUE(framesUntil([&] { return current == env().login.get(); }));
    EXPECT_EQ(ask("count RsaCreateAcctRobotCheckMsg"), (Words{"ok", "1"}));
}

namespace {

// What the server does with the request of one step, and what the screen
// then shows.
struct AnswerCase {
    const char* name;
    Step step;
    const char* script;
    const char* status;
    bool opensPrompt;
};

const std::string kOverLongText(101, 'x');

std::vector<AnswerCase> answerCases() {
    static const std::string overLong = "create nak " + kOverLongText;
    static const std::string staleNak = std::string("create nak ") + kStalePacks;
    static const std::string staleNakElsewhere =
        std::string("create nak from=second ") + kStalePacks;
    static const std::string staleNakOnConfirm = std::string("confirm nak ") + kStalePacks;
    return {
        {"silenceAfterCreate", Step::Form, "create silent", "Unknown response 63", false},
        {"silenceAfterConfirm", Step::Code, "confirm silent",
         "Failed to get confirmation from server", false},
        {"staleClient", Step::Form, staleNak.c_str(), kStalePacks, true},
        {"invalidClient", Step::Form, "create nak Client version is not valid, try re-downloading",
         "Client version is not valid, try re-downloading", true},
        {"anyOtherRefusal", Step::Form, "create nak Server is full", "Server is full", false},
        {"refusalFromAnotherPort", Step::Form, staleNakElsewhere.c_str(), "Create resp1 failure",
         false},
        {"refusalThatDoesNotRead", Step::Form, overLong.c_str(), "Create resp2 failure", false},
        {"formRefusedInTheReply", Step::Form, "create refuse Account name taken",
         "Account name taken", false},
        {"codeRefusedInTheReply", Step::Code, "confirm refuse Wrong code", "Wrong code", false},
        {"plainRefusalOfTheCode", Step::Code, staleNakOnConfirm.c_str(),
         "Failed to get confirmation from server", false},
    };
}

class CreateAcctAnswers : public CreateAcctExchange,
                          public ::testing::WithParamInterface<AnswerCase> {};

}  // namespace

TEST_P(CreateAcctAnswers, showTheirTextKeepTheStepAndOpenThePromptOnlyForOldVersions) {
    const AnswerCase& c = GetParam();
    namespace fs = std::filesystem;
    const std::string cachedPack = appDataPath() + ".pack9.zla";
    std::ofstream(cachedPack) << "cached";
    if (c.step == Step::Code) {
        ASSERT_TRUE(reachCodeStep());
    }
    ASSERT_TRUE(told(c.script));
    // Only an answer that never comes is waited for briefly: a loaded
    // machine may bring the others later than that.
    if (std::string(c.script).find("silent") != std::string::npos) {
        screen->times.replyWait = kSilentWait;
    }
    if (c.step == Step::Form) {
        fillForm("secret", "secret");
        screen->onButtonClicked(&screen->createButton);
    } else {
        screen->codeBox.setText("1234");
        screen->onButtonClicked(&screen->confirmButton);
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(promptOpen(), c.opensPrompt);
    EXPECT_TRUE(c.step == Step::Form ? inFormStep() : inCodeStep()) << "the step stays";
    EXPECT_TRUE(switches.empty());
    EXPECT_TRUE(fs::exists(cachedPack)) << "a refusal deletes nothing";
    fs::remove(cachedPack);
}

INSTANTIATE_TEST_SUITE_P(Frontend, CreateAcctAnswers, ::testing::ValuesIn(answerCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CreateAcctExchange, pingsGoOutOncePerPeriodInTheCodeStepAndNoneInTheForm) {
    config()->setValue(ConfigKey::LOGIN_PING_PERIOD, "0.2", false);
    Words formPings;
    {
        // Every timer reads a clock that moves 10 ms a frame from where the
        // real one stands, so the count does not hang on how fast frames
        // run. The real clock is ahead again before it comes back.
        ManualClock ms(Timer::nowMs());
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                ms.advance(10);
                frame();
            }
        };
        frames(200);
        EXPECT_FLOAT_EQ(screen->pingPeriod, 0.2f);
        formPings = ask("wait AesPingMsg 1 0.5");
        ASSERT_TRUE(reachCodeStep());

        // A confirmation thread receives on the socket all along.
        ASSERT_TRUE(told("confirm silent"));
        screen->codeBox.setText("1234");
        screen->onButtonClicked(&screen->confirmButton);
        frames(1);
        ASSERT_TRUE(told("forget"));
        frames(200);
        EXPECT_TRUE(screen->isRequestPending()) << "the pings went out during the wait";
        waitForRealClock(ms.nowMs());
    }
    config()->setValue(ConfigKey::LOGIN_PING_PERIOD, "10", false);
    EXPECT_EQ(formPings, (Words{"timeout", "0"}));
    (void)ask("wait AesPingMsg 9 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Words pings = ask("count AesPingMsg");
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_GE(std::stoi(pings[1]), 9);
    EXPECT_LE(std::stoi(pings[1]), 11);
    EXPECT_EQ(server.askLine("last AesPingMsg"), "ok AesPingMsg time=0.0 activityWord=0");
    ASSERT_TRUE(settle());
}

namespace {

class CreateAcctCancel : public CreateAcctExchange, public ::testing::WithParamInterface<Step> {};

}  // namespace

TEST_P(CreateAcctCancel, returnsToTheFormAndTheInitialScreenAndALateSuccessChangesNothing) {
    const bool fromCode = GetParam() == Step::Code;
    if (fromCode) {
        ASSERT_TRUE(reachCodeStep());
        ASSERT_TRUE(told("confirm delay=0.5 success"));
        screen->codeBox.setText("1234");
        screen->onButtonClicked(&screen->confirmButton);
    } else {
        ASSERT_TRUE(told("create delay=0.5 success"));
        fillForm("secret", "secret");
        screen->onButtonClicked(&screen->createButton);
    }
    ASSERT_TRUE(screen->isRequestPending());
    const std::string shown = status();

    screen->onButtonClicked(&screen->cancelButton);
    EXPECT_TRUE(inFormStep());
    EXPECT_EQ(screen->focusedWidget(), &screen->accountNameBox);
    frame();
    EXPECT_EQ(switches, std::vector<ScreenBase*>{&env().initial});

    // The answer lands while the player is away: the thread handles it and
    // nothing of it reaches a screen.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(inFormStep());
    EXPECT_EQ(status(), shown);
    EXPECT_TRUE(screen->subScreens.empty());
    EXPECT_EQ(env().login->pendingStatus, "");
    EXPECT_EQ(switches.size(), 1u) << "no switch to the login screen";

    // Back on the screen, a new request is answered as usual; the old
    // thread is joined on the way.
    window().pendingScreen = screen.get();
    frame();
    EXPECT_EQ(status(), "");
    ASSERT_TRUE(told("create success"));
    ASSERT_TRUE(reachCodeStep());
    EXPECT_EQ(status(), "Check email for creation code");
}

TEST_P(CreateAcctCancel, reenteringWhileTheReplyIsAwaitedKeepsTheScreenUsable) {
    if (GetParam() == Step::Code) {
        ASSERT_TRUE(reachCodeStep());
        ASSERT_TRUE(told("confirm delay=1 success"));
        screen->onButtonClicked(&screen->confirmButton);
    } else {
        ASSERT_TRUE(told("create delay=1 success"));
        fillForm("secret", "secret");
        screen->onButtonClicked(&screen->createButton);
    }
    cancelAndReturn();
    ASSERT_TRUE(screen->isRequestPending()) << "the answer is still to come";
    fillForm("secret", "secret");
    screen->onButtonClicked(&screen->createButton);
    EXPECT_EQ(status(), "Have some patience");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(inFormStep()) << "the late answer was dropped";
    EXPECT_EQ(env().login->pendingStatus, "");

    ASSERT_TRUE(told("create success"));
    ASSERT_TRUE(reachCodeStep());
}

INSTANTIATE_TEST_SUITE_P(Frontend, CreateAcctCancel, ::testing::Values(Step::Form, Step::Code),
                         [](const auto& p) { return p.param == Step::Form ? "form" : "code"; });

TEST_F(CreateAcctExchange, cancelDropsAnAnswerPostedJustBeforeIt) {
    fillForm("secret", "secret");
    screen->onButtonClicked(&screen->createButton);
    // The answer is handled while no frame drains what it posted.
    const double end = nowSeconds() + kSettleSeconds;
    while (screen->isRequestPending() && nowSeconds() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(screen->isRequestPending());
    ASSERT_GT(window().mailbox.queued(), 0u);
    screen->onButtonClicked(&screen->cancelButton);
    frame();
    EXPECT_EQ(switches, std::vector<ScreenBase*>{&env().initial});
    EXPECT_TRUE(inFormStep());
    EXPECT_EQ(status(), "Sent to server, waiting for response...");
}

TEST_F(CreateAcctExchange, destructionWaitsForAReplyThreadStillHeld) {
    ASSERT_TRUE(told("create silent"));
    screen->times.replyWait = kSilentWait;
    fillForm("secret", "secret");
    screen->onButtonClicked(&screen->createButton);
    screen->onLeave();
    current = nullptr;
    ::testing::internal::CaptureStderr();
    screen.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("CreateAcctScrren: waiting for thread\n"), std::string::npos) << said;
    EXPECT_EQ(window().mailbox.queued(), 0u) << "the thread's answer went nowhere";
}
