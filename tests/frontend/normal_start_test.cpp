#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/client_pictures.h"
#include "frontend/client_process.h"
#include "frontend/frontend_test_support.h"
#include "support/peer/python_peer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Longest a single peer command may wait; the peer's own answer limit is 30 s.
constexpr int kPeerWaitMs = 10000;

// The two reports a normal start sends, as the peer's decoder writes them.
constexpr const char* kStartReport =
    "InitLoadMsg versionMajor=2 versionMinor=6 versionPatch=7 text=\"\" loaded=0 steamId=0";
constexpr const char* kLoadedReport =
    "InitLoadMsg versionMajor=2 versionMinor=6 versionPatch=7 text=\"\" loaded=1 steamId=0";

bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        line += (line.empty() ? "" : " ") + word;
    }
    return line;
}

// The digest the client printed at its finish; empty while none is there.
std::string printedDigest(const ClientProcess& client) {
    std::smatch match;
    const std::string out = client.out();
    if (std::regex_search(out, match, std::regex("(^|\n)content digest: ([0-9a-f]{64})\n"))) {
        return match[2];
    }
    return "";
}

// The share of the columns from fx0 to fx1 where the status label (y 0.2 to
// 0.25) darkens what lies behind it. The background is drawn in flat layers:
// a pixel of the label's inside that shows no bar has the colour of the
// background just above or just below the label.
double barShare(const WindowPicture& p, double fx0, double fx1) {
    size_t covered = 0;
    size_t columns = 0;
    for (double fx = fx0; fx < fx1; fx += 1.0 / p.width, ++columns) {
        const uint8_t* inside = pixelAt(p, fx, 0.21);
        const uint8_t* below = pixelAt(p, fx, 0.19);
        const uint8_t* above = pixelAt(p, fx, 0.26);
        covered +=
            std::equal(inside, inside + 3, below) || std::equal(inside, inside + 3, above) ? 0 : 1;
    }
    return columns == 0 ? 0.0 : static_cast<double>(covered) / static_cast<double>(columns);
}

// The progress bar, the status label's image shown over the loaded share of
// its width (x 0.2 to 0.8): filled past a quarter and short of the last
// sixth. The status text in the middle is left out.
bool showsPartlyFilledBar(const WindowPicture& p) {
    return barShare(p, 0.21, 0.35) > 0.9 && barShare(p, 0.7, 0.79) < 0.1;
}

// Clicks Exit until the client ends; its exit code, nothing when it did not.
std::optional<int> exitThroughTheButton(ClientProcess& client, unsigned long window,
                                        const WindowPicture& picture) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        if (!clickInWindow(window, windowX(picture, 0.75), windowY(picture, 0.44))) {
            return std::nullopt;
        }
        if (auto code = client.waitForExit(3.0)) {
            return code;
        }
    }
    return std::nullopt;
}

// A normal start in a private layout: the web server stub answers the
// version check with the client's own version, and the Python peer stands
// in for the login server the reports go to.
class NormalStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        }
        ASSERT_TRUE(peer.started());
        // A window of the smallest size: the load draws every one of its
        // frames, and sanitizer builds draw them slowly.
        layout.writeConfig("LOGIN_SERVER_INIT_PORT=" + std::to_string(peer.port()) + "\n" +
                           kSmallWindowConfig);
    }

    // A stub for one start: it answers one version request.
    void serveTheVersion() {
        web.reset();
        web.emplace(HttpStub::Mode::Reply, HttpStub::versionReply("2.6.7\n"));
        ASSERT_TRUE(web->listening());
    }

    // The next message the peer receives, as the peer's own decoder writes
    // it; "timeout" when none comes within the time. Asking every few
    // seconds also keeps the peer, which ends after two idle minutes, alive.
    std::string nextReport(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            const auto waitMs = std::clamp<int64_t>(left.count(), 1, kPeerWaitMs);
            const std::vector<std::string> got = peer.ask("recvmsg " + std::to_string(waitMs));
            if (got.empty()) {
                return "no answer";
            }
            if (got[0] == "timeout" && Clock::now() < end) {
                continue;
            }
            if (got[0] != "ok" || got.size() < 2) {
                return joined(got);
            }
            const std::string decoded = peer.askLine("unpack " + got[1]);
            return decoded.rfind("ok ", 0) == 0 ? decoded.substr(3) : decoded;
        }
    }

    std::string contentDir() const { return layout.file("content"); }

    PythonPeer peer;
    ClientLayout layout;
    std::optional<HttpStub> web;
};

}  // namespace

TEST_F(NormalStart, reportsTheStartThenTheLoadedContentAndDrawsEachStep) {
    serveTheVersion();
    ClientProcess client(layout, "client", ClientProgram::NormalStart);
    EXPECT_EQ(nextReport(kStartSeconds), kStartReport) << client.err();
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();

    const auto loading = captureWindowWhen(window, showsPartlyFilledBar, kLoadSeconds);
    ASSERT_TRUE(loading.has_value());
    EXPECT_TRUE(writePicture("normal_start_loading.png", *loading));
    EXPECT_TRUE(showsPartlyFilledBar(*loading));
    EXPECT_FALSE(showsLoginButton(*loading));

    EXPECT_EQ(nextReport(kLoadSeconds), kLoadedReport) << client.err();

    const auto loaded = captureWindowWhen(window, showsTheLoadedScreen, kFirstFrameSeconds);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(writePicture("normal_start_loaded.png", *loaded));
    EXPECT_TRUE(showsTheLoadedScreen(*loaded));
    // However many frames pass, nothing more is reported.
    EXPECT_EQ(nextReport(3.0), "timeout");

    const auto login = clickUntil(window, *loaded, 0.75, 0.64, showsLoginForm);
    ASSERT_TRUE(login.has_value());
    EXPECT_TRUE(writePicture("normal_start_login.png", *login));
    EXPECT_TRUE(showsLoginForm(*login));
}

TEST_F(NormalStart, printsTheDigestOfItsContentAndTheSameFromItsCaches) {
    const std::string expected = scriptContentDigest(contentDir());
    ASSERT_EQ(expected.size(), 64u) << expected;
    {
        serveTheVersion();
        ClientProcess first(layout, "first", ClientProgram::NormalStart);
        const unsigned long window = windowAside(first);
        ASSERT_NE(window, 0u) << first.err();
        ASSERT_TRUE(first.waitForOutput("content digest: ", kLoadSeconds)) << first.err();
        EXPECT_EQ(printedDigest(first), expected) << first.out();
        const auto loaded = captureWindowWhen(window, showsTheLoadedScreen, kFirstFrameSeconds);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(exitThroughTheButton(first, window, *loaded), 0) << first.err();
    }
    ASSERT_TRUE(fs::exists(layout.appData() + ".pack9.zla"));
    ASSERT_TRUE(fs::exists(layout.appData() + ".pack3.zla"));

    serveTheVersion();
    ClientProcess second(layout, "second", ClientProgram::NormalStart);
    const unsigned long window = windowAside(second);
    ASSERT_NE(window, 0u) << second.err();
    ASSERT_TRUE(second.waitForOutput("content digest: ", kLoadSeconds)) << second.err();
    EXPECT_EQ(printedDigest(second), expected) << second.out();

    const auto loaded = captureWindowWhen(window, showsTheLoadedScreen, kFirstFrameSeconds);
    ASSERT_TRUE(loaded.has_value());
    const auto account = clickUntil(window, *loaded, 0.75, 0.54, showsAccountForm);
    ASSERT_TRUE(account.has_value());
    EXPECT_TRUE(writePicture("normal_start_account.png", *account));
    EXPECT_TRUE(showsAccountForm(*account));
}

namespace {

// The account server's key pack, gone or holding a record that is no key.
struct AccountKeyCase {
    const char* name;
    // Written in the pack's place; false leaves the pack out.
    bool notAKey;
};

// A raw type-10 record (u64 type, u64 payload length, payload) whose DER
// is eight bytes of text instead of a public key.
std::string notAKeyRecord() {
    const char header[] = {0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 8};
    return std::string(header, sizeof header) + "not akey";
}

const AccountKeyCase kAccountKeyCases[] = {
    {"missing", false},
    {"notAKey", true},
};

class NormalStartAccountKey : public NormalStart,
                              public ::testing::WithParamInterface<AccountKeyCase> {};

}  // namespace

TEST_P(NormalStartAccountKey, endsWithTheAccountKeyCodeWithoutWaitingForATerminal) {
    const std::string pack = contentDir() + "/pack6.zla";
    fs::remove(pack);
    if (GetParam().notAKey) {
        std::ofstream(pack, std::ios::binary) << notAKeyRecord();
    }
    serveTheVersion();
    ClientProcess client(layout, "client", ClientProgram::NormalStart);
    // The system keeps the low 8 bits of an exit code: 565 is seen as 53.
    EXPECT_EQ(client.waitForExit(kLoadSeconds), 565 & 0xFF) << client.err();
    EXPECT_TRUE(hasLine(client.err(), "error opening ../content/pack6.zla")) << client.err();
    EXPECT_EQ(printedDigest(client), "");
}

INSTANTIATE_TEST_SUITE_P(Frontend, NormalStartAccountKey, ::testing::ValuesIn(kAccountKeyCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NormalStart, withoutTheLoginKeyShowsTheFailureAndEndsWithExit) {
    fs::remove(contentDir() + "/pack4.zla");
    serveTheVersion();
    ClientProcess client(layout, "client", ClientProgram::NormalStart);
    const std::string failure = "error loading ../content/pack4.zla";

    // The loaded report goes out on the frame the last map is ready; the
    // key pack is read on the next one, whose failure report carries the
    // text the status shows after "Loading failed: ".
    EXPECT_EQ(nextReport(kStartSeconds), kStartReport) << client.err();
    EXPECT_EQ(nextReport(kLoadSeconds), kLoadedReport) << client.err();
    EXPECT_EQ(nextReport(kStartSeconds),
              "InitLoadMsg versionMajor=2 versionMinor=6 versionPatch=7 text=\"" + failure +
                  "\" loaded=0 steamId=0")
        << client.err();
    EXPECT_TRUE(hasLine(client.err(), failure)) << client.err();

    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u);
    const auto failed = captureWindowWhen(window, showsExitButton, kFirstFrameSeconds);
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(writePicture("normal_start_no_login_key.png", *failed));
    EXPECT_FALSE(showsLoginButton(*failed));
    EXPECT_FALSE(showsCreateAccountButton(*failed));
    EXPECT_EQ(printedDigest(client), "");
    EXPECT_EQ(exitThroughTheButton(client, window, *failed), 0) << client.err();
}

namespace {

// The whole way into the world with the normal start: login_server.py
// stands in for the login server and, after the start, for the game server.
class RealClientLogin : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        }
        ASSERT_TRUE(server.started());
        layout.writeConfig("LOGIN_SERVER_IP=127.0.0.1\nLOGIN_SERVER_INIT_PORT=" +
                           std::to_string(server.ports()[0]) + "\n" + kSmallWindowConfig);
        web.emplace(HttpStub::Mode::Reply, HttpStub::versionReply("2.6.7\n"));
        ASSERT_TRUE(web->listening());
    }

    // Logs in as ann and starts her from the selection; returns once the
    // client has acknowledged the game server's world entry, with the
    // pointer moved aside. Fails the test when a step does not come.
    void enterTheWorld(const ClientProcess& client, unsigned long window,
                       std::optional<WindowPicture>& selection) {
        ASSERT_EQ(server.askLine("response ann"), "ok");
        ASSERT_EQ(server.askLine("start handover"), "ok");
        ASSERT_NO_FATAL_FAILURE(enterTheWorldAs(server, client, window, "ann", selection));
    }

    PythonPeer server{"login_server.py",
                      {std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8", EQ_CONTENT_DIR}};
    ClientLayout layout;
    std::optional<HttpStub> web;
};

}  // namespace

TEST_F(RealClientLogin, logsInChoosesACharacterAndEntersTheWorld) {
    ASSERT_EQ(server.askLine("response ann bram cora dain"), "ok");
    ASSERT_EQ(server.askLine("start handover"), "ok");
    ClientProcess client(layout, "login", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    const auto loaded = captureWindowServing(server, window, showsTheLoadedScreen, kLoadSeconds);
    ASSERT_TRUE(loaded && showsTheLoadedScreen(*loaded))
        << client.err() << "the server answers: " << server.askLine("ports");

    const auto form = clickUntil(window, *loaded, 0.75, 0.64, showsLoginForm);
    ASSERT_TRUE(form && showsLoginForm(*form)) << client.err();
    // The account name box has the focus on entry; Tab leads to the password.
    ASSERT_TRUE(typeLogin(window, *form, "ann", "open sesame"));
    const auto typed = captureWindowWhen(window, showsLoginForm, 5.0);
    ASSERT_TRUE(typed.has_value());
    EXPECT_TRUE(writePicture("login_form.png", *typed));
    ASSERT_TRUE(pressKey("Return"));

    EXPECT_EQ(waitForMessages(server, "AesLoginInfoMsg", 1, 60, "session"), "ok 1") << client.err();
    EXPECT_EQ(server.askLine("last AesLoginInfoMsg from=session"),
              "ok AesLoginInfoMsg userName=\"ann\" password=\"open sesame\"");
    const std::string init = server.askLine("last RsaLoginInitMsg from=init");
    EXPECT_NE(init.find("versionMajor=2 versionMinor=6 versionPatch=7"), std::string::npos)
        << init;
    EXPECT_NE(init.find(scriptContentDigest(EQ_CONTENT_DIR)), std::string::npos) << init;
    EXPECT_EQ(server.askLine("count AesReadyForInitMsg from=session"), "ok 1");

    const auto selection = captureWindowWhen(window, showsSelection, kFirstFrameSeconds);
    ASSERT_TRUE(selection && showsSelection(*selection)) << client.err();
    EXPECT_TRUE(writePicture("selection.png", *selection));

    // Start, with slot 0 (ann) selected on entry.
    ASSERT_EQ(startFromTheSelection(server, window, *selection), "ok 1") << client.err();
    EXPECT_EQ(server.askLine("last AesStartMsg from=session"), "ok AesStartMsg name=\"Ann\"");
    EXPECT_EQ(waitForMessages(server, "AesReadyForInitMsg", 1, 60, "1"), "ok 1") << client.err();
    EXPECT_EQ(waitForMessages(server, "AckIdMsg", 1, 60, "1"), "ok 1") << client.err();
    ASSERT_TRUE(movePointerAside(window, *selection));
    // A few frames of the world.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto world = captureWindow(window);
    ASSERT_TRUE(world.has_value());
    EXPECT_TRUE(writePicture("game_screen.png", *world));

    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();
}

namespace {

// A record file of the kit, as the game server's scripts name it.
std::string kitRecord(const std::string& file) {
    return std::string(EQ_CONTENT_DIR) + "records/" + file;
}

// Lets the client's frames of that many seconds pass, so what it took is
// applied and drawn before a picture is taken.
void letFramesPass(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The kit's alchemist is drawn in a strong red-orange; red that is new
// between two pictures of the world around Ann's start is the alchemist
// (the player's idle moves add a few pixels at most).
bool isAlchemistRed(const uint8_t* c) {
    return c[0] > 150 && c[0] - c[1] > 60 && c[0] - c[2] > 60;
}

// Where a picture shows red that the one before it did not: how many
// pixels, and their mean x as a fraction of the width.
struct NewRed {
    size_t pixels = 0;
    double meanX = 0.0;
};

NewRed newRedSince(const WindowPicture& before, const WindowPicture& after) {
    NewRed red;
    if (before.width != after.width || before.height != after.height) {
        return red;
    }
    double sumX = 0.0;
    for (uint32_t y = 0; y < after.height; ++y) {
        for (uint32_t x = 0; x < after.width; ++x) {
            if (isAlchemistRed(after.at(x, y)) && !isAlchemistRed(before.at(x, y))) {
                ++red.pixels;
                sumX += x;
            }
        }
    }
    if (red.pixels != 0) {
        red.meanX = sumX / static_cast<double>(red.pixels) / after.width;
    }
    return red;
}

// Every request of a class on game server 1 by its first copy (a resend
// repeats the id): its client time.
std::vector<double> firstTimes(PythonPeer& server, const std::string& cls) {
    const std::vector<std::string> ids = server.ask("ids " + cls + " from=1");
    const std::vector<std::string> times = server.ask("values " + cls + " clientTime from=1");
    std::vector<double> out;
    std::vector<std::string> seen;
    for (size_t i = 1; i < ids.size() && i < times.size(); ++i) {
        if (std::find(seen.begin(), seen.end(), ids[i]) == seen.end()) {
            seen.push_back(ids[i]);
            out.push_back(std::stod(times[i]));
        }
    }
    return out;
}

// The index of the last side-channel line holding text (the first when
// asked), or -1.
long lineWith(const PythonPeer& server, const std::string& text, bool first) {
    const std::vector<std::string> lines = server.datagramLines();
    long found = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) {
            found = static_cast<long>(i);
            if (first) {
                break;
            }
        }
    }
    return found;
}

}  // namespace

// In the world on the stand-in game server (map 28, Ann at her start tile
// (42, 57); on the screen east is to the right and south down): two
// creatures of the kit come into view two tiles south, the alchemist walks
// three tiles east and leaves; a creature the client never saw walking
// brings one question about it; the left button held on open ground up and
// right of the player walks her at the walking pace and stops her once.
TEST_F(RealClientLogin, seesCreaturesComeMoveAndGoAndWalksWhileTheButtonIsHeld) {
    ClientProcess client(layout, "world", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    std::optional<WindowPicture> selection;
    ASSERT_NO_FATAL_FAILURE(enterTheWorld(client, window, selection));
    ASSERT_EQ(server.askLine("echo on"), "ok");
    letFramesPass(3.0);
    const auto empty = captureWindow(window);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(writePicture("world_empty.png", *empty));

    // The trader at (41, 59) and the alchemist (id 2005) at (43, 59).
    for (const char* file : {"trader.86.rec", "alchemist.86.rec"}) {
        ASSERT_EQ(server.askLine(std::string("add ") + kitRecord(file)).rfind("ok ", 0), 0u);
    }
    letFramesPass(2.0);
    const auto added = captureWindow(window);
    ASSERT_TRUE(added.has_value());
    EXPECT_TRUE(writePicture("world_creatures_added.png", *added));
    // The alchemist stands a tile right of the player's column.
    const NewRed there = newRedSince(*empty, *added);
    EXPECT_GT(there.pixels, 300u);
    EXPECT_GT(there.meanX, 0.5);

    for (const char* x : {"44.5", "45.5", "46.5"}) {
        ASSERT_EQ(server.askLine(std::string("walk id=2005 ") + x + " 59.5").rfind("ok ", 0), 0u);
        letFramesPass(0.5);
    }
    letFramesPass(1.5);
    const auto walked = captureWindow(window);
    ASSERT_TRUE(walked.has_value());
    EXPECT_TRUE(writePicture("world_creature_walked.png", *walked));
    // Three tiles to the right: about a sixth of the window.
    const NewRed moved = newRedSince(*empty, *walked);
    EXPECT_GT(moved.pixels, 300u);
    EXPECT_GT(moved.meanX, there.meanX + 0.1);

    ASSERT_EQ(server.askLine("remove id=2005").rfind("ok ", 0), 0u);
    letFramesPass(2.0);
    const auto removed = captureWindow(window);
    ASSERT_TRUE(removed.has_value());
    EXPECT_TRUE(writePicture("world_creature_removed.png", *removed));
    EXPECT_LT(newRedSince(*empty, *removed).pixels, there.pixels / 5);
    EXPECT_EQ(server.askLine("count AesWhoIsMsg from=1"), "ok 0")
        << "the client knew every creature so far";

    // Dain was never added: his walk is a question about him, asked once,
    // and the server's answer adds him.
    ASSERT_EQ(server.askLine("walk " + kitRecord("dain.118.rec") + " 43.5 56.5").rfind("ok ", 0),
              0u);
    // A resend repeats the request: counted by distinct ids below.
    EXPECT_EQ(waitForMessages(server, "AesWhoIsMsg", 1, 10, "1").rfind("ok ", 0), 0u)
        << client.err();
    letFramesPass(2.0);
    EXPECT_EQ(distinctIds(server, "AesWhoIsMsg").size(), 1u);
    EXPECT_EQ(server.askLine("last AesWhoIsMsg from=1"),
              "ok AesWhoIsMsg id=" + distinctIds(server, "AesWhoIsMsg").front() +
                  " name=\"Dain\" entityId=4294967295");
    // The removed alchemist is unknown again: its walk is a question too.
    ASSERT_EQ(server.askLine("walk id=2005 46.5 58.5").rfind("ok ", 0), 0u);
    const auto askedAgain = Clock::now() + std::chrono::seconds(10);
    while (distinctIds(server, "AesWhoIsMsg").size() < 2 && Clock::now() < askedAgain) {
        letFramesPass(0.1);
    }
    EXPECT_EQ(distinctIds(server, "AesWhoIsMsg").size(), 2u) << client.err();
    const std::string asked = server.askLine("values AesWhoIsMsg entityId from=1");
    EXPECT_NE(asked.find(" 2005"), std::string::npos) << asked;

    // Held three seconds on open ground; after the release the walk goes
    // on to the last point the button chose, then stops.
    ASSERT_EQ(server.askLine("forget"), "ok");
    server.clearDatagramLines();
    const std::string move = "xdotool mousemove --window " + std::to_string(window) + " " +
                             std::to_string(windowX(*empty, 0.66)) + " " +
                             std::to_string(windowY(*empty, 0.8));
    ASSERT_EQ(std::system(move.c_str()), 0);
    letFramesPass(0.5);
    ASSERT_EQ(std::system("xdotool mousedown 1"), 0);
    letFramesPass(3.0);
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    ASSERT_TRUE(movePointerAside(window, *empty));
    EXPECT_EQ(waitForMessages(server, "AesStopMovementMsg", 1, 20, "1").rfind("ok ", 0), 0u)
        << client.err();
    letFramesPass(3.0);
    const auto walkedAway = captureWindow(window);
    ASSERT_TRUE(walkedAway.has_value());
    EXPECT_TRUE(writePicture("world_player_walked.png", *walkedAway));

    // Six steps while held, give or take the first.
    const std::vector<double> steps = firstTimes(server, "AesWalkMsg");
    ASSERT_GE(steps.size(), 5u);
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GE(steps[i] - steps[i - 1], 0.5 - 1e-9) << "step " << i;
    }
    EXPECT_EQ(distinctIds(server, "AesRunMsg").size(), 0u);
    EXPECT_EQ(distinctIds(server, "AesStopMovementMsg").size(), 1u);
    EXPECT_GT(lineWith(server, "aes AesStopMovementMsg", true),
              lineWith(server, "aes AesWalkMsg", false));

    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();
}

namespace {

// A clear change of colour between two pictures' pixels.
bool changed(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
}

// A box of window pixels, x0 and y0 inclusive, x1 and y1 exclusive, y
// counted downward as pictures are stored.
struct Box {
    double x0 = 0;
    double y0 = 0;
    double x1 = 1e9;
    double y1 = 1e9;
};

Box around(double x, double y, double half) {
    return Box{x - half, y - half, x + half, y + half};
}

// Where two pictures of one size differ within a box: how many pixels, and
// their mean position in window pixels.
struct Change {
    size_t pixels = 0;
    double x = 0.0;
    double y = 0.0;
};

Change changeWithin(const WindowPicture& before, const WindowPicture& after, const Box& box = {}) {
    Change c;
    if (before.width != after.width || before.height != after.height) {
        return c;
    }
    const auto x0 = static_cast<uint32_t>(std::clamp(box.x0, 0.0, double(after.width)));
    const auto x1 = static_cast<uint32_t>(std::clamp(box.x1, 0.0, double(after.width)));
    const auto y0 = static_cast<uint32_t>(std::clamp(box.y0, 0.0, double(after.height)));
    const auto y1 = static_cast<uint32_t>(std::clamp(box.y1, 0.0, double(after.height)));
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            if (changed(before.at(x, y), after.at(x, y))) {
                ++c.pixels;
                c.x += x;
                c.y += y;
            }
        }
    }
    if (c.pixels != 0) {
        c.x /= static_cast<double>(c.pixels);
        c.y /= static_cast<double>(c.pixels);
    }
    return c;
}

// Pictures taken a quarter second apart on the wall clock (a capture takes
// part of that time), the pointer where it is.
std::vector<WindowPicture> quarterSecondPictures(unsigned long window, int count) {
    std::vector<WindowPicture> pictures;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(250 * i));
        if (auto p = captureWindow(window)) {
            pictures.push_back(std::move(*p));
        }
    }
    return pictures;
}

// The most pixels within the box that differ between two pictures taken
// one after the other.
size_t mostChangeBetweenNeighbours(const std::vector<WindowPicture>& pictures, const Box& box) {
    size_t most = 0;
    for (size_t i = 1; i < pictures.size(); ++i) {
        most = std::max(most, changeWithin(pictures[i - 1], pictures[i], box).pixels);
    }
    return most;
}

// The long sword's icon is framed in a deep blue that neither the grass
// nor the player's skin and underwear come near.
bool isSwordBlue(const uint8_t* c) {
    return c[2] > c[0] + 50 && c[2] > c[1] + 30;
}

size_t swordBlueWithin(const WindowPicture& p, const Box& box) {
    size_t n = 0;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            n += x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1 && isSwordBlue(p.at(x, y))
                     ? 1
                     : 0;
        }
    }
    return n;
}

bool movePointerTo(unsigned long window, double x, double y) {
    const std::string move = "xdotool mousemove --window " + std::to_string(window) + " " +
                             std::to_string(static_cast<int>(x)) + " " +
                             std::to_string(static_cast<int>(y));
    return std::system(move.c_str()) == 0;
}

}  // namespace

// Ground items around Ann (out of battle mode, where the cursor shows what
// lies under it) at her start tile (42, 57): a 3 x 3 grid holds an item on
// each corner tile, and a sword is dropped under her. The icons lie on the
// terrain around her; over one the cursor's two ground-item models (an open
// and a closed hand) take turns every quarter second; a click on her picks
// up once, and the server's answer that the item is gone takes the sword's
// icon away.
TEST_F(RealClientLogin, seesGroundItemsAroundThePlayerAndPicksUpTheOneUnderHer) {
    const std::string calm = layout.file("calm-ann.51.rec");
    ASSERT_EQ(std::system((std::string(EQ_RECORDS_GEN) + " --record 51 " + calm +
                           " name=Ann x=42 z=57 gender=1 town=2")
                              .c_str()),
              0);
    ASSERT_EQ(server.askLine("init " + calm), "ok");
    ClientProcess client(layout, "ground", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    std::optional<WindowPicture> selection;
    ASSERT_NO_FATAL_FAILURE(enterTheWorld(client, window, selection));
    letFramesPass(3.0);
    // The interface opens its help at entry and pulses its level-up button
    // while stat points are free: both are put away, so that only the ground
    // items change the world. F1 closes the help; a right click on the
    // button hides it and its release opens the level-up dialog, which a
    // right click closes.
    // The server pings now and then, so that no "May have lost connection"
    // line gathers over the world.
    const auto ping = [&] {
        EXPECT_EQ(server.askLine("send from=1 AesPingMsg time=1.0").rfind("ok ", 0), 0u);
    };
    ping();
    ASSERT_TRUE(pressKey("F1"));
    const auto entered = captureWindow(window);
    ASSERT_TRUE(entered.has_value());
    const auto rightClick = [&](double fx, double fyUp) {
        const std::string command = "xdotool mousemove --window " + std::to_string(window) +
                                    " " + std::to_string(windowX(*entered, fx)) + " " +
                                    std::to_string(windowY(*entered, fyUp)) +
                                    " sleep 0.4 click 3";
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(rightClick(0.9375, 0.155));
    letFramesPass(0.5);
    ASSERT_TRUE(rightClick(0.36, 0.55));
    ASSERT_TRUE(movePointerAside(window, *entered));
    letFramesPass(1.0);
    const auto empty = captureWindow(window);
    ASSERT_TRUE(empty.has_value());
    // The world above the interface's timed messages, which gather over the
    // bottom bar while the stand-in server stays silent.
    const Box world{0, 0, 1e9, static_cast<double>(windowY(*empty, 0.3))};

    // Corner tiles only, so no two icons touch.
    ping();
    ASSERT_EQ(server.askLine("grid 41 56 3 3 0=red-potion.18 2=gold.20 6=chain-mail.22 "
                             "8=red-potion.18")
                  .rfind("ok ", 0),
              0u);
    letFramesPass(2.0);
    const auto corners = captureWindow(window);
    ASSERT_TRUE(corners.has_value());
    EXPECT_TRUE(writePicture("world_ground_grid.png", *corners));
    // Four icons around her: their middle is her tile on the screen; each
    // quarter around it holds one, some one and a half tiles away.
    const Change icons = changeWithin(*empty, *corners, world);
    ASSERT_GT(icons.pixels, 4u * 100u);
    std::vector<Change> quarters;
    for (const bool right : {false, true}) {
        for (const bool below : {false, true}) {
            quarters.push_back(changeWithin(
                *empty, *corners,
                Box{right ? icons.x : 0, below ? icons.y : 0, right ? 1e9 : icons.x,
                    below ? world.y1 : icons.y}));
            EXPECT_GT(quarters.back().pixels, icons.pixels / 8) << "right " << right
                                                                << " below " << below;
        }
    }
    const double corner = std::hypot(quarters[3].x - icons.x, quarters[3].y - icons.y);
    ASSERT_GT(corner, 15.0);
    const double tile = corner / std::sqrt(2.0);
    const Box underHer = around(icons.x, icons.y, 0.5 * tile);
    EXPECT_LT(swordBlueWithin(*corners, underHer), 10u);

    ASSERT_EQ(server.askLine("drop long-sword.38 42.5 57.5").rfind("ok ", 0), 0u);
    letFramesPass(2.0);
    const auto dropped = captureWindow(window);
    ASSERT_TRUE(dropped.has_value());
    EXPECT_TRUE(writePicture("world_ground_drop.png", *dropped));
    const size_t sword = swordBlueWithin(*dropped, underHer);
    EXPECT_GT(sword, 50u) << "the sword's icon shows around her feet";

    // Over the lower right icon the cursor's two models take turns; over
    // open ground two tiles right of it the plain cursor stays as it is.
    // The hand is drawn large, its fingers far from the pointer: the whole
    // window is compared.
    ping();
    ASSERT_TRUE(movePointerTo(window, quarters[3].x, quarters[3].y));
    letFramesPass(0.5);
    const auto overItem = quarterSecondPictures(window, 6);
    ASSERT_EQ(overItem.size(), 6u);
    EXPECT_TRUE(writePicture("world_ground_cursor.png", overItem.front()));
    const size_t turns = mostChangeBetweenNeighbours(overItem, Box{});
    ASSERT_TRUE(movePointerTo(window, quarters[3].x + 2 * tile, quarters[3].y));
    letFramesPass(0.5);
    // A loaded machine may draw the pointer's move late, so that the first
    // pictures still show the item's cursor: a change that stays through
    // three series is the plain cursor's own.
    size_t still = mostChangeBetweenNeighbours(quarterSecondPictures(window, 6), Box{});
    for (int again = 0; again < 2 && still * 4 >= turns; ++again) {
        still = std::min(still,
                         mostChangeBetweenNeighbours(quarterSecondPictures(window, 6), Box{}));
    }
    EXPECT_GT(turns, 200u);
    EXPECT_LT(still * 4, turns);

    // The button pressed on her body, above her feet, for less than the
    // pick-up's half second: one request.
    ping();
    ASSERT_EQ(server.askLine("forget"), "ok");
    ASSERT_TRUE(movePointerTo(window, icons.x, icons.y - 0.7 * tile));
    letFramesPass(0.5);
    ASSERT_EQ(std::system("xdotool mousedown 1"), 0);
    letFramesPass(0.3);
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    ASSERT_TRUE(movePointerAside(window, *empty));
    EXPECT_EQ(waitForMessages(server, "AesPickUpRequestMsg", 1, 20, "1").rfind("ok ", 0), 0u)
        << client.err();
    letFramesPass(1.5);
    EXPECT_EQ(distinctIds(server, "AesPickUpRequestMsg").size(), 1u);

    ASSERT_EQ(server.askLine("sample AesPickUpResponseMsg").rfind("ok ", 0), 0u);
    letFramesPass(2.0);
    const auto gone = captureWindow(window);
    ASSERT_TRUE(gone.has_value());
    EXPECT_TRUE(writePicture("world_ground_picked_up.png", *gone));
    EXPECT_LT(swordBlueWithin(*gone, underHer), sword / 10) << "the sword's icon is gone";
    EXPECT_LT(changeWithin(*corners, *gone, Box{0, 0, icons.x - 0.6 * tile, world.y1}).pixels,
              icons.pixels / 20)
        << "the corner icons stay";

    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(60.0), std::optional<int>(0)) << client.err();
}
