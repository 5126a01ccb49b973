#pragma once

// The real interface over the game screen that the stand-in game server
// entered, with the receive thread applying what the server sends, and a
// director that orders the server about while frames run.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "gameui/game_ui_screen.h"
#include "session/peer_world_fixture.h"

class UiPeerTest : public PeerWorldFixture {
protected:
    void SetUp() override {
        GameUiScreen::install();
        PeerWorldFixture::SetUp();
    }

    void TearDown() override {
        PeerWorldFixture::TearDown();
        setGameUiFactory({});
    }

    GameUiScreen& screen() { return static_cast<GameUiScreen&>(game->interface()); }

    // Gives the server a command and counts it as failed unless it answers
    // "ok"; safe from the director's thread.
    using Order = std::function<void(const std::string& command)>;

    // Runs `round` for each of `rounds` rounds on a director thread while
    // this thread runs frames 30 ms of the manual clock apart, until the
    // director is done. The number of commands the server did not take.
    int directWhileFraming(int rounds, const std::function<void(int round, const Order&)>& round) {
        std::atomic<bool> served{false};
        std::atomic<int> failures{0};
        std::thread director([&] {
            const Order ok = [&](const std::string& command) {
                if (ask(command).at(0) != "ok") {
                    ++failures;
                }
            };
            for (int r = 0; r < rounds; ++r) {
                round(r, ok);
            }
            served = true;
        });
        while (!served) {
            frame();
            manual.advance(30);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        director.join();
        return failures.load();
    }
};
