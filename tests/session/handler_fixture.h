#pragma once

// The fixtures of the message handler tests: a game screen whose queues are
// filled as the receive thread fills them and drained by one pump, with its
// sounds on a recording engine; and the same screen in the world on a small
// flat map, connected to a stand-in server, whose who-is requests are read
// back from its resend records.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/sound_fixture.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/movement_msgs.h"
#include "net/udp_socket.h"
#include "return_screen.h"
#include "scene/environment.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"

// Application data goes to a private home before any test runs.
inline const bool kAppDataIsolated = (usePrivateDataHome(), true);

// The height of the flat map and the own player's name.
inline constexpr double kGround = 2.0;
inline const std::string kOwnName = "Ann";

// One who-is request as sent: whom it asks for and the resends left.
struct WhoIs {
    std::string name;
    uint32_t entityId;
    uint64_t retries;
    bool operator==(const WhoIs&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const WhoIs& w) {
    return out << "who-is(" << w.name << ", " << w.entityId << ", " << w.retries << ")";
}

// A game screen without GL or connection, its own player named kOwnName;
// `game` is made by openScreen(), which SetUp of a test fixture calls once
// what the screen needs is in place.
class HandlerFixture : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_TRUE(kAppDataIsolated);
        startEngine();
    }

    void TearDown() override {
        game.reset();
        SoundFixture::TearDown();
    }

    void openScreen() {
        game = std::make_unique<GameScreen>(&camera, &window, &returnTo);
        game->player.name = kOwnName;
    }

public:
    // Table cases drive the fixture through these.

    // Queues a message as the receive thread would; the message class has
    // exactly one queue, or this does not compile.
    template <typename M>
    void post(const M& msg) {
        std::get<MsgQueue<M>>(game->queues.list).messages.push_back(msg);
    }

    // One pump under the game-state lock, as the frame step runs it.
    void pump() {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->messagePump();
    }

    template <typename M>
    void apply(const M& msg) {
        post(msg);
        pump();
    }

    // Puts the entity in the screen's list and gives it back.
    Entity* listed(std::unique_ptr<Entity> entity) {
        game->entities.push_back(std::move(entity));
        return game->entities.back().get();
    }

    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    ReturnScreen returnTo{&camera, &window};
    std::unique_ptr<GameScreen> game;
};

// The manual clock of a world fixture, a base of its own so that it is the
// process clock before the screen's timer and window are made.
struct ManualClockFirst {
    ManualClock manual;
};

// A game screen in the world on a flat map at height kGround, connected to a
// stand-in server on 127.0.0.1, with the own player at (10.5, 10.5); time
// moves only when `manual` is advanced.
class WorldHandlerFixture : public ManualClockFirst, public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Environment::resetForTesting();
        ASSERT_TRUE(server.bind("127.0.0.1", 0));
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectToAddress(server.getLocalAddress());
        }
        map.createFlat(0, 0, 65, 65, kGround);
        openScreen();
        game->environment = Environment::instance();
        game->sessionKey = std::make_unique<AesKey>(key);
        game->connected = true;
        game->terrain = &map;
        game->player.position = Vec3d(10.5, kGround, 10.5);
    }

    void TearDown() override {
        game.reset();
        Environment::resetForTesting();
        HandlerFixture::TearDown();
    }

public:
    // The who-is requests sent so far, from their resend records.
    std::vector<WhoIs> whoIsSent() {
        std::vector<WhoIs> sent;
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& record : game->resendList) {
            BinaryData packed = record.packed;
            AesWhoIsMsg ask;
            if (packed.getType() == TYPE_AES_WHO_IS && ask.unpack(packed)) {
                sent.push_back({ask.name, ask.entityId, record.retriesLeft});
            }
        }
        return sent;
    }

    AesKey key;
    UdpSocket server;
    Terrain map{true};
};
