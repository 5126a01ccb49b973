// The character selection screen on a real window against the stand-in
// login server (tests/peer/login_server.py). One window, with fonts,
// shaders, images, models and maps loaded, serves the whole program; each
// test starts a fresh server, logs in through the client's own socket layer
// as the login thread does, and drives a fresh selection screen frame by
// frame on its own thread: each frame runs the window's mailbox, switches
// to a pending screen as the run loop does and draws the selection screen.
// Leaves select_char_screen.png in the working directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "core/timer.h"
#include "frontend/select_char_screen.h"
#include "frontend_test_support.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "login_window_fixture.h"
#include "net/aes_key.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/udp_socket.h"
#include "platform/window/input_injection.h"
#include "platform/window/platform_window.h"
#include "platform/window/virtual_keys.h"
#include "real_clock_wait.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"
#include "ui/screen.h"
#include "world/player.h"

namespace {

using Words = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

const std::string kLoginKey = std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8";
const char* const kPicture = "select_char_screen.png";

// A character of the generated record kit, by file stem.
Player character(const std::string& stem) {
    BinaryData record(kContentDir + "records/" + stem + ".51.rec");
    Player p;
    EXPECT_TRUE(p.loadRecord(record)) << stem;
    return p;
}

// A selection screen that runs a script after each of its updates and
// after its leave.
class ScriptedSelection : public SelectCharScreen {
public:
    using SelectCharScreen::SelectCharScreen;
    void update() override {
        SelectCharScreen::update();
        if (afterUpdate) {
            afterUpdate();
        }
    }
    void onLeave() override {
        SelectCharScreen::onLeave();
        if (afterLeave) {
            afterLeave();
        }
    }
    std::function<void()> afterUpdate;
    std::function<void()> afterLeave;
};

class SelectCharScreenGl : public LoginWindowTest {
protected:
    void SetUp() override {
        ASSERT_EQ(env().failure, "");
        server = std::make_unique<PythonPeer>("login_server.py",
                                              std::vector<std::string>{kLoginKey, kContentDir});
        ASSERT_TRUE(server->started());
        ASSERT_EQ(server->ports().size(), 4u);
        screen = std::make_unique<SelectCharScreen>(&env().camera, &window(), &env().back);
        screen->build();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void TearDown() override {
        // Back to where the test began: the worker stops, the game session
        // (if one began) falls back.
        if (!isCurrent(&env().back)) {
            window().pendingScreen = &env().back;
            frame();
        }
        EXPECT_TRUE(isCurrent(&env().back));
        screen.reset();
        window().pendingScreen = nullptr;
        server.reset();
    }

    Words ask(const std::string& command) { return server->ask(command); }
    bool told(const std::string& command) { return ask(command) == Words{"ok"}; }

    // The number a "count CLASS ..." answers; -1 when it does not.
    int count(const std::string& what) {
        const Words got = ask("count " + what);
        return got.size() == 2 && got[0] == "ok" ? std::stoi(got[1]) : -1;
    }

    // The login thread's exchange through loginSocket, then the screen's
    // setup with the response, then the switch to the screen.
    bool loginAndEnter() {
        if (!login()) {
            return false;
        }
        screen->setup(response->serverVersionMajor, response->serverVersionMinor,
                      response->serverVersionPatch, response->noticeText, response->characters);
        window().pendingScreen = screen.get();
        frame();
        return isCurrent(screen.get());
    }

    bool login() { return logInThroughLoginSocket(*server, response); }

    // One pass of the run loop: the workers' jobs, the switch, then the
    // selection screen's update and both drawing passes while it is current.
    void frame() override {
        GlWindow& w = window();
        w.mailbox.drain();
        if (ScreenBase* next = w.pendingScreen.exchange(nullptr)) {
            w.removeScreen(w.currentScreen);
            w.currentScreen->onLeave();
            if (ScreenBase* redirected = w.pendingScreen.exchange(nullptr)) {
                next = redirected;
            }
            w.currentScreen = next;
            next->onEnter();
            w.pushScreen(next);
        }
        w.clock->tick();
        if (!isCurrent(screen.get())) {
            return;
        }
        screen->update();
        w.shadowPass();
        w.beginScene();
        screen->draw();
        w.pickAndResolve();
        screen->drawOverlay();
        w.presentScene();
        w.platformWindow->swapBuffers();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "in a frame";
    }

    // A key pressed on the screen as the window routes it.
    bool press(uint32_t key, bool shift = false) {
        KeyState keys;
        keys[vk::Shift] = shift;
        return screen->keyDown(key, keys);
    }

    // Points at a pixel well inside the drawn model until a frame picks it
    // there: the model walks and turns, so a pixel at its edge may show the
    // card behind it by the next frame. False when no frame did.
    bool pointAtModel(const Player& model) {
        GlWindow& w = window();
        constexpr int kReach = 3;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::vector<uint32_t> ids = objectIds();
            const auto onModel = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < w.width && y < w.height &&
                       model.isPickId(static_cast<int32_t>(
                           ids[static_cast<size_t>(y) * static_cast<size_t>(w.width) +
                               static_cast<size_t>(x)]));
            };
            int bestX = -1;
            int bestY = -1;
            int bestCount = 0;
            for (int y = 0; y < w.height; ++y) {
                for (int x = 0; x < w.width; ++x) {
                    if (!onModel(x, y)) {
                        continue;
                    }
                    int around = 0;
                    for (int dy = -kReach; dy <= kReach; ++dy) {
                        for (int dx = -kReach; dx <= kReach; ++dx) {
                            around += onModel(x + dx, y + dy) ? 1 : 0;
                        }
                    }
                    if (around > bestCount) {
                        bestCount = around;
                        bestX = x;
                        bestY = y;
                    }
                }
            }
            if (bestX < 0) {
                return false;
            }
            pointAt(bestX, w.height - 1 - bestY);
            w.lastPickTime = -1.0;
            frame();
            if (model.isPickId(static_cast<int32_t>(w.pickedObjId))) {
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] std::string status() const { return screen->statusText.getText(); }
    [[nodiscard]] std::vector<std::string> cardNames() const {
        std::vector<std::string> names;
        for (const CharButtonGfx& slot : screen->charSlots) {
            names.push_back(slot.nameLabel.getText());
        }
        return names;
    }
    [[nodiscard]] bool opened(const Screen& sub) const {
        return !screen->subScreens.empty() && screen->subScreens.back() == &sub;
    }

    std::unique_ptr<PythonPeer> server;
    std::unique_ptr<SelectCharScreen> screen;
    std::optional<AesLoginRespMsg> response;
};

// The hand-over's id as the server's side channel shows it going out.
std::optional<uint32_t> sentHandoverId(PythonPeer& server) {
    const std::optional<std::string> line = server.waitForDatagramLine("AesHandoverMsg", 5.0);
    if (!line) {
        return std::nullopt;
    }
    const size_t at = line->find("id=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(std::stoul(line->substr(at + 3)));
}

}  // namespace

TEST_F(SelectCharScreenGl, showsTheFirstFourOfSixCharactersAndARefreshedListClearsCards) {
    ASSERT_TRUE(
        told("response text=\"Welcome\" info=\"Emberquill test realm\" version=2.6.7 "
             "dain ann bram cora ann bram"));
    ASSERT_TRUE(loginAndEnter());
    ASSERT_EQ(response->characters.size(), 6u);
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"Dain", "Ann", "Bram", "Cora"}));
    EXPECT_EQ(screen->versionLabel.getText(), "Server v2.6.7");
    EXPECT_EQ(screen->infoLabel.getText(), "Emberquill test realm");
    const Player dain = character("dain");
    EXPECT_EQ(screen->charSlots[0].experienceLabel.getText(), "3,000,000");
    EXPECT_EQ(screen->charSlots[0].levelLabel.getText(), std::to_string(dain.effectiveLevel()));
    EXPECT_TRUE(screen->charSlots[0].focused) << "slot 0 is selected on entry";
    EXPECT_EQ(screen->selectedSlot, 0);
    for (const CharButtonGfx& slot : screen->charSlots) {
        EXPECT_TRUE(slot.hasCharacter);
        EXPECT_NE(slot.light, nullptr) << "every card is lit while the screen is shown";
    }

    // The 3D cursor spans a good part of the window: in the bottom-right
    // corner it covers none of the cards.
    pointAt(kWidth - 1, kHeight - 1);
    framesFor(1.0);
    EXPECT_TRUE(savePicture(kPicture));

    // The server refreshes the list after a deletion: one character left.
    ASSERT_EQ(ask("send AesLoginRespMsg serverVersionMajor=2 serverVersionMinor=6 "
                  "serverVersionPatch=7 success=1 failureText=\"Character deleted\" "
                  "noticeText=\"\" characters=cora")[0],
              "ok");
    ASSERT_TRUE(framesUntil([&] { return status() == "Character deleted"; }, 5.0));
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"Cora", "", "", ""}));
    EXPECT_FALSE(screen->charSlots[3].hasCharacter);
    framesFor(0.2);

    // Leaving gives the cards' lights back.
    window().pendingScreen = &env().back;
    frame();
    for (const CharButtonGfx& slot : screen->charSlots) {
        EXPECT_EQ(slot.light, nullptr);
    }
}

TEST_F(SelectCharScreenGl, tabWrapsOverTheSlotsAndAClickOnAModelPicksItsCard) {
    ASSERT_TRUE(told("response ann bram cora dain"));
    ASSERT_TRUE(loginAndEnter());

    EXPECT_TRUE(press(vk::Tab, true));
    EXPECT_EQ(screen->selectedSlot, 3) << "Shift+Tab from the first slot wraps to the last";
    EXPECT_TRUE(press(vk::Tab));
    EXPECT_EQ(screen->selectedSlot, 0) << "Tab from the last slot wraps to the first";
    EXPECT_TRUE(press(vk::Tab));
    EXPECT_EQ(screen->selectedSlot, 1);
    for (size_t i = 0; i < SelectCharScreen::kSlotCount; ++i) {
        EXPECT_EQ(screen->charSlots[i].focused, i == 1) << "one mark only, on slot " << i;
    }

    // With the password screen open Tab moves its focus, not the selection.
    screen->onButtonClicked(&screen->changePasswordButton);
    ASSERT_TRUE(opened(screen->changePasswordScreen));
    EXPECT_EQ(screen->changePasswordScreen.focusedWidget(),
              &screen->changePasswordScreen.passwordBoxes[0]);
    EXPECT_TRUE(press(vk::Tab));
    EXPECT_EQ(screen->changePasswordScreen.focusedWidget(),
              &screen->changePasswordScreen.passwordBoxes[1]);
    EXPECT_EQ(screen->selectedSlot, 1);
    screen->changePasswordScreen.onButtonClicked(&screen->changePasswordScreen.cancelButton);
    frame();
    ASSERT_TRUE(screen->subScreens.empty());

    // The pointer on the third character's model, which stands in front
    // of its card.
    framesFor(0.3);
    const Player& cora = screen->charSlots[2].character;
    ASSERT_TRUE(pointAtModel(cora)) << "the model is drawn and picked";
    GlWindow& w = window();
    EXPECT_FALSE(screen->charSlots[2].ButtonGfx::isPicked(static_cast<int>(w.pickedObjId)))
        << "the model, not the card, is under the pointer";
    EXPECT_TRUE(screen->mouseUp(w.mouse));
    EXPECT_EQ(screen->selectedSlot, 2);
    EXPECT_TRUE(screen->charSlots[2].focused);
    EXPECT_FALSE(screen->charSlots[1].focused);
    EXPECT_EQ(screen->markedName(), "Cora");
}

TEST_F(SelectCharScreenGl, withNoCharacterTheCardsAreEmptyAndStartAndDeleteDoNothing) {
    ASSERT_TRUE(told("response none"));
    ASSERT_TRUE(loginAndEnter());
    EXPECT_EQ(cardNames(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_TRUE(screen->charSlots[0].focused);

    screen->onButtonClicked(&screen->startButton);
    screen->onButtonClicked(&screen->deleteButton);
    EXPECT_FALSE(screen->startSent);
    EXPECT_TRUE(screen->subScreens.empty());
    framesFor(0.5);
    EXPECT_EQ(count("AesStartMsg"), 0);
    EXPECT_EQ(count("AesDeleteCharRequestMsg"), 0);
}

TEST_F(SelectCharScreenGl, aHandoverIsAcknowledgedToItsSenderAndEntersTheGameAsTheSelected) {
    ASSERT_TRUE(told("response ann bram"));
    ASSERT_TRUE(told("start handover 28 1.0"));
    ASSERT_TRUE(loginAndEnter());
    ASSERT_TRUE(press(vk::Tab));
    screen->onButtonClicked(&screen->startButton);
    EXPECT_EQ(screen->selectedName, "Bram");

    ASSERT_TRUE(framesUntil([&] { return isCurrent(&screen->gameScreen); }, 10.0));
    EXPECT_EQ(status(), "Connected to server, loading map");
    {
        const std::lock_guard<OrderedMutex> lock(screen->gameScreen.gameStateMutex);
        EXPECT_EQ(screen->gameScreen.player.name, "Bram");
    }
    EXPECT_TRUE(screen->gameScreen.connected);
    EXPECT_FALSE(screen->threadRunning) << "the worker ended at the hand-over";
    EXPECT_EQ(ask("values AesStartMsg name"), (Words{"ok", "\"Bram\""}));

    const std::optional<uint32_t> id = sentHandoverId(*server);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(ask("wait AckIdMsg 1 5 from=session"), (Words{"ok", "1"}))
        << "the receipt goes to the hand-over's sender";
    EXPECT_EQ(ask("values AckIdMsg ackedId from=session"), (Words{"ok", std::to_string(*id)}));
    EXPECT_EQ(ask("pending from=session"), Words{"ok"}) << "the hand-over is no longer resent";
}

// Create pressed while the hand-over is on its way: the screen's leave asks
// the worker to stop and joins it while it is inside its receive, and the
// hand-over lands right there. It is not acted on at all: loginSocket keeps
// its peer, no receipt goes out, the creation screen shows. The server goes
// on sending it, so back on the selection screen it enters the world.
TEST_F(SelectCharScreenGl, aHandoverLandingDuringTheLeaveIsNotActedOn) {
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(told("start silent"));
    // The worker waits before each receive until it is asked to stop: the
    // receive that the leave joins is the one that reads the hand-over.
    const auto receives = std::make_shared<std::atomic<int>>(0);
    screen->beforeReceive = [receives, s = screen.get()] {
        ++*receives;
        while (!s->threadStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    ASSERT_TRUE(loginAndEnter());
    screen->onButtonClicked(&screen->startButton);
    ASSERT_EQ(ask("wait AesStartMsg 1 5"), (Words{"ok", "1"}));
    const NetAddress peerBefore = [] {
        const std::lock_guard lock(socketMutex);
        return loginSocket.getPeer();
    }();
    ASSERT_TRUE(framesUntil([&] { return receives->load() == 1; }, 5.0));
    const Words sent = ask("send AesHandoverMsg serverAddress=\"127.0.0.1\" serverPort=" +
                           std::to_string(server->ports()[2]) +
                           " mapId=28 initText=\"enter\" initNumber=9 handoverStamp=1.0");
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[0], "ok");

    screen->onButtonClicked(&screen->createButton);
    frame();
    ASSERT_TRUE(isCurrent(&screen->createCharacterScreen));
    EXPECT_FALSE(screen->workerThread);
    EXPECT_EQ(receives->load(), 1) << "the worker stopped after the receive the leave joined";
    {
        const std::lock_guard lock(socketMutex);
        EXPECT_EQ(loginSocket.getPeer(), peerBefore);
    }
    framesFor(0.5);
    EXPECT_EQ(count("AckIdMsg from=any"), 0);
    EXPECT_EQ(ask("pending from=session"), (Words{"ok", sent[1]})) << "still sent again";
    EXPECT_FALSE(screen->gameScreen.connected);
    EXPECT_EQ(window().pendingScreen.load(), nullptr);

    screen->beforeReceive = nullptr;
    screen->createCharacterScreen.onButtonClicked(&screen->createCharacterScreen.cancelButton);
    ASSERT_TRUE(framesUntil([&] { return isCurrent(&screen->gameScreen); }, 10.0));
    EXPECT_EQ(ask("wait AckIdMsg 1 5 from=session"), (Words{"ok", "1"}));
    EXPECT_EQ(ask("values AckIdMsg ackedId from=session"), (Words{"ok", sent[1]}));
}

// Start pressed, and the window minimised before the answer comes: the
// run loop itself (not the fixture's frames) carries the hand-over's job
// while nothing is drawn, so the receipt goes out and the game screen is
// entered without waiting for a restore. The loop tears the window down
// when it ends, so this runs in a process of its own.
TEST_F(SelectCharScreenGl, aHandoverWhileMinimisedIsAcknowledgedAndEntersTheGameStillMinimised) {
    const auto scenario = [this] {
        std::vector<std::string> failures;
        const auto check = [&failures](bool ok, const std::string& what) {
            if (!ok) {
                failures.push_back(what);
            }
        };
        ScriptedSelection selection(&env().camera, &window(), &env().back);
        selection.build();
        const bool loggedIn = told("response ann") && told("start handover 28 1.0") && login();
        check(loggedIn, "logged in");
        if (loggedIn) {
            selection.setup(response->serverVersionMajor, response->serverVersionMinor,
                            response->serverVersionPatch, response->noticeText,
                            response->characters);
            bool startPressed = false;
            int minimisedUpdates = 0;
            bool gaveUp = false;
            // 200 ticks of 50 ms: far more than a hand-over over the loopback
            // takes, even under a sanitizer.
            constexpr int kGiveUpUpdates = 200;
            selection.afterUpdate = [&] {
                if (!startPressed) {
                    // The minimise is taken before the loop looks at its
                    // mailbox again, so the hand-over's job cannot run in a
                    // drawn frame.
                    startPressed = true;
                    input_injection::minimised(true);
                    selection.onButtonClicked(&selection.startButton);
                    return;
                }
                if (!window().notMinimised && ++minimisedUpdates > kGiveUpUpdates) {
                    gaveUp = true;
                    window().quit();
                }
            };
            const int owner = 0;
            const MainThreadMailbox::Run run = window().mailbox.beginRun(&owner);
            selection.afterLeave = [&] {
                if (gaveUp) {
                    return;
                }
                check(!window().notMinimised, "the selection screen left while minimised");
                // The next tick, with the game screen current by then.
                window().mailbox.post(&owner, run, [&] {
                    check(window().currentScreen == &selection.gameScreen,
                          "the game screen is current");
                    check(!window().notMinimised, "the window is still minimised");
                    check(selection.gameScreen.connected, "the game screen is connected");
                    const std::optional<uint32_t> id = sentHandoverId(*server);
                    check(id.has_value(), "the server sent the hand-over");
                    check(ask("wait AckIdMsg 1 5 from=session") == Words{"ok", "1"},
                          "the receipt went to the hand-over's sender");
                    check(id.has_value() && ask("values AckIdMsg ackedId from=session") ==
                                                Words{"ok", std::to_string(*id)},
                          "the receipt names the hand-over");
                    window().quit();
                });
            };
            window().pendingScreen = &selection;
            window().run(&env().back);
            check(startPressed, "the selection screen was updated");
            check(!gaveUp, "no hand-over was taken in " + std::to_string(kGiveUpUpdates) +
                               " updates while minimised");
        }
        for (const std::string& failure : failures) {
            std::cerr << "FAILED: " << failure << std::endl;
        }
        exitTestProcess(failures.empty() ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(scenario(), ::testing::ExitedWithCode(0), "");
}

TEST_F(SelectCharScreenGl, plainAnswersChangeNothingWhileAnEncryptedAckEndsTheLogout) {
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(told("logout silent"));
    ASSERT_TRUE(told("start silent"));
    // Long enough that only an answer can end this logout.
    screen->times.logoutGiveUp = 60.0;
    ASSERT_TRUE(loginAndEnter());
    screen->onButtonClicked(&screen->startButton);
    screen->onButtonClicked(&screen->logoutButton);
    EXPECT_TRUE(screen->loggingOut);
    ASSERT_EQ(ask("wait AesLogoutMsg 1 5"), (Words{"ok", "1"}));

    ASSERT_EQ(ask("send plain AckMsg text=\"ok\"")[0], "ok");
    ASSERT_EQ(ask("send plain once AesLogoutMsg")[0], "ok");
    const Words sentPlain =
        ask("send plain once AesHandoverMsg serverAddress=\"127.0.0.1\" "
            "serverPort=" +
            std::to_string(server->ports()[2]) +
            " mapId=28 initText=\"x\" initNumber=1 handoverStamp=1.0");
    ASSERT_EQ(sentPlain[0], "ok");
    framesFor(1.5);
    EXPECT_TRUE(isCurrent(screen.get()));
    EXPECT_TRUE(screen->loggingOut);
    EXPECT_NE(status(), "Logged out");
    EXPECT_EQ(count("AckIdMsg from=any"), 0) << "a plain hand-over is not acknowledged";
    EXPECT_FALSE(screen->gameScreen.connected);

    ASSERT_EQ(ask("send AckMsg text=\"bye\"")[0], "ok");
    ASSERT_TRUE(framesUntil([&] { return isCurrent(&env().back); }, 5.0));
    EXPECT_EQ(status(), "Logged out");
    EXPECT_FALSE(screen->loggingOut);
}

TEST_F(SelectCharScreenGl, alreadyLoggedInOffersForceLogoutWithNoFocusedAndYesSendsIt) {
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(told("start refuse Ann is already logged in"));
    ASSERT_TRUE(loginAndEnter());
    screen->onButtonClicked(&screen->startButton);
    ASSERT_TRUE(framesUntil([&] { return opened(screen->forceLogoutScreen); }, 5.0));
    EXPECT_EQ(status(), "Ann is already logged in");
    EXPECT_FALSE(screen->startSent);
    ForceLogoutScreen& offer = screen->forceLogoutScreen;
    EXPECT_EQ(offer.focusedWidget(), &offer.noButton);
    EXPECT_EQ(offer.messageText.getText(),
              "An account character is already logged in\n"
              "Would you like to force the character to logout?");

    // Tab to Yes, Enter clicks it.
    EXPECT_TRUE(press(vk::Tab));
    EXPECT_EQ(offer.focusedWidget(), &offer.yesButton);
    EXPECT_TRUE(press(vk::Return));
    EXPECT_EQ(ask("wait AesForceLogoutMsg 1 5"), (Words{"ok", "1"}));
    ASSERT_TRUE(framesUntil([&] { return status() == "SUCCESS"; }, 5.0));
    EXPECT_TRUE(screen->subScreens.empty());
    EXPECT_TRUE(isCurrent(screen.get()));
}

TEST_F(SelectCharScreenGl, anotherRefusalReportsTheFailedStartAndOkLogsOutAndReturns) {
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(told("start refuse This character is banned"));
    ASSERT_TRUE(loginAndEnter());
    screen->onButtonClicked(&screen->startButton);
    ASSERT_TRUE(framesUntil([&] { return opened(screen->failedStartScreen); }, 5.0));
    EXPECT_EQ(screen->failedStartScreen.messageText.getText(), "This character is banned");
    EXPECT_EQ(count("AesLogoutMsg"), 0);

    EXPECT_TRUE(press(vk::Return));  // OK has the focus
    ASSERT_TRUE(framesUntil([&] { return isCurrent(&env().back); }, 5.0));
    EXPECT_EQ(count("AesLogoutMsg"), 1);
    EXPECT_EQ(status(), "Logged out");
}

TEST_F(SelectCharScreenGl, aSilentLogoutReturnsAboutOneSecondLaterAndAReturnStartsAfresh) {
    ASSERT_TRUE(told("response ann bram cora"));
    ASSERT_TRUE(told("logout silent"));
    ASSERT_TRUE(loginAndEnter());
    EXPECT_TRUE(press(vk::Tab));
    EXPECT_TRUE(press(vk::Tab));
    framesFor(0.2);  // the worker's start empties the status
    screen->statusText.setText("before the logout");
    const auto start = SteadyClock::now();
    screen->onButtonClicked(&screen->logoutButton);
    ASSERT_TRUE(framesUntil([&] { return isCurrent(&env().back); }, 5.0));
    const double took = std::chrono::duration<double>(SteadyClock::now() - start).count();
    EXPECT_GT(took, 0.7);
    EXPECT_LT(took, 1.8);
    EXPECT_EQ(status(), "before the logout") << "no text on the way out";
    EXPECT_EQ(count("AesLogoutMsg"), 1);
    EXPECT_FALSE(screen->workerThread) << "joined on leaving";

    // Entered again: a fresh worker, no status, the first slot, every card
    // placed and lit again.
    window().pendingScreen = screen.get();
    frame();
    ASSERT_TRUE(isCurrent(screen.get()));
    EXPECT_TRUE(screen->threadRunning);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(screen->selectedSlot, 0);
    EXPECT_TRUE(screen->charSlots[0].focused);
    EXPECT_FALSE(screen->charSlots[2].focused);
    for (const CharButtonGfx& slot : screen->charSlots) {
        EXPECT_NE(slot.light, nullptr);
    }
}

TEST_F(SelectCharScreenGl, enteringWhileAWorkerRunsStopsItFirst) {
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(loginAndEnter());
    ::testing::internal::CaptureStderr();
    screen->onEnter();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("scs: zombie thread\n"), std::string::npos) << said;
    EXPECT_NE(said.find("SCScreen error: thread running on enter\n"), std::string::npos) << said;
    ASSERT_TRUE(screen->workerThread);
    EXPECT_TRUE(screen->threadRunning);
    EXPECT_FALSE(screen->threadStop);

    // The new worker answers: its jobs are the live ones.
    ASSERT_EQ(ask("send AckMsg text=\"ok\"")[0], "ok");
    EXPECT_TRUE(framesUntil([&] { return status() == "SUCCESS"; }, 5.0));
}

TEST_F(SelectCharScreenGl, theWaitForTheHandoverCountsSeconds) {
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(told("start silent"));
    ASSERT_TRUE(loginAndEnter());
    screen->onButtonClicked(&screen->startButton);
    std::vector<std::string> shown;
    ASSERT_TRUE(framesUntil(
        [&] {
            if (shown.empty() || shown.back() != status()) {
                shown.push_back(status());
            }
            return status() == "Connecting to server...2";
        },
        6.0));
    const std::vector<std::string> counted(shown.end() - 3, shown.end());
    EXPECT_EQ(counted,
              (std::vector<std::string>{"Connecting to server...0", "Connecting to server...1",
                                        "Connecting to server...2"}));
}

TEST_F(SelectCharScreenGl, pingsAtTheConfiguredPeriod) {
    ConfigMgr* config = ConfigMgr::getInstance();
    // Nothing usable gives the default of 10 s.
    for (const char* text : {"0", "-2", "nan", "inf", "often"}) {
        config->setValue(ConfigKey::LOGIN_PING_PERIOD, text, false);
        screen->pingPeriod = 0.0f;
        ASSERT_TRUE(isCurrent(&env().back));
        window().pendingScreen = screen.get();
        frame();
        EXPECT_FLOAT_EQ(screen->pingPeriod, 10.0f) << text;
        window().pendingScreen = &env().back;
        frame();
    }

    config->setValue(ConfigKey::LOGIN_PING_PERIOD, "0.2", false);
    screen->pingPeriod = 0.0f;
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(loginAndEnter());
    EXPECT_FLOAT_EQ(screen->pingPeriod, 0.2f);
    {
        // Every timer reads a clock that moves 10 ms a frame from where the
        // real one stands, so the count does not hang on how fast frames
        // are drawn. The real clock is ahead again before it comes back.
        ManualClock ms(Timer::nowMs());
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                ms.advance(10);
                frame();
            }
        };
        frames(30);
        ASSERT_TRUE(told("forget"));
        frames(200);
        waitForRealClock(ms.nowMs());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int pings = count("AesPingMsg");
    EXPECT_GE(pings, 9);
    EXPECT_LE(pings, 11);
    config->setValue(ConfigKey::LOGIN_PING_PERIOD, "10", false);
}

TEST_F(SelectCharScreenGl, deletionAsksWithTheNameAndEnterOnTheQuestionCancels) {
    ASSERT_TRUE(told("response ann bram"));
    ASSERT_TRUE(loginAndEnter());
    screen->statusText.setText("old status");
    screen->onButtonClicked(&screen->deleteButton);
    ConfirmDeleteScreen& question = screen->confirmDeleteScreen;
    ASSERT_TRUE(opened(question));
    EXPECT_EQ(question.messageText.getText(),
              "Once you delete Ann, you can never get Ann back!\n"
              "Are you sure you want to delete Ann?");
    EXPECT_EQ(status(), "");
    EXPECT_EQ(question.focusedWidget(), &question.cancelButton);

    EXPECT_TRUE(press(vk::Return));
    frame();
    EXPECT_TRUE(screen->subScreens.empty());
    EXPECT_EQ(question.characterName, "") << "forgotten when it closes";

    // Confirmed, the deletion goes out with the name.
    screen->onButtonClicked(&screen->deleteButton);
    question.onButtonClicked(&question.confirmButton);
    EXPECT_EQ(ask("wait AesDeleteCharRequestMsg 1 5"), (Words{"ok", "1"}));
    EXPECT_EQ(ask("values AesDeleteCharRequestMsg name"), (Words{"ok", "\"Ann\""}))
        << "only the confirmed deletion was sent";
    ASSERT_TRUE(framesUntil([&] { return status() == "SUCCESS"; }, 5.0));
}

TEST_F(SelectCharScreenGl, passwordsAreSentOnlyWhenTheNewOnesMatchAndTwoEmptyOnesDo) {
    ASSERT_TRUE(told("response ann"));
    ASSERT_TRUE(loginAndEnter());
    ChangePasswordScreen& form = screen->changePasswordScreen;
    KeyState keys;

    screen->onButtonClicked(&screen->changePasswordButton);
    ASSERT_TRUE(opened(form));
    for (const char c : std::string("old")) {
        screen->charTyped(c, keys);
    }
    EXPECT_TRUE(press(vk::Tab));
    screen->charTyped('x', keys);
    form.onButtonClicked(&form.confirmButton);
    EXPECT_EQ(form.messageText.getText(), "Failure: passwords do not match");
    EXPECT_FALSE(form.finished);
    form.onButtonClicked(&form.cancelButton);
    frame();
    ASSERT_TRUE(screen->subScreens.empty());

    // Opened again it is empty; Enter in the first box confirms two equal
    // (empty) new passwords.
    screen->onButtonClicked(&screen->changePasswordButton);
    for (const PasswordEntryBoxGfx& box : form.passwordBoxes) {
        EXPECT_EQ(box.getEnteredText(), "");
    }
    EXPECT_EQ(form.messageText.getText(), "");
    for (const char c : std::string("old")) {
        screen->charTyped(c, keys);
    }
    EXPECT_TRUE(press(vk::Return));
    EXPECT_TRUE(form.finished);
    EXPECT_EQ(ask("wait AesChangePasswordMsg 1 5"), (Words{"ok", "1"}));
    EXPECT_EQ(ask("values AesChangePasswordMsg currentPassword"), (Words{"ok", "\"old\""}));
    EXPECT_EQ(ask("values AesChangePasswordMsg newPassword"), (Words{"ok", "\"\""}));
}
