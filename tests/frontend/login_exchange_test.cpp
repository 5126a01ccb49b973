// The login exchange against the stand-in login server (login_server.py),
// with the login screen built headless: its login thread runs for real on
// loginSocket, and this test's thread plays the run loop, draining the
// window's mailbox and watching what the screen shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "core/timer.h"
#include "frontend/login_exchange.h"
#include "frontend/login_screen.h"
#include "frontend/prompt_for_update_screen.h"
#include "frontend_test_support.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg_type.h"
#include "net/udp_socket.h"
#include "platform/perf_counter.h"
#include "platform/steam/steam_api.h"
#include "support/common/private_data_home.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

namespace {

// Evaluated when the binary loads, so the configuration and every file these tests create stay in
// a private folder; each fixture asserts it before touching the data path.
const bool kAppDataIsolated = (usePrivateDataHome(), true);

ConfigMgr* config() {
    return ConfigMgr::getInstance();
}

// Seconds from the performance counter, used for the deadlines of the run loop and the polling
// loops.
double nowSeconds() {
    return static_cast<double>(platform::perfCounter()) /
           static_cast<double>(platform::perfFrequency());
}

// Packs a nak carrying the given text, as the server sends a refusal; the cases use its bytes as
// the undecoded datagram.
BinaryData refusal(const std::string& text) {
    NakMsg nak;
    nak.text = text;
    return nak.pack();
}

// --- The reply step, without a socket ---------------------------------------

struct ReplyCase {
    const char* name;
    uint32_t recordType;  // what the RSA layer made of the datagram
    BinaryData record;    // a decoded record, when recordType is one
    BinaryData raw;       // the undecoded bytes, as a plain record
    bool fromServer;
    LoginReplyKind want;
    const char* wantText;
};

// The kind comes from what the RSA layer decoded, the raw bytes and the sender. A decoded ack
// counts from any sender, and one too short to read is a bad ack. A nak counts only when it came
// undecoded from the server itself, and a text over 100 bytes makes it a bad refusal. Every other
// undecoded datagram is foreign, and any other decoded record is silence.
std::vector<ReplyCase> replyCases() {
    const AesKey key;
    RsaLoginAckMsg ack(key, "4321", "ready", 7);
    // Three payload bytes are too few for an acknowledgement, so reading it gives a bad ack.
    BinaryData truncatedAck(TYPE_RSA_LOGIN_ACK, 3, "abc");
    // 101 bytes is one more than the longest refusal text that is accepted.
    const std::string longText(101, 'x');
    return {
        {"nothingArrived", TYPE_TIMEOUT, {}, {}, true, LoginReplyKind::Silence, ""},
        {"anAck", TYPE_RSA_LOGIN_ACK, ack.pack(), {}, true, LoginReplyKind::Ack, ""},
        {"anAckFromAnotherSenderStillCarriesTheServersSignature", TYPE_RSA_LOGIN_ACK, ack.pack(),
         {}, false, LoginReplyKind::Ack, ""},
        {"aBrokenAck", TYPE_RSA_LOGIN_ACK, truncatedAck, {}, true, LoginReplyKind::BadAck, ""},
        {"anotherDecodedMessage", TYPE_ACK, BinaryData(TYPE_ACK), {}, true,
         LoginReplyKind::Silence, ""},
        {"aRefusal", TYPE_DECRYPT_FAILURE, {}, refusal("Server is full"), true,
         LoginReplyKind::Refusal, "Server is full"},
        {"aRefusalFromAnotherPort", TYPE_DECRYPT_FAILURE, {}, refusal("Server is full"), false,
         LoginReplyKind::Foreign, ""},
        {"anOverLongRefusal", TYPE_DECRYPT_FAILURE, {}, refusal(longText), true,
         LoginReplyKind::BadRefusal, ""},
        {"aPlainAckProvesNothing", TYPE_DECRYPT_FAILURE, {}, ack.pack(), true,
         LoginReplyKind::Foreign, ""},
        {"anUnverifiedSignature", TYPE_RSA_FAILURE, {}, BinaryData(TYPE_ACK_ID), true,
         LoginReplyKind::Foreign, ""},
    };
}

class LoginExchangeReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LoginExchangeReply, readsTheDatagramAsTheAttemptLoopNeedsIt) {
    ReplyCase c = GetParam();
    // Timeouts and layer failures reach the reply step as a record with a type and no payload; the
    // decoded cases pass the packed record as it is.
    BinaryData record = c.recordType == TYPE_TIMEOUT || c.recordType == TYPE_DECRYPT_FAILURE ||
                                c.recordType == TYPE_RSA_FAILURE
                            ? BinaryData(c.recordType)
                            : c.record;
    // The stranger differs from the server only in port, so the check compares the whole address,
    // not just the host.
    const NetAddress server{0x0100007F, 4000};
    const NetAddress sender = c.fromServer ? server : NetAddress{0x0100007F, 4001};
    const LoginReply reply = readLoginReply(record, c.raw, sender, server);
    EXPECT_EQ(reply.kind, c.want);
    EXPECT_EQ(reply.text, c.wantText);
    if (c.want == LoginReplyKind::Ack) {
        // The port and ready text must come from the ack built in replyCases.
        EXPECT_EQ(reply.ack.port, 4321);
        EXPECT_EQ(reply.ack.readyText, "ready");
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, LoginExchangeReply, ::testing::ValuesIn(replyCases()),
                         [](const auto& c) { return std::string(c.param.name); });

// Only these four texts offer the updater. The second list shows that a lower-case start or a
// trailing space is enough to refuse the match.
TEST(LoginExchangeRefusal, onlyTheVersionTextsOfferTheUpdater) {
    for (const char* text : {"Version mismatch, please re-download your client",
                             "Versions mismatch, please re-download your client",
                             "Client version is invalid, try re-downloading",
                             "Client version is not valid, try re-downloading"}) {
        EXPECT_TRUE(isOutdatedClientRefusal(text)) << text;
    }
    for (const char* text : {"Server is full", "versions mismatch, please re-download your client",
                             "Client version is invalid, try re-downloading "}) {
        EXPECT_FALSE(isOutdatedClientRefusal(text)) << text;
    }
}

// --- The exchange against login_server.py -------------------------------------

constexpr double kPatientAttemptWait = 3.0;

// A login screen without a window on the screen: widgets and the mailbox
// work, nothing is drawn. This thread is its main thread.
class LoginExchange : public ::testing::Test {
protected:
    // Steam is switched off in the constructor, which runs before SetUp, so a derived fixture can
    // switch it on in its own SetUp before calling this one.
    LoginExchange() { config()->setValue(ConfigKey::STEAM_ENABLED, "0", false); }
    void SetUp() override {
        ASSERT_TRUE(kAppDataIsolated);
        ASSERT_TRUE(server.started());
        config()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
        config()->setValue(ConfigKey::LOGIN_SERVER_IP, "127.0.0.1", false);
        config()->setValue(ConfigKey::LOGIN_SERVER_INIT_PORT,
                           std::to_string(server.ports()[0]), false);
        // The digest of the content folder's scripts, 64 hex characters long, is handed to the
        // screen as bytes.
        const std::string digest = scriptContentDigest(EQ_CONTENT_DIR);
        ASSERT_EQ(digest.size(), 64u) << digest;
        screen = std::make_unique<LoginScreen>(&camera, &window, nullptr, bytesOfHex(digest));
        // What the screen's build makes, short of GL.
        screen->updatePrompt = std::make_unique<PromptForUpdateScreen>(&camera, &window);
        // A server slowed down by a loaded machine must not make the client
        // send its init again: a second acknowledgement would then arrive
        // where the ready reply is awaited.
        screen->times.attemptWait = kPatientAttemptWait;
        // Entering starts the screen. With Steam on, this is also where the ticket is asked for.
        screen->onEnter();
    }
    void TearDown() override {
        // Leaves the screen if SetUp got as far as making it, then resets the Steam test state so
        // the next test starts with Steam stopped and its counts at zero.
        if (screen) {
            screen->onLeave();
        }
        SteamApi::setClientRunningForTests(false);
        SteamApi::resetCountsForTests();
    }

    // Fills both boxes and clicks login as a user would; the attempt then runs on the screen's
    // login thread.
    void login(const std::string& name, const std::string& password) {
        screen->accountNameBox.setText(name);
        screen->passwordBox.setText(password);
        screen->onButtonClicked(&screen->loginButton);
    }

    // Plays the run loop until the attempt has ended and its jobs ran, or
    // until the time is up; every status text shown, in order. The jobs run
    // one at a time, so no text goes by unseen however late this thread
    // gets to them.
    std::vector<std::string> runUntilTheAttemptEnds(double seconds = 30.0) {
        // The first entry is the status shown before any job has run.
        std::vector<std::string> shown{screen->statusText.getText()};
        const double end = nowSeconds() + seconds;
        while (nowSeconds() < end) {
            // Read before draining, so jobs posted just before the attempt ended still run in this
            // pass; the loop stops only after that.
            const bool ended = !screen->loginInProgress;
            while (window.mailbox.queued() != 0) {
                // Runs one job at a time, so each status text a job sets is recorded before the
                // next job can change it.
                window.mailbox.drain(1);
                // A job that switches screens leaves its target in pendingScreen. It is taken here
                // and kept in switchedTo, since no real run loop shows the screen.
                ScreenBase* next = window.pendingScreen.exchange(nullptr);
                if (next != nullptr) {
                    switchedTo = next;
                }
                const std::string text = screen->statusText.getText();
                if (shown.back() != text) {
                    shown.push_back(text);
                }
            }
            if (ended) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return shown;
    }

    std::string ask(const std::string& command) { return server.askLine(command); }

    PythonPeer server{"login_server.py",
                      {std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8", EQ_CONTENT_DIR}};
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    std::unique_ptr<LoginScreen> screen;
    ScreenBase* switchedTo = nullptr;
};

// With no answer, the init is sent a hundred times. The first try shows the plain text, each retry
// appends its count from 1 to 99, and after the last one the screen gives up.
TEST_F(LoginExchange, aSilentServerIsAskedAHundredTimesAndThenGivenUp) {
    ASSERT_EQ(ask("init silent"), "ok");
    // Shorter waits, the same count.
    screen->times.attemptWait = 0.05;
    login("ann", "secret");
    const std::vector<std::string> shown = runUntilTheAttemptEnds();
    std::vector<std::string> want{"", "Logging in..."};
    for (int n = 1; n <= 99; ++n) {
        want.push_back("Logging in..." + std::to_string(n));
    }
    want.push_back("No response from server");
    EXPECT_EQ(shown, want);
    // The server may still be reading the last of them; then none follows.
    EXPECT_EQ(ask("wait RsaLoginInitMsg 100 20 from=init"), "ok 100");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ask("count RsaLoginInitMsg from=init"), "ok 100");
}

TEST_F(LoginExchange, aPasswordLoginReachesTheSelectionScreen) {
    ASSERT_EQ(ask("response ann bram"), "ok");
    login("ann", "open sesame");
    const std::vector<std::string> shown = runUntilTheAttemptEnds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "login succeeded");
    // Success reaches the selection screen through the mailbox switch, not by a direct call.
    EXPECT_EQ(switchedTo, &screen->selectCharScreen);
    EXPECT_EQ(ask("last AesLoginInfoMsg"),
              "ok AesLoginInfoMsg userName=\"ann\" password=\"open sesame\"");
    // The ready message goes once, to the session port, and never to the init port.
    EXPECT_EQ(ask("count AesReadyForInitMsg from=session"), "ok 1");
    EXPECT_EQ(ask("count AesReadyForInitMsg from=init"), "ok 0");
    // The server holds the same session key that the client kept after the acknowledgement.
    EXPECT_EQ(ask("key"), "ok " + keyHex(loginSessionKey()));
    // The character slots are filled with the names the server was told to send.
    EXPECT_EQ(screen->selectCharScreen.charSlots[0].nameLabel.getText(), "Ann");
    EXPECT_EQ(screen->selectCharScreen.charSlots[1].nameLabel.getText(), "Bram");
}

// The steps after the server's acknowledgement that end the attempt: each
// shows its text, switches nowhere and keeps the session key the
// acknowledgement gave.
struct AfterAckCase {
    const char* name;
    const char* command;
    const char* wantStatus;
};

class LoginExchangeAfterAck : public LoginExchange,
                              public ::testing::WithParamInterface<AfterAckCase> {};

// Each case sets up a step after the acknowledgement that fails. The attempt must end on the
// case's text, switch nowhere and keep the session key.
TEST_P(LoginExchangeAfterAck, failsWithoutASwitchAndKeepsTheSessionKey) {
    const AfterAckCase& c = GetParam();
    ASSERT_EQ(ask(c.command), "ok");
    // The response's wait, shortened; the server holds its answer longer.
    screen->times.responseWait = 0.5;
    login("ann", "secret");
    const std::vector<std::string> shown = runUntilTheAttemptEnds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.wantStatus);
    EXPECT_EQ(switchedTo, nullptr);
    // No switch is pending either, which also covers a job that ran after the last drain.
    EXPECT_EQ(window.pendingScreen.load(), nullptr);
    // The key the acknowledgement gave is still the client's session key after the failure.
    EXPECT_EQ(ask("key"), "ok " + keyHex(loginSessionKey()));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LoginExchangeAfterAck,
    ::testing::Values(
        AfterAckCase{"noReadyReply", "ready silent", "error (3) receiving from server, try again"},
        AfterAckCase{"readyReplyOfAnotherType", "ready type 42",
                     "error (2) receiving from server (code 42), please contact support"},
        AfterAckCase{"noResponse", "delay response 30", "bad server response"}),
    [](const auto& c) { return std::string(c.param.name); });

struct RefusalCase {
    const char* name;
    const char* command;
    const char* wantStatus;
    bool opensPrompt;
    bool removesPacksOnUpdate;
};

class LoginExchangeRefused : public LoginExchange,
                             public ::testing::WithParamInterface<RefusalCase> {};

// Each case sends a refusal, or a failure in the response, and checks the text shown, whether the
// update prompt opens, and which cached files a click on update deletes.
TEST_P(LoginExchangeRefused, showsTheTextAndOffersTheUpdaterOnlyForOldVersions) {
    const RefusalCase& c = GetParam();
    namespace fs = std::filesystem;
    const std::string folder = appDataPath();
    // Two pack caches and two other files are made first, to show what the update removes and what
    // it keeps.
    for (const char* name : {".pack9.zla", ".pack3.zla", "mutelist.txt", "global.config"}) {
        std::ofstream(folder + name) << "cached";
    }
    ASSERT_EQ(ask(c.command), "ok");
    login("ann", "secret");
    const std::vector<std::string> shown = runUntilTheAttemptEnds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.wantStatus);
    // The prompt counts as open only when it is the top sub-screen.
    const bool promptOpen = !screen->subScreens.empty() &&
                            screen->subScreens.back() == screen->updatePrompt.get();
    EXPECT_EQ(promptOpen, c.opensPrompt);
    // Nothing is deleted on arrival.
    EXPECT_TRUE(fs::exists(folder + ".pack9.zla"));
    EXPECT_TRUE(fs::exists(folder + ".pack3.zla"));
    if (promptOpen) {
        // Clicking update is what removes the pack caches, and only the stale-packs refusal does
        // it; the other files always stay.
        screen->updatePrompt->onButtonClicked(&screen->updatePrompt->updateButton);
        EXPECT_EQ(fs::exists(folder + ".pack9.zla"), !c.removesPacksOnUpdate);
        EXPECT_EQ(fs::exists(folder + ".pack3.zla"), !c.removesPacksOnUpdate);
    }
    EXPECT_TRUE(fs::exists(folder + "mutelist.txt"));
    EXPECT_TRUE(fs::exists(folder + "global.config"));
    EXPECT_EQ(switchedTo, nullptr);
}

// Only the two version texts open the prompt. A refusal from another port shows Bad2, a text over
// 100 bytes shows Bad3, and a refusal in the response shows its own text.
INSTANTIATE_TEST_SUITE_P(
    Refusals, LoginExchangeRefused,
    ::testing::Values(
        RefusalCase{"stalePacks", "init refuse Versions mismatch, please re-download your client",
                    "Versions mismatch, please re-download your client", true, true},
        RefusalCase{"invalidClient", "init refuse Client version is invalid, try re-downloading",
                    "Client version is invalid, try re-downloading", true, false},
        RefusalCase{"anyOtherText", "init refuse Server is full", "Server is full", false, false},
        RefusalCase{"fromAnotherPort", "init refuse from=stranger Server is full",
                    "Bad2 response from server", false, false},
        RefusalCase{"overOneHundredBytes",
                    "init refuse from=init "
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxx",
                    "Bad3 response from server", false, false},
        RefusalCase{"refusedInTheResponse", "response success=0 text=\"Wrong password\"",
                    "Wrong password", false, false}),
    [](const auto& c) { return std::string(c.param.name); });

// removeCachedPacks deletes the dotted pack cache files and links to them, counting each, and
// leaves directories, other names and the targets of links alone.
TEST(LoginExchangeCaches, updateRemovesCachedPackFilesAndLinksButNotWhatLinksPointAt) {
    ASSERT_TRUE(kAppDataIsolated);
    namespace fs = std::filesystem;
    const std::string folder = appDataPath();
    // A file two folders above the data folder, outside it, which the link below points at.
    const fs::path outside = fs::path(folder).parent_path().parent_path() / "keep.pack.zla";
    std::ofstream(outside) << "not ours";
    std::ofstream(folder + ".pack1.zla") << "cached";
    fs::create_symlink(outside, folder + ".pack2.zla");
    fs::create_directory(folder + ".packdir");
    std::ofstream(folder + ".packdir/inner") << "stays";
    std::ofstream(folder + "pack5.zla") << "not a cache";

    // Two entries are removed: the regular cache file and the link itself. The directory and the
    // name without a leading dot stay.
    EXPECT_EQ(removeCachedPacks(), 2u);
    EXPECT_FALSE(fs::exists(folder + ".pack1.zla"));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(folder + ".pack2.zla")));
    EXPECT_TRUE(fs::exists(outside)) << "the link's target stays";
    EXPECT_TRUE(fs::exists(folder + ".packdir/inner"));
    EXPECT_TRUE(fs::exists(folder + "pack5.zla"));
    fs::remove(outside);
    fs::remove_all(folder + ".packdir");
    fs::remove(folder + "pack5.zla");
}

// A second click on login while the first attempt is still retrying must end that attempt, so only
// the second one's credentials reach the server.
TEST_F(LoginExchange, aSecondLoginAbortsTheFirstAttempt) {
    ASSERT_EQ(ask("init silent"), "ok");
    screen->times.attemptWait = 0.05;
    login("ann", "first");
    // Let the first attempt send and wait a little.
    ASSERT_EQ(ask("wait RsaLoginInitMsg 2 5 from=init").rfind("ok", 0), 0u);
    // The second starts while the server is still silent, so no answer
    // meant for the first can reach it.
    screen->times.attemptWait = kPatientAttemptWait;
    login("bram", "second");
    EXPECT_EQ(screen->statusText.getText(), "") << "the first attempt's status is cleared";
    // Every init already sent is handled in silence before the server
    // answers again: an answer to the first attempt's init would be a
    // valid acknowledgement for the second.
    std::string handled = ask("count RsaLoginInitMsg from=init");
    // Polls every 300 ms until the count stays the same, so every init sent so far has been
    // handled in silence.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string now = ask("count RsaLoginInitMsg from=init");
        if (now == handled) {
            break;
        }
        handled = now;
    }
    // Only now does the server start to acknowledge, so its answer can only go to an init of the
    // second attempt.
    ASSERT_EQ(ask("init ack"), "ok");
    const std::vector<std::string> shown = runUntilTheAttemptEnds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "login succeeded");
    // Exactly one login info message arrived, and it holds the second login's credentials.
    EXPECT_EQ(ask("count AesLoginInfoMsg"), "ok 1");
    EXPECT_EQ(ask("last AesLoginInfoMsg"),
              "ok AesLoginInfoMsg userName=\"bram\" password=\"second\"");
}

// A success that is already posted but not yet run must be dropped when Cancel comes first.
TEST_F(LoginExchange, cancelDropsASuccessPostedJustBeforeIt) {
    ASSERT_EQ(ask("response ann"), "ok");
    login("ann", "secret");
    // The attempt runs to its end while no frame drains its jobs.
    const double end = nowSeconds() + 20.0;
    // Nothing drains the mailbox here, so the success jobs stay queued and unrun.
    while (screen->loginInProgress && nowSeconds() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(screen->loginInProgress);
    ASSERT_GT(window.mailbox.queued(), 0u);
    // Cancel is clicked before those jobs run; draining afterwards must neither switch screens nor
    // show success.
    screen->onButtonClicked(&screen->cancelButton);
    window.mailbox.drain();
    EXPECT_EQ(window.pendingScreen.load(), nullptr) << "Cancel leads to the (absent) initial screen";
    EXPECT_NE(screen->statusText.getText(), "login succeeded");
}

// --- Steam ---------------------------------------------------------------------

class LoginSteam : public LoginExchange {
protected:
    // Order matters. Steam is enabled, its counts reset, a client marked running and Steam
    // started, and tickets are set to be held. The base SetUp then enters the screen, which asks
    // for a ticket that stays pending until the test releases it.
    void SetUp() override {
        config()->setValue(ConfigKey::STEAM_ENABLED, "1", false);
        SteamApi::resetCountsForTests();
        SteamApi::setClientRunningForTests(true, 76561197960265729ull);
        ASSERT_TRUE(SteamApi::init());
        SteamApi::TicketScript script;
        script.hold = true;
        SteamApi::scriptTicketsForTests(script);
        LoginExchange::SetUp();
    }
};

TEST_F(LoginSteam, theTicketStartsTheLoginAndTheServerNeverSeesAPassword) {
    // Under Steam, the name and password boxes and labels and the login button stay hidden; only
    // Cancel is shown.
    for (LabelGfx* hidden : {static_cast<LabelGfx*>(&screen->accountNameBox),
                             static_cast<LabelGfx*>(&screen->passwordBox),
                             &screen->accountNameLabel, &screen->passwordLabel,
                             static_cast<LabelGfx*>(&screen->loginButton)}) {
        EXPECT_TRUE(hidden->hidden);
    }
    EXPECT_FALSE(screen->cancelButton.hidden);
    EXPECT_EQ(screen->statusText.getText(), "Contacting steam...");
    // The ticket was already asked for on entry, with this user data.
    EXPECT_EQ(SteamApi::lastTicketUserDataForTests(), (std::vector<uint8_t>{0x7F, 0, 0, 1}));
    ASSERT_EQ(ask("response ann"), "ok");
    // Releasing the held ticket and running the callbacks delivers it, and that starts the login
    // thread.
    SteamApi::releaseTicketsForTests();
    SteamApi::runCallbacks();
    EXPECT_TRUE(screen->loginInProgress.load());
    const std::vector<std::string> shown = runUntilTheAttemptEnds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "login succeeded");
    EXPECT_EQ(ask("count AesSteamLoginMsg"), "ok 1");
    EXPECT_EQ(ask("last AesSteamLoginMsg"),
              "ok AesSteamLoginMsg ticket=<544b5431> steamId=76561197960265729");
    // from=any counts on every port, so no password message reached the server at all.
    EXPECT_EQ(ask("count AesLoginInfoMsg from=any"), "ok 0");
}

struct TicketCase {
    const char* name;
    int result;
    bool ioFailure;
    bool emptyTicket;
    const char* want;
};

class LoginSteamTicket : public LoginSteam, public ::testing::WithParamInterface<TicketCase> {};

// A ticket that fails only shows why: no login starts and no thread exists.
TEST_P(LoginSteamTicket, aFailedTicketOnlyShowsWhy) {
    const TicketCase& c = GetParam();
    SteamApi::TicketScript script;
    script.result = c.result;
    script.ioFailure = c.ioFailure;
    if (c.emptyTicket) {
        script.ticket.clear();
    }
    SteamApi::scriptTicketsForTests(script);
    // A new entry asks again, under the new script.
    screen->onLeave();
    screen->onEnter();
    SteamApi::runCallbacks();
    EXPECT_EQ(screen->statusText.getText(), c.want);
    EXPECT_FALSE(screen->loginInProgress.load());
    EXPECT_EQ(screen->loginThreadHandle, nullptr);
}

// Each result code, an ok result with an empty ticket, and an IO failure each have their own text.
INSTANTIATE_TEST_SUITE_P(
    Results, LoginSteamTicket,
    ::testing::Values(
        TicketCase{"noConnection", 3, false, false, "error: no connection to steam"},
        TicketCase{"duplicate", 29, false, false,
                   "error: request already pending, try again in 60s"},
        TicketCase{"limitExceeded", 25, false, false, "error: too many requests, try again in 60s"},
        TicketCase{"okWithoutTicket", 1, false, true,
                   "error: failure in steam GetEncryptedAppTicket"},
        TicketCase{"unknown", 2, false, false, "error: unknown steam request failure 2"},
        TicketCase{"ioFailure", 1, true, false, "IO failure receiving steam enc app tkt"}),
    [](const auto& c) { return std::string(c.param.name); });

// The released ticket started a thread that stays in its silent attempt, so a second ticket,
// delivered by hand, only shows the error.
TEST_F(LoginSteam, aTicketWhileAThreadIsHeldStartsNothing) {
    ASSERT_EQ(ask("init silent"), "ok");
    SteamApi::releaseTicketsForTests();
    SteamApi::runCallbacks();
    ASSERT_NE(screen->loginThreadHandle, nullptr);
    screen->onEncryptedAppTicket(EncryptedAppTicketResponse{1}, false);
    EXPECT_EQ(screen->statusText.getText(),
              "error rxed steam enc app tkt but thread already running");
}

// A ticket that arrives after Cancel belongs to a screen no longer shown:
// leaving drops the pending call, so nothing logs in behind the initial
// screen and the next entry finds no thread.
TEST_F(LoginSteam, aTicketArrivingAfterCancelStartsNothing) {
    // Entering registered one pending call result, for the held ticket.
    ASSERT_EQ(SteamApi::registeredCallResultsForTests(), 1);
    screen->onButtonClicked(&screen->cancelButton);
    screen->onLeave();
    // Leaving unregisters it, so releasing the ticket afterwards reaches no screen.
    EXPECT_EQ(SteamApi::registeredCallResultsForTests(), 0);
    SteamApi::releaseTicketsForTests();
    SteamApi::runCallbacks();
    EXPECT_EQ(screen->loginThreadHandle, nullptr);
    EXPECT_FALSE(screen->loginInProgress.load());
    EXPECT_EQ(window.mailbox.queued(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After 300 ms the server has still not seen an init on any port.
    EXPECT_EQ(ask("count RsaLoginInitMsg from=any"), "ok 0");

    ::testing::internal::CaptureStderr();
    screen->onEnter();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Entering again finds no leftover thread to warn about, and it asks Steam anew.
    EXPECT_EQ(said.find("ls: zombie thread"), std::string::npos) << said;
    EXPECT_EQ(screen->statusText.getText(), "Contacting steam...");
}

// A zero handle from the ticket request registers no call result, so no callback can come and the
// status stays on waiting.
TEST_F(LoginSteam, aZeroHandleRegistersNothingAndKeepsWaiting) {
    SteamApi::TicketScript script;
    script.zeroHandle = true;
    SteamApi::scriptTicketsForTests(script);
    screen->onLeave();
    screen->onEnter();
    SteamApi::runCallbacks();
    EXPECT_EQ(SteamApi::registeredCallResultsForTests(), 0);
    EXPECT_EQ(screen->statusText.getText(), "Contacting steam...");
}

}  // namespace
