// World entry through the window's real run loop against the stand-in game
// server: entering, moving between servers, leaving and re-entering. It
// leaves the picture world_entry.png in the working directory.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/file_utils.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/connection_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/peer/python_peer.h"
#include "support/png/png_writer.h"
#include "support/world/world_scene.h"
#include "world_run.h"

namespace {

using namespace worldrun;

constexpr int kWidth = 800;
constexpr int kHeight = 450;
const char* const kPicture = "world_entry.png";

void entersMovesLeavesAndReenters() {
    Scenario s;
    openWindow(s, kWidth, kHeight);
    const std::unique_ptr<PythonPeer> started = startGameServer(s);
    PythonPeer& server = *started;
    const auto port1 = static_cast<uint16_t>(server.ports()[0]);
    const auto port2 = static_cast<uint16_t>(server.ports()[1]);

    StandIn selection(&s.camera, &s.window, s.everyFrame);
    StandIn fallback(&s.camera, &s.window, s.everyFrame);
    WatchedGame game(&s.camera, &s.window, &fallback, s.everyFrame);
    game.build();
    const auto ui = [&game]() -> RecordingGameUi& {
        return static_cast<RecordingGameUi&>(game.interface());
    };

    std::atomic<bool> pictureWanted{false};
    std::atomic<bool> pictureSaved{false};
    std::atomic<bool> done{false};
    s.everyFrame = [&] {
        const GLenum error = glGetError();
        s.check(error == GL_NO_ERROR, "GL error " + std::to_string(error) + " in a frame");
        if (pictureWanted.exchange(false)) {
            pictureSaved = saveLastFrame(s.window, kPicture);
            s.check(pictureSaved, "the picture could not be saved");
        }
        if (done) {
            s.window.quit();
        }
    };
    const auto ask = [&](const std::string& command) { return server.ask(command); };
    const auto count = [&](const std::string& what) {
        const Words got = ask("count " + what);
        return got.size() == 2 && got[0] == "ok" ? std::stoi(got[1]) : -1;
    };
    const auto peer = [] {
        const std::lock_guard lock(socketMutex);
        return loginSocket.getPeer();
    };
    const auto onMap = [&game](int map) {
        const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
        return game.terrain == getMap(map);
    };
    // The character-selection worker's part: hand over, then switch.
    const auto enter = [&](uint16_t port, uint16_t map, const std::string& text, uint16_t n) {
        game.handover(AesHandoverMsg("127.0.0.1", port, map, "", text, n, 1.0f), "Ann");
        s.window.pendingScreen = &game;
    };

    std::thread director([&] {
        // The login left the shared socket open towards its server.
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectTo("127.0.0.1", std::to_string(port1));
        }
        s.check(ask("silent 6") == Words{"ok"}, "silent");
        enter(port1, 28, "first", 11);

        // The first draw's ready message goes plain; unanswered, it goes
        // out once and then five times more, and no more.
        s.check(ask("wait AesReadyForInitMsg 6 20 from=1") == Words({"ok", "6"}),
                "six ready messages");
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        s.check(count("AesReadyForInitMsg from=1") == 6, "no seventh ready message");
        int plainReady = 0;
        for (const std::string& line : server.datagramLines()) {
            plainReady += line.find("plain AesReadyForInitMsg") != std::string::npos &&
                                  line.find("initText=\"first\" initNumber=11") != std::string::npos
                              ? 1
                              : 0;
        }
        s.check(plainReady == 6, "the ready messages go plain with the hand-over's text and "
                                 "number: " + std::to_string(plainReady));
        s.check(!game.inWorld, "in the world without an answer");

        // A hand-over from the same server: this time it answers the ready
        // message with the world entry of ann.51.rec.
        s.check(ask("handover from=1 1 28 2.0")[0] == "ok", "hand-over to port 1");
        s.check(waitFor([&] { return game.inWorld.load(); }, 15), "in the world on port 1");
        {
            const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
            s.check(game.player.name == "Ann", "the player of ann.51.rec: " + game.player.name);
        }
        const int framesInWorld = game.frames + 20;
        s.check(waitFor([&] { return game.frames >= framesInWorld; }, 30), "frames in the world");
        pictureWanted = true;
        s.check(waitFor([&] { return pictureSaved.load(); }, 30), "picture taken");

        // A hand-over to the second port moves peer and map; that server
        // answers the next ready message.
        s.check(ask("handover from=1 2 29 3.0")[0] == "ok", "hand-over to port 2");
        s.check(waitFor([&] { return peer() == makeAddress("127.0.0.1", port2); }, 10),
                "the peer moves to port 2");
        s.check(waitFor([&] { return onMap(29) && game.inWorld; }, 15), "in the world on map 29");
        s.check(count("AesReadyForInitMsg from=2") == 1, "one ready message to port 2");

        // Leaving from the world: one logout request to the server in use,
        // which leaves it unanswered, so the request would still be due.
        s.check(ask("acks off") == Words{"ok"}, "acks off");
        s.window.pendingScreen = &selection;
        s.check(waitFor([&] { return selection.entries == 2; }, 10), "back at the selection");
        s.check(ask("wait AesLogoutRequestMsg 1 5 from=2") == Words({"ok", "1"}),
                "the logout request");

        // Re-entry against the first server: nothing of the last session,
        // no resend of its logout request, reaches it.
        s.check(ask("forget") == Words{"ok"}, "forget");
        s.check(ask("silent 6") == Words{"ok"}, "silent again");
        const uint32_t firstNew = game.sendSequence;
        enter(port1, 28, "again", 12);
        s.check(ask("wait AesReadyForInitMsg 2 10 from=1") == Words({"ok", "2"}),
                "ready messages after re-entry");
        s.check(count("AesLogoutRequestMsg") == 0, "the old logout request was resent");
        const Words ids = ask("ids AesReadyForInitMsg from=1");
        for (size_t i = 1; i < ids.size(); ++i) {
            s.check(std::stoul(ids[i]) >= firstNew, "an old id after re-entry: " + ids[i]);
        }

        // Leaving before world entry falls back to the return screen in the
        // same switch: the selection screen asked for is never entered.
        s.window.pendingScreen = &selection;
        s.check(waitFor([&] { return fallback.entries == 1; }, 10), "the fallback is entered");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        s.check(selection.entries == 2, "the selection entered on the way back");
        done = true;
    });

    s.window.pushScreen(&selection);
    s.window.run(&selection);
    director.join();
    s.check(ui().allCallsOn(s.mainThread), "an interface call off the main thread");
    s.check(!ui().calls().empty(), "no interface call at all");
    s.finish();
}

TEST(WorldEntryGl, entersMovesLeavesAndReentersThroughTheRunLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(entersMovesLeavesAndReenters(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
