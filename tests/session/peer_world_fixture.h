#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/shader_mgr.h"
#include "handler_fixture.h"
#include "models/model_mgr.h"
#include "net/msg/world_entry_msgs.h"
#include "scene/map_table.h"
#include "support/common/private_data_home.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

// The map of the login server's first hand-over.
inline constexpr uint16_t kPeerMap = 28;
// No model is ever drawn with this id.
inline constexpr uint32_t kNothingPicked = ShaderMgr::kMaxObjId + 1;

// The generated maps and models, read once per program as the client reads
// them before world entry (no GL needed to read them): the players' and
// creatures' animations run their timed length only on a loaded model.
inline bool peerContentLoaded() {
    static const bool loaded = [] {
        loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
        modelMgr->installPack(EQ_CONTENT_DIR, usePrivateDataHome() + "/");
        return terrainPackError.get().empty() && modelLoadError.empty();
    }();
    return loaded;
}

// The game screen without GL in the world of the stand-in game server
// (tests/peer/game_server.py), entered as the client enters: a hand-over to
// the server on the worker's thread, then the ready message the first draw
// sends, which the server answers with the game init for Ann of the record
// kit; the receive thread applies it. Time moves only when `manual` is
// advanced. A derived SetUp returns at once on a fatal failure here.
class PeerWorldFixture : public ManualClockFirst, public HandlerFixture {
protected:
    using Words = std::vector<std::string>;

    void SetUp() override {
        HandlerFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(peerContentLoaded());
        ASSERT_TRUE(server.started()) << "the game server did not start";
        Environment::resetForTesting();
        setLoginSessionKey(key);
        {
            // The login left the shared socket open towards its server.
            const std::lock_guard lock(socketMutex);
            loginSocket.connectTo("127.0.0.1", std::to_string(server.port()));
        }
        openScreen();
        game->environment = Environment::instance();
        window.pickedObjId = kNothingPicked;
        std::thread([this] {
            game->handover(AesHandoverMsg("127.0.0.1", static_cast<uint16_t>(server.port()),
                                          kPeerMap, "", "enter world", 1, 1.0f),
                           "Ann");
        }).join();
        game->onEnter();
        AesReadyForInitMsg ready(game->readyForInitText, game->readyForInitNumber);
        game->sendMsg(ready, 5, false);
        game->readyForInitPending = false;
        ASSERT_TRUE(settleUntil([this] { return game->inWorld.load(); }))
            << "no world entry from the server";
        ASSERT_EQ(game->player.name, "Ann");
    }

    void TearDown() override {
        if (game) {
            game->onLeave();
        }
        Environment::resetForTesting();
        HandlerFixture::TearDown();
    }

public:
    Words ask(const std::string& command) { return server.ask(command); }

    // One whole frame step as the run loop makes it, its lock given up as
    // the draw would.
    void frame() {
        game->update();
        game->releaseFrameLock();
    }

    // Frames without time passing until what the server sent has been
    // applied; false when it did not come within 10 s.
    bool settleUntil(const std::function<bool()>& applied) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            frame();
            if (applied()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    AesKey key;
    PythonPeer server{"game_server.py", {keyHex(key)}};
};
