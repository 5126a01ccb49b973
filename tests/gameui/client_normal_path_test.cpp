// The normal path of a player through the real client (the normal start)
// under X, end to end: the start and the load, the login as ann, her card
// on the selection, Start into the world, a chat line, a purchase from the
// kit's shopkeeper, a quest accepted from her town's quest giver, Recall
// bound to ALT+3 from the spell book, and the way out through the system
// dialog's Logout, the server's countdown and its forced logout, back to
// the front screens, until the window closes. The stand-in login server
// sees each step's message (after the start it stands in for the game
// server too); keys and the mouse go through xdotool. A picture of each
// step is left in the working directory.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/client_pictures.h"

namespace {

// The countdown the stand-in server announces, in seconds: long enough for
// a picture of it, short enough for the whole path to stay brief.
constexpr int kCountdownSeconds = 3;

// A point of the window given as fractions of a dialog placed at (x0, y0)
// to (x1, y1) of the window, y counted upward: the interface lays its
// dialogs out that way.
struct DialogPlace {
    double x0, y0, x1, y1;
    [[nodiscard]] double x(double fx) const { return x0 + fx * (x1 - x0); }
    [[nodiscard]] double y(double fyUp) const { return y0 + fyUp * (y1 - y0); }
};

// Where the interface places the spell book, the system dialog and the
// help.
constexpr DialogPlace kSpellBook{0.54, 0.15, 0.89, 0.905};
constexpr DialogPlace kSystemDialog{0.6, 0.2, 0.95, 0.9};
constexpr DialogPlace kHelpDialog{0.0484, 0.15, 0.4672, 0.938};
constexpr DialogPlace kShopDialog{0.325, 0.15, 0.675, 0.905};
constexpr DialogPlace kMapDialog{0.2, 0.15, 0.8, 0.85};

// In the shop: the first row of its list (x 0.1282 to 0.9041, y 0.7817 to
// 0.83) and, on the amount panel a row opens, Buy (x 0.58 to 0.73, y 0.05
// to 0.1).
constexpr double kShopRowX = (0.1282 + 0.9041) / 2.0;
constexpr double kShopRowY = 0.83 - (0.83 - 0.25) / 24.0;
constexpr double kBuyX = (0.58 + 0.73) / 2.0;
constexpr double kBuyY = 0.075;
// The quest dialog shares the shop's place. Its list (x 0.1 to 0.9, y 0.1
// to 0.9) shows ten rows; the third lies from y 0.66 to 0.74. Accept: x
// 0.77 to 0.91, y 0.05 to 0.12.
constexpr DialogPlace kQuestDialog = kShopDialog;
constexpr double kQuestRowX = 0.45;
constexpr double kThirdQuestRowY = 0.70;
constexpr double kAcceptX = 0.84;
constexpr double kAcceptY = 0.085;

// In the spell book: tab II (the second of ten tabs from x 0.0782, each
// 0.08245 wide, y 0.1829 to 0.2222) and the first row (x 0.1282 to 0.9041,
// y 0.8117 to 0.8624), where the circle's first known spell is listed.
constexpr double kTabTwoX = 0.0782 + 1.5 * 0.08245;
constexpr double kTabY = (0.1829 + 0.2222) / 2.0;
constexpr double kFirstRowX = (0.1282 + 0.9041) / 2.0;
constexpr double kFirstRowY = (0.8117 + 0.8624) / 2.0;
// The ALT+3 shortcut of the bar: the third of the upper five (x 0.566 to
// 0.593, y 0.05 to 0.089).
constexpr double kAltThreeX = 0.566 + 0.0135;
constexpr double kAltThreeY = (0.05 + 0.089) / 2.0;
// The system dialog's Logout (x 0.1 to 0.3, y 0.06 to 0.14 of the dialog).
constexpr double kLogoutX = 0.2;
constexpr double kLogoutY = 0.1;

// The first card of the selection (x 0.07 to 0.27, y 0.46 to 0.86).
constexpr double kFirstCardX = 0.17;
constexpr double kFirstCardY = 0.66;

// Whether a dialog placed at `place` covers what `before` showed there.
bool showsDialogOver(const WindowPicture& p, const WindowPicture& before,
                     const DialogPlace& place) {
    return changedShare(p, before, place.x0, place.y0, place.x1, place.y1) > 0.5;
}

// A window pixel as fractions, y counted upward.
struct WindowPoint {
    double x, y;
};

// Ann's figure in the middle of the view (x 0.44 to 0.56, y 0.55 to 0.8),
// where her chat line's fading and her turns change the picture too.
bool nearAnn(const WindowPicture& p, int x, int y) {
    return x >= windowX(p, 0.44) && x < windowX(p, 0.56) && y >= windowY(p, 0.8) &&
           y < windowY(p, 0.55);
}

// Where something new stands in `after`: the middle of the densest patch
// of pixels that differ clearly from the first of `before` in the middle
// of the view (x 0.2 to 0.8, y 0.3 up: the system messages of the lower
// left and their changes stay out), leaving out those that differ between
// the pictures of `before` already, views of the same scene taken apart,
// since the world's idle motion changes them anyway. Nothing when no
// patch holds enough of them.
std::optional<WindowPoint> newThingIn(const std::vector<WindowPicture>& before,
                                      const WindowPicture& after) {
    const auto differ = [](const uint8_t* p, const uint8_t* q) {
        return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    };
    for (const WindowPicture& b : before) {
        if (b.width != after.width || b.height != after.height) {
            return std::nullopt;
        }
    }
    if (before.empty()) {
        return std::nullopt;
    }
    // Patches of 16 pixels square.
    constexpr int kPatch = 16;
    const int columns = static_cast<int>(after.width) / kPatch + 1;
    const int rows = static_cast<int>(after.height) / kPatch + 1;
    std::vector<int> counts(static_cast<size_t>(columns * rows), 0);
    std::vector<double> sumX(counts.size(), 0.0);
    std::vector<double> sumY(counts.size(), 0.0);
    for (int y = 0; y < windowY(after, 0.3); ++y) {
        for (int x = windowX(after, 0.2); x < windowX(after, 0.8); ++x) {
            const auto ux = static_cast<uint32_t>(x);
            const auto uy = static_cast<uint32_t>(y);
            if (nearAnn(after, x, y)) {
                continue;
            }
            const uint8_t* first = before.front().at(ux, uy);
            bool still = differ(first, after.at(ux, uy));
            for (size_t k = 1; still && k < before.size(); ++k) {
                still = !differ(first, before[k].at(ux, uy));
            }
            if (still) {
                const auto cell = static_cast<size_t>((y / kPatch) * columns + x / kPatch);
                ++counts[cell];
                sumX[cell] += x;
                sumY[cell] += y;
            }
        }
    }
    const auto best =
        static_cast<size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    // A figure a few tiles off fills a good part of a patch.
    if (counts[best] < 40) {
        return std::nullopt;
    }
    return WindowPoint{sumX[best] / counts[best] / after.width,
                       1.0 - sumY[best] / counts[best] / after.height};
}

// The quest dialog over the view `before` showed, the view itself
// unmoved: left of the dialog the world looks as it did.
bool showsQuestsOver(const WindowPicture& p, const WindowPicture& before) {
    return showsDialogOver(p, before, kQuestDialog) &&
           changedShare(p, before, 0.0, 0.15, 0.3, 0.9) < 0.2;
}

// Any drawn frame: a window shows black before its first.
bool showsAFrame(const WindowPicture& p) {
    for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (p.rgb[i] > 20) {
            return true;
        }
    }
    return false;
}

// The front screens: the initial screen, the login form or the selection.
bool showsAFrontScreen(const WindowPicture& p) {
    return showsTheLoadedScreen(p) || showsLoginForm(p) || showsSelection(p);
}

class ClientNormalPath : public StandInServersTest {
protected:
    // The window once `shown` sees what it looks for, saved as the step's
    // picture; nothing when the time ran out.
    std::optional<WindowPicture> step(unsigned long window, const std::string& name,
                                      const std::function<bool(const WindowPicture&)>& shown,
                                      double seconds) {
        auto picture = captureWindowWhen(window, shown, seconds);
        if (!picture || !shown(*picture)) {
            return std::nullopt;
        }
        EXPECT_TRUE(writePicture("normal_path_" + name + ".png", *picture));
        return picture;
    }

    // A picture of the window once two taken half a second apart agree
    // (under 2% of it changed), or the last after 20 s. On a slow machine
    // the cursor's model, which spins over a creature, and the creature's
    // label follow the pointer some frames late: a picture that later ones
    // are compared with must not hold them.
    std::optional<WindowPicture> settledPicture(unsigned long window) {
        auto last = captureWindow(window);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (last && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            auto next = captureWindow(window);
            if (!next || changedShare(*next, *last, 0.0, 0.0, 1.0, 1.0) < 0.02) {
                return next;
            }
            last = std::move(next);
        }
        return last;
    }

    // Waits until the dialog at `place` is gone: its place shows again what
    // `without`, taken before it opened, showed there. A slow client draws
    // the frames after a close late, and the cursor's model passing over
    // the dialog changes it too, so "no longer the dialog's picture" is no
    // proof; the next step's pictures must not hold the dialog.
    bool waitUntilClosed(unsigned long window, const WindowPicture& without,
                         const DialogPlace& place) {
        const auto gone = [&](const WindowPicture& p) {
            return !showsDialogOver(p, without, place);
        };
        const auto picture = captureWindowWhen(window, gone, kFirstFrameSeconds);
        return picture && gone(*picture);
    }

    // Asks the stand-in server for one line and expects "ok".
    void tell(const std::string& command) {
        EXPECT_EQ(loginServer.askLine(command), "ok") << command;
    }

    // Has the stand-in game server add a creature of the record kit (its
    // file in content/records) and finds where it stands in the window.
    WindowPoint addAndFind(const ClientProcess& client, unsigned long window,
                           const std::string& record) {
        std::vector<WindowPicture> before;
        for (int i = 0; i < 4; ++i) {
            const auto picture = captureWindow(window);
            EXPECT_TRUE(picture);
            if (!picture) {
                return {};
            }
            before.push_back(*picture);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const std::string added =
            loginServer.askLine("add from=1 " + std::string(EQ_CONTENT_DIR) + "records/" + record);
        EXPECT_EQ(added.rfind("ok ", 0), 0u) << added;
        // Its figure's frames, once its model is made.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // The same patch in two pictures half a second apart: a passing
        // motion of the world is no new creature.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            const auto first = captureWindow(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const auto second = captureWindow(window);
            if (!first || !second) {
                break;
            }
            const auto a = newThingIn(before, *first);
            const auto b = newThingIn(before, *second);
            if (a && b && std::abs(a->x - b->x) < 0.02 && std::abs(a->y - b->y) < 0.03) {
                return *b;
            }
        }
        ADD_FAILURE() << record << " not seen" << client.err();
        return {};
    }

    // The stand-in game server's answer to a send ("ok ID").
    void sendFromTheGameServer(const std::string& message) {
        const std::string answer = loginServer.askLine("send from=1 " + message);
        EXPECT_EQ(answer.rfind("ok ", 0), 0u) << message << ": " << answer;
    }
};

TEST_F(ClientNormalPath, logsInPlaysAndLeavesThroughTheServersCountdown) {
    tell("response ann");
    tell("start handover");

    // Start and load to the buttons, after the version check.
    ClientProcess client(layout, "normal_path", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    const auto loading = step(window, "loading", showsAFrame, kStartSeconds);
    ASSERT_TRUE(loading) << client.err();
    EXPECT_FALSE(showsTheLoadedScreen(*loading));
    const auto loaded =
        captureWindowServing(loginServer, window, showsTheLoadedScreen, kLoadSeconds);
    ASSERT_TRUE(loaded && showsTheLoadedScreen(*loaded)) << client.err();
    EXPECT_NE(web->request().find("GET "), std::string::npos) << web->request();

    // Log in as ann.
    const auto form = clickUntil(window, *loaded, 0.75, 0.64, showsLoginForm);
    ASSERT_TRUE(form && showsLoginForm(*form)) << client.err();
    ASSERT_TRUE(typeLogin(window, *form, "ann", "open sesame"));
    ASSERT_TRUE(step(window, "login", showsLoginForm, kFirstFrameSeconds));
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_EQ(waitForMessages(loginServer, "AesLoginInfoMsg", 1, 60, "session"), "ok 1")
        << client.err();
    EXPECT_EQ(loginServer.askLine("last AesLoginInfoMsg from=session"),
              "ok AesLoginInfoMsg userName=\"ann\" password=\"open sesame\"");

    // Her card on the selection, then Start.
    const auto selection = captureWindowWhen(window, showsSelection, kFirstFrameSeconds);
    ASSERT_TRUE(selection && showsSelection(*selection)) << client.err();
    ASSERT_TRUE(
        clickInWindow(window, windowX(*selection, kFirstCardX), windowY(*selection, kFirstCardY)));
    ASSERT_TRUE(movePointerAside(window, *selection));
    ASSERT_TRUE(step(window, "selection", showsSelection, kFirstFrameSeconds));
    ASSERT_EQ(startFromTheSelection(loginServer, window, *selection), "ok 1") << client.err();
    EXPECT_EQ(loginServer.askLine("last AesStartMsg from=session"), "ok AesStartMsg name=\"Ann\"");

    // The world: the hand-over taken, the game server's init acknowledged.
    ASSERT_EQ(waitForMessages(loginServer, "AesReadyForInitMsg", 1, 60, "1"), "ok 1")
        << client.err();
    ASSERT_EQ(waitForMessages(loginServer, "AckIdMsg", 1, 60, "1"), "ok 1") << client.err();
    ASSERT_TRUE(movePointerAside(window, *selection));
    // A few frames of the world before the first key.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The help the interface opens at entry goes with F1, so the world and
    // the system messages beneath it show.
    const auto withHelp = captureWindow(window);
    ASSERT_TRUE(withHelp && !showsAFrontScreen(*withHelp)) << client.err();
    ASSERT_TRUE(pressKey("F1"));
    const auto world = step(
        window, "world",
        [&](const WindowPicture& p) {
            return !showsAFrontScreen(p) && showsDialogOver(p, *withHelp, kHelpDialog);
        },
        kFirstFrameSeconds);
    ASSERT_TRUE(world) << client.err();

    // A client that hears nothing from its server for 30 s counts the
    // connection dead and leaves: the stand-in game server pings it every
    // few seconds, however slowly the steps below run.
    tell("pings 5");
    // A chat line reaches the game server.
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_TRUE(typeText("hello"));
    ASSERT_TRUE(pressKey("Return"));
    ASSERT_EQ(waitForMessages(loginServer, "AesChatRequestMsg", 1, 60, "1"), "ok 1")
        << client.err();
    const std::string chat = loginServer.askLine("last AesChatRequestMsg from=1");
    EXPECT_NE(chat.find("text=\"hello\""), std::string::npos) << chat;

    // The kit's shopkeeper comes to stand two tiles from Ann; a click on
    // him opens the shop and asks for its list, which the stand-in server
    // answers. The first row's item is bought.
    WindowPoint keeper{};
    ASSERT_NO_FATAL_FAILURE(keeper = addAndFind(client, window, "shopkeeper.86.rec"));
    const auto withKeeper = settledPicture(window);
    ASSERT_TRUE(withKeeper);
    const auto shopEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string asked;
    do {
        ASSERT_TRUE(
            clickInWindow(window, windowX(*withKeeper, keeper.x), windowY(*withKeeper, keeper.y)));
        asked = loginServer.askLine("wait AesShopListRequestMsg 1 3 from=1");
    } while (asked.rfind("ok", 0) != 0 && std::chrono::steady_clock::now() < shopEnd);
    ASSERT_EQ(asked, "ok 1") << "clicked at " << keeper.x << " " << keeper.y << client.err();
    const std::string listRequest = loginServer.askLine("last AesShopListRequestMsg from=1");
    EXPECT_NE(listRequest.find("kind1=1"), std::string::npos) << listRequest;
    ASSERT_TRUE(movePointerAside(window, *withKeeper));
    // The list's frames.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto shop = step(
        window, "shop",
        [&](const WindowPicture& p) { return showsDialogOver(p, *withKeeper, kShopDialog); },
        kFirstFrameSeconds);
    ASSERT_TRUE(shop) << client.err();
    ASSERT_TRUE(clickInWindow(window, windowX(*shop, kShopDialog.x(kShopRowX)),
                              windowY(*shop, kShopDialog.y(kShopRowY))));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto buyEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string bought;
    do {
        ASSERT_TRUE(clickInWindow(window, windowX(*shop, kShopDialog.x(kBuyX)),
                                  windowY(*shop, kShopDialog.y(kBuyY))));
        bought = loginServer.askLine("wait AesPurchaseRequestMsg 1 3 from=1");
    } while (bought.rfind("ok", 0) != 0 && std::chrono::steady_clock::now() < buyEnd);
    ASSERT_EQ(bought, "ok 1") << client.err();
    const std::string purchase = loginServer.askLine("last AesPurchaseRequestMsg from=1");
    EXPECT_NE(purchase.find("itemKind=0 itemId=3 count=1"), std::string::npos) << purchase;
    // A right click closes a window.
    ASSERT_TRUE(movePointerAside(window, *shop));
    const std::string rightClick = "xdotool mousemove --window " + std::to_string(window) + " " +
                                   std::to_string(windowX(*shop, kShopDialog.x(0.5))) + " " +
                                   std::to_string(windowY(*shop, kShopDialog.y(0.6))) +
                                   " sleep 0.4 click 3";
    ASSERT_EQ(std::system(rightClick.c_str()), 0);
    ASSERT_TRUE(movePointerAside(window, *shop));
    ASSERT_TRUE(waitUntilClosed(window, *withKeeper, kShopDialog)) << client.err();

    // The quest kit's list, then her town's quest giver two tiles off; a
    // click on him shows the quests she may take: her two under way (101
    // and 104) and the daily hunt (105), which she accepts.
    const std::string listed = loginServer.askLine("quests from=1");
    ASSERT_EQ(listed.rfind("ok ", 0), 0u) << listed;
    WindowPoint giver{};
    ASSERT_NO_FATAL_FAILURE(giver = addAndFind(client, window, "town-quest-giver.86.rec"));
    const auto withGiver = settledPicture(window);
    ASSERT_TRUE(withGiver);
    const auto giverEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::optional<WindowPicture> quests;
    do {
        ASSERT_TRUE(
            clickInWindow(window, windowX(*withGiver, giver.x), windowY(*withGiver, giver.y)));
        ASSERT_TRUE(movePointerAside(window, *withGiver));
        quests = captureWindowWhen(
            window, [&](const WindowPicture& p) { return showsQuestsOver(p, *withGiver); }, 3.0);
    } while (!(quests && showsQuestsOver(*quests, *withGiver)) &&
             std::chrono::steady_clock::now() < giverEnd);
    ASSERT_TRUE(quests && showsQuestsOver(*quests, *withGiver)) << client.err();
    // The cursor's model leaves the dialog in the frames after the pointer
    // went aside.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    quests = step(
        window, "quest", [&](const WindowPicture& p) { return showsQuestsOver(p, *withGiver); },
        kFirstFrameSeconds);
    ASSERT_TRUE(quests) << client.err();
    ASSERT_TRUE(clickInWindow(window, windowX(*quests, kQuestDialog.x(kQuestRowX)),
                              windowY(*quests, kQuestDialog.y(kThirdQuestRowY))));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto acceptEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string accepted;
    do {
        ASSERT_TRUE(clickInWindow(window, windowX(*quests, kQuestDialog.x(kAcceptX)),
                                  windowY(*quests, kQuestDialog.y(kAcceptY))));
        accepted = loginServer.askLine("wait AesQuestRequestMsg 1 3 from=1");
    } while (accepted.rfind("ok", 0) != 0 && std::chrono::steady_clock::now() < acceptEnd);
    ASSERT_EQ(accepted, "ok 1") << client.err();
    const std::string request = loginServer.askLine("last AesQuestRequestMsg from=1");
    EXPECT_NE(request.find("questId=105"), std::string::npos) << request;
    ASSERT_TRUE(movePointerAside(window, *quests));
    const std::string closeQuests = "xdotool mousemove --window " + std::to_string(window) + " " +
                                    std::to_string(windowX(*quests, kQuestDialog.x(0.5))) + " " +
                                    std::to_string(windowY(*quests, kQuestDialog.y(0.5))) +
                                    " sleep 0.4 click 3";
    ASSERT_EQ(std::system(closeQuests.c_str()), 0);
    ASSERT_TRUE(movePointerAside(window, *quests));
    ASSERT_TRUE(waitUntilClosed(window, *withGiver, kQuestDialog)) << client.err();

    // F7 opens the spell book; on tab II Recall, her one spell of the second
    // circle, is dragged onto ALT+3. The binding shows in the ".uicfg" the
    // leaving writes.
    const auto beforeBook = settledPicture(window);
    ASSERT_TRUE(beforeBook);
    ASSERT_TRUE(pressKey("F7"));
    const auto book = captureWindowWhen(
        window, [&](const WindowPicture& p) { return showsDialogOver(p, *beforeBook, kSpellBook); },
        kFirstFrameSeconds);
    ASSERT_TRUE(book && showsDialogOver(*book, *beforeBook, kSpellBook)) << client.err();
    ASSERT_TRUE(clickInWindow(window, windowX(*book, kSpellBook.x(kTabTwoX)),
                              windowY(*book, kSpellBook.y(kTabY))));
    ASSERT_TRUE(movePointerAside(window, *book));
    // The tab's frames before the row is taken.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(step(
        window, "spell_book",
        [&](const WindowPicture& p) { return showsDialogOver(p, *beforeBook, kSpellBook); },
        kFirstFrameSeconds));
    ASSERT_TRUE(dragInWindow(window, windowX(*book, kSpellBook.x(kFirstRowX)),
                             windowY(*book, kSpellBook.y(kFirstRowY)), windowX(*book, kAltThreeX),
                             windowY(*book, kAltThreeY)));
    ASSERT_TRUE(movePointerAside(window, *book));
    ASSERT_TRUE(pressKey("F7"));
    ASSERT_TRUE(waitUntilClosed(window, *beforeBook, kSpellBook)) << client.err();

    // CTRL+M opens the picture of the area (Ann carries a map); a double
    // click on it walks her towards that point, and the game server sees
    // her first step.
    const auto beforeMap = settledPicture(window);
    ASSERT_TRUE(beforeMap);
    ASSERT_TRUE(pressKey("ctrl+m"));
    const auto map = step(
        window, "map",
        [&](const WindowPicture& p) { return showsDialogOver(p, *beforeMap, kMapDialog); },
        kFirstFrameSeconds);
    ASSERT_TRUE(map) << client.err();
    const std::string doubleClick = "xdotool mousemove --window " + std::to_string(window) + " " +
                                    std::to_string(windowX(*map, kMapDialog.x(0.62))) + " " +
                                    std::to_string(windowY(*map, kMapDialog.y(0.45))) +
                                    " sleep 0.4 click --repeat 2 --delay 80 1";
    ASSERT_EQ(std::system(doubleClick.c_str()), 0);
    EXPECT_EQ(loginServer.askLine("wait AesWalkMsg 1 5 from=1"), "ok 1") << client.err();
    ASSERT_TRUE(movePointerAside(window, *map));
    ASSERT_TRUE(pressKey("ctrl+m"));
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // F12 and Logout: the request reaches the game server, which announces
    // the countdown and then ends the session with a forced logout.
    const auto beforeSystem = settledPicture(window);
    ASSERT_TRUE(beforeSystem);
    ASSERT_TRUE(pressKey("F12"));
    const auto system = captureWindowWhen(
        window,
        [&](const WindowPicture& p) { return showsDialogOver(p, *beforeSystem, kSystemDialog); },
        kFirstFrameSeconds);
    ASSERT_TRUE(system && showsDialogOver(*system, *beforeSystem, kSystemDialog)) << client.err();
    const auto logoutEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string requested;
    do {
        ASSERT_TRUE(clickInWindow(window, windowX(*system, kSystemDialog.x(kLogoutX)),
                                  windowY(*system, kSystemDialog.y(kLogoutY))));
        requested = loginServer.askLine("wait AesLogoutRequestMsg 1 3 from=1");
    } while (requested.rfind("ok", 0) != 0 && std::chrono::steady_clock::now() < logoutEnd);
    ASSERT_EQ(requested, "ok 1") << client.err();
    ASSERT_TRUE(movePointerAside(window, *system));
    ASSERT_TRUE(pressKey("F12"));

    const auto beforeCountdown = captureWindow(window);
    ASSERT_TRUE(beforeCountdown);
    sendFromTheGameServer("AesLogoutNoticeMsg seconds=" + std::to_string(kCountdownSeconds));
    // The countdown's first line in the system message area, lower left.
    const auto countdown = step(
        window, "countdown",
        [&](const WindowPicture& p) {
            return !showsAFrontScreen(p) &&
                   changedShare(p, *beforeCountdown, 0.005, 0.14, 0.4, 0.6) > 0.002;
        },
        kFirstFrameSeconds);
    EXPECT_TRUE(countdown) << client.err();
    std::this_thread::sleep_for(std::chrono::seconds(kCountdownSeconds));
    tell("pings off");
    sendFromTheGameServer("AesForceLogoutMsg");

    // Back on the front screens, the interface's files written.
    ASSERT_TRUE(step(window, "after_leaving", showsAFrontScreen, kFirstFrameSeconds))
        << client.err();
    const std::string uiConfig = fileBytes(layout.appData() + ".Ann.uicfg");
    ASSERT_EQ(uiConfig.size(), 32u);
    // ALT+3 is the third of the ten ALT spells after the first 12 bytes:
    // Recall, spell 13, where a new interface has spell 18.
    EXPECT_EQ(uiConfig.substr(16, 2), std::string({13, 0}));
    // A place and an order for each of the bag's 50 slots.
    EXPECT_EQ(fileBytes(layout.appData() + ".Ann.bagcfg").size(), 50u * 9u);
    // The forced logout ended the session: the client asked for no second
    // logout on leaving.
    EXPECT_EQ(distinctIds(loginServer, "AesLogoutRequestMsg").size(), 1u);

    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();
}

}  // namespace
