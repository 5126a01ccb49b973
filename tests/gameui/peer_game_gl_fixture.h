#pragma once

// The window fixture's game screen entered through the stand-in game server
// (tests/peer/game_server.py) as the client enters, with the real
// interface, for the GL tests that play against the server's world.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gameui/dialog_gl_fixture.h"
#include "gameui/game_ui_screen.h"
#include "net/msg/world_entry_msgs.h"
#include "net/udp_socket.h"
#include "session/game_window_fixture.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

namespace gamewindow {

// Ann handed over to the server's world and in it once SetUp returns. A
// derived SetUp returns at once on a fatal failure here.
class PeerGameGlFixture : public GameWindowFixture {
protected:
    using Words = std::vector<std::string>;

    void SetUp() override {
        ASSERT_TRUE(process().ready) << "no window or content (run under xvfb-run -a)";
        ASSERT_TRUE(server.started()) << "the game server did not start";
        beforeEntry();
        if (HasFatalFailure()) {
            return;
        }
        (void)takeGlError();
        GameUiScreen::install();
        Environment::resetForTesting();
        setLoginSessionKey(key);
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectTo("127.0.0.1", std::to_string(server.port()));
        }
        game = std::make_unique<GameScreen>(&camera(), &window(), &back);
        game->build();
        // The hand-over runs off the main thread, as the login screen's
        // receive thread runs it.
        std::thread([this] {
            game->handover(AesHandoverMsg("127.0.0.1", static_cast<uint16_t>(server.port()), kMap,
                                          "", "enter world", 1, 1.0f),
                           "Ann");
        }).join();
        game->onEnter();
        window().currentScreen = game.get();
        window().mouse = MouseState{};
        game->cursorShown = false;
        AesReadyForInitMsg ready(game->readyForInitText, game->readyForInitNumber);
        game->sendMsg(ready, 5, false);
        game->readyForInitPending = false;
        ASSERT_TRUE(frameUntil([this] { return game->inWorld.load(); }))
            << "no world entry from the server";
    }

    void TearDown() override {
        if (game != nullptr) {
            EXPECT_EQ(takeGlError(), 0u);
            game->releaseFrameLock();
            game->onLeave();
            window().currentScreen = nullptr;
            game.reset();
        }
        Environment::resetForTesting();
        setGameUiFactory({});
    }

    // Orders the server about before the client connects, so that world
    // entry already carries what the test needs.
    virtual void beforeEntry() {}

    GameUiScreen& ui() { return static_cast<GameUiScreen&>(game->interface()); }

    Words ask(const std::string& command) { return server.ask(command); }

    // Frames 20 ms apart until what the server sent has been applied; false
    // when it did not come within 10 s.
    bool frameUntil(const std::function<bool()>& applied) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            frame(20);
            if (applied()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // A system line of the interface holds the text.
    bool shown(const std::string& line) {
        for (const TimedMessage& m : ui().systemMessages) {
            if (m.text.find(line) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    AesKey key;
    PythonPeer server{"game_server.py", {keyHex(key)}};
};

}  // namespace gamewindow
