#pragma once

// What the tests of the client as a process judge its window by: points of
// its pictures, the front-end screens those points tell apart, the clicks,
// waits and peer questions that move it from screen to screen, and a
// fixture of the stand-in servers it talks to.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/client_process.h"
#include "frontend/frontend_test_support.h"
#include "support/peer/python_peer.h"
#include "support/png/png_writer.h"

// A first start loads four packs one entry per frame, with the shaders
// compiled in software; a sanitizer build on a loaded machine may take
// minutes for it.
inline constexpr double kLoadSeconds = 600.0;
inline constexpr double kStartSeconds = 90.0;
inline constexpr double kFirstFrameSeconds = 60.0;

// The configuration lines of a window of the smallest size: a first start
// draws every frame of its load, and sanitizer builds draw them slowly.
inline const std::string kSmallWindowConfig =
    "FULL_SCREEN_EXCLUSIVE=0\nWINDOWED_WIDTH=800\nWINDOWED_HEIGHT=450\n";

// Points on the window as fractions, y counted upward as the screens lay
// out their widgets.
inline const uint8_t* pixelAt(const WindowPicture& p, double fx, double fyUp) {
    return p.at(static_cast<uint32_t>(fx * (p.width - 1)),
                static_cast<uint32_t>((1.0 - fyUp) * (p.height - 1)));
}
inline int windowX(const WindowPicture& p, double fx) {
    return static_cast<int>(fx * p.width);
}
inline int windowY(const WindowPicture& p, double fyUp) {
    return static_cast<int>((1.0 - fyUp) * p.height);
}

// The share of the pixels in the window's part (x0, y0) to (x1, y1), y
// upward, that differ clearly between two pictures of the same size.
inline double changedShare(const WindowPicture& a, const WindowPicture& b, double x0, double y0, double x1,
                    double y1) {
    if (a.width != b.width || a.height != b.height) {
        return 1.0;
    }
    int changed = 0;
    int all = 0;
    for (int y = windowY(a, y1); y < windowY(a, y0); ++y) {
        for (int x = windowX(a, x0); x < windowX(a, x1); ++x) {
            const uint8_t* p = a.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const uint8_t* q = b.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            changed += d > 60 ? 1 : 0;
            ++all;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(changed) / all;
}

// The body of a button or text box: the button image tinted dark red,
// which no colour of the background comes near.
inline bool isWidgetRed(const uint8_t* c) {
    return c[0] > 35 && c[1] * 4 < c[0] && c[2] * 4 < c[0];
}

// The initial screen's buttons, left of their captions: Login (x 0.6 to
// 0.9, y 0.6 to 0.68), Create Account (y 0.5 to 0.58) and Exit (y 0.4 to
// 0.48).
inline bool showsLoginButton(const WindowPicture& p) {
    return isWidgetRed(pixelAt(p, 0.62, 0.64));
}
inline bool showsCreateAccountButton(const WindowPicture& p) {
    return isWidgetRed(pixelAt(p, 0.62, 0.54));
}
inline bool showsExitButton(const WindowPicture& p) {
    return isWidgetRed(pixelAt(p, 0.62, 0.44));
}
inline bool showsTheLoadedScreen(const WindowPicture& p) {
    return showsLoginButton(p) && showsCreateAccountButton(p) && showsExitButton(p);
}

// The login form: the account name and password boxes (x 0.33 to 0.68, y
// 0.6 to 0.68 and 0.5 to 0.58) and Login at the bottom (x 0.6 to 0.78, y
// 0.02 to 0.1), where the initial screen has none of them.
inline bool showsLoginForm(const WindowPicture& p) {
    return isWidgetRed(pixelAt(p, 0.4, 0.64)) && isWidgetRed(pixelAt(p, 0.4, 0.54)) &&
           isWidgetRed(pixelAt(p, 0.62, 0.06));
}

// The account form: six boxes (x 0.33 to 0.98) in rows from y 0.9 to 0.98
// down to 0.4 to 0.48, and Create at the bottom (x 0.6 to 0.78).
inline bool showsAccountForm(const WindowPicture& p) {
    for (int row = 0; row < 6; ++row) {
        if (!isWidgetRed(pixelAt(p, 0.95, 0.94 - 0.1 * row))) {
            return false;
        }
    }
    return isWidgetRed(pixelAt(p, 0.62, 0.06));
}

// The selection screen's Start and Create buttons (x 0.61 to 0.9, y 0.37 to
// 0.43 and 0.305 to 0.365), left of their captions.
inline bool showsSelection(const WindowPicture& p) {
    return isWidgetRed(pixelAt(p, 0.63, 0.40)) && isWidgetRed(pixelAt(p, 0.63, 0.335));
}

// The pointer in the window's bottom-right corner. After the content is
// loaded the screens draw a 3D cursor model at the pointer that spans a
// good part of the window; from there it covers none of the widgets the
// pictures are judged by.
inline bool movePointerAside(unsigned long window, const WindowPicture& p) {
    const std::string move = "xdotool mousemove --window " + std::to_string(window) + " " +
                             std::to_string(p.width - 1) + " " + std::to_string(p.height - 1);
    return std::system(move.c_str()) == 0;
}

// Clicks a point until the picture taken after the click, with the pointer
// moved aside, shows what `shown` looks for. The window picks what lies
// under the pointer only in its frames, which a loaded machine draws far
// apart, so one click may come before the button was picked and do nothing.
inline std::optional<WindowPicture> clickUntil(
    unsigned long window, const WindowPicture& before, double fx, double fyUp,
    const std::function<bool(const WindowPicture&)>& shown) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::optional<WindowPicture> picture;
    while (std::chrono::steady_clock::now() < end) {
        if (!clickInWindow(window, windowX(before, fx), windowY(before, fyUp))) {
            return std::nullopt;
        }
        // The click is handled at the button before the pointer leaves it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!movePointerAside(window, before)) {
            return std::nullopt;
        }
        picture = captureWindowWhen(window, shown, 3.0);
        if (picture && shown(*picture)) {
            return picture;
        }
    }
    return picture;
}

// Types an account name and password into the login form `form` shows: a
// click on the name box, Tab to the password box, then the pointer aside,
// since the cursor model drawn at the pointer would cover the buttons.
// False at the first step that failed.
inline bool typeLogin(unsigned long window, const WindowPicture& form, const std::string& name,
                      const std::string& password) {
    return clickInWindow(window, windowX(form, 0.5), windowY(form, 0.64)) && typeText(name) &&
           pressKey("Tab") && typeText(password) && movePointerAside(window, form);
}

// The client's window with the pointer moved aside; 0 when none appeared.
inline unsigned long windowAside(const ClientProcess& client) {
    const unsigned long window = findWindowOf(client.pid(), kStartSeconds);
    const auto picture = window != 0 ? captureWindow(window) : std::nullopt;
    return picture && movePointerAside(window, *picture) ? window : 0;
}

inline bool writePicture(const std::string& name, const WindowPicture& p) {
    return writePng(name, p.width, p.height, 3, p.rgb.data());
}

// Asks a stand-in server (login_server.py, account_server.py) to wait for n
// messages of the class, in steps of ten seconds so it never sits idle long
// nor runs into its own answer limit; its answer line. `from` names the
// login server's socket ("" for the account server, which has no other).
inline std::string waitForMessages(PythonPeer& server, const std::string& cls, int n,
                                   double seconds, const std::string& from = "") {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const std::string command =
        "wait " + cls + " " + std::to_string(n) + " 10" + (from.empty() ? "" : " from=" + from);
    std::string answer;
    do {
        answer = server.askLine(command);
    } while (answer.rfind("timeout", 0) == 0 && std::chrono::steady_clock::now() < end);
    return answer;
}

// The stand-in servers end after two minutes without a command, so that
// one nobody drives does not outlive its test; a sanitizer build's first
// start may load for longer than that. Waits for the window that may run
// that long ask the server its ports every half minute meanwhile.
inline constexpr double kServerQuestionSeconds = 30.0;

// captureWindowWhen for the window of a client that talks to `servers`:
// asks each server its ports before each half minute of the wait, so that
// they still listen when the client turns to them. Gives up early, with the
// last capture, once a server no longer answers.
inline std::optional<WindowPicture> captureWindowServing(
    std::initializer_list<PythonPeer*> servers, unsigned long window,
    const std::function<bool(const WindowPicture&)>& drawn, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::optional<WindowPicture> picture;
    for (;;) {
        for (PythonPeer* server : servers) {
            if (server->askLine("ports").rfind("ok", 0) != 0) {
                return picture;
            }
        }
        const double left =
            std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (auto taken = captureWindowWhen(window, drawn, std::min(left, kServerQuestionSeconds))) {
            picture = std::move(taken);
        }
        if ((picture && drawn(*picture)) || std::chrono::steady_clock::now() >= end) {
            return picture;
        }
    }
}

inline std::optional<WindowPicture> captureWindowServing(
    PythonPeer& server, unsigned long window,
    const std::function<bool(const WindowPicture&)>& drawn, double seconds) {
    return captureWindowServing({&server}, window, drawn, seconds);
}

// Clicks the selection's Start (the selected card's character) until the
// login server took an AesStartMsg; its answer to the last wait, "ok 1"
// once the start went out.
inline std::string startFromTheSelection(PythonPeer& server, unsigned long window,
                                         const WindowPicture& selection) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string started;
    do {
        if (!clickInWindow(window, windowX(selection, 0.75), windowY(selection, 0.40))) {
            return "click failed";
        }
        started = server.askLine("wait AesStartMsg 1 3 from=session");
    } while (started.rfind("ok", 0) != 0 && std::chrono::steady_clock::now() < end);
    return started;
}

// Presses the left button at one point of the window and lets it go at
// another, moving in steps so every frame between sees the pointer: the
// interface picks what lies under the pointer only in its frames, so each
// end is held for a few of them.
inline bool dragInWindow(unsigned long window, int fromX, int fromY, int toX, int toY) {
    const auto moveTo = [&](int x, int y) {
        const std::string move = "xdotool mousemove --window " + std::to_string(window) + " " +
                                 std::to_string(x) + " " + std::to_string(y);
        return std::system(move.c_str()) == 0;
    };
    if (!moveTo(fromX, fromY)) {
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (std::system("xdotool mousedown 1") != 0) {
        return false;
    }
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!moveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps)) {
            return false;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return std::system("xdotool mouseup 1") == 0;
}

// A file's bytes; empty when it cannot be read.
inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The distinct ids of a class's messages on a stand-in server's first game
// socket (a resend repeats its id), in the order of their first arrival.
inline std::vector<std::string> distinctIds(PythonPeer& server, const std::string& cls) {
    const std::vector<std::string> got = server.ask("ids " + cls + " from=1");
    std::vector<std::string> ids;
    for (size_t i = 1; i < got.size(); ++i) {
        if (std::find(ids.begin(), ids.end(), got[i]) == ids.end()) {
            ids.push_back(got[i]);
        }
    }
    return ids;
}

// Once the client shows its loaded screen: logs `name` in ("open sesame")
// through the stand-in login server and starts the selection's character;
// returns once the client has acknowledged the game server's world entry,
// with the pointer moved aside and `selection` the selection's picture.
// Fails the test when a step does not come.
inline void enterTheWorldAs(PythonPeer& server, const ClientProcess& client, unsigned long window,
                            const std::string& name, std::optional<WindowPicture>& selection) {
    const auto loaded = captureWindowServing(server, window, showsTheLoadedScreen, kLoadSeconds);
    ASSERT_TRUE(loaded && showsTheLoadedScreen(*loaded))
        << client.err() << "the server answers: " << server.askLine("ports");
    const auto form = clickUntil(window, *loaded, 0.75, 0.64, showsLoginForm);
    ASSERT_TRUE(form && showsLoginForm(*form)) << client.err();
    ASSERT_TRUE(typeLogin(window, *form, name, "open sesame"));
    ASSERT_TRUE(pressKey("Return"));
    selection = captureWindowServing(server, window, showsSelection, kFirstFrameSeconds);
    ASSERT_TRUE(selection && showsSelection(*selection))
        << client.err() << "the server answers: " << server.askLine("ports");
    ASSERT_EQ(startFromTheSelection(server, window, *selection), "ok 1") << client.err();
    ASSERT_EQ(waitForMessages(server, "AesReadyForInitMsg", 1, 60, "1"), "ok 1") << client.err();
    ASSERT_EQ(waitForMessages(server, "AckIdMsg", 1, 60, "1"), "ok 1") << client.err();
    ASSERT_TRUE(movePointerAside(window, *selection));
}

// The normal start in a private layout pointed at the stand-in login server
// (which after Start stands in for the game server too) and account
// server, with the web stub answering its one version check. Skipped
// without an X display.
class StandInServersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        }
        ASSERT_TRUE(loginServer.started());
        ASSERT_TRUE(accountServer.started());
        layout.writeConfig("LOGIN_SERVER_IP=127.0.0.1\nLOGIN_SERVER_INIT_PORT=" +
                           std::to_string(loginServer.ports()[0]) +
                           "\nCREATE_ACCOUNT_SERVER_IP=127.0.0.1\nCREATE_ACCOUNT_SERVER_PORT=" +
                           std::to_string(accountServer.ports()[0]) + "\n" + kSmallWindowConfig);
        web.emplace(HttpStub::Mode::Reply, HttpStub::versionReply("2.6.7\n"));
        ASSERT_TRUE(web->listening());
    }

    PythonPeer loginServer{"login_server.py",
                           {std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8", EQ_CONTENT_DIR}};
    PythonPeer accountServer{"account_server.py",
                             {std::string(EQ_SOURCE_DIR) + "/test-keys/account.pk8"}};
    ClientLayout layout;
    std::optional<HttpStub> web;
};
