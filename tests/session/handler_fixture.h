#pragma once

// The fixtures of the message handler tests: a game screen whose queues are
// filled as the receive thread fills them and drained by one pump, with its
// sounds on a recording engine; and the same screen in the world on a small
// flat map, connected to a stand-in server, whose who-is requests are read
// back from its resend records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/sound_fixture.h"
#include "audio/sound_system.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/shader_mgr.h"
#include "net/aes_key.h"
#include "net/msg/movement_msgs.h"
#include "net/udp_socket.h"
#include "return_screen.h"
#include "scene/environment.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "world/player.h"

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

// The interface call that shows a system line.
inline std::string systemLine(const std::string& text) {
    return "addSystemMessage " + text;
}

// A player of that name standing on the flat map.
inline std::unique_ptr<Player> playerNamed(const std::string& name, double x, double z) {
    auto made = std::make_unique<Player>();
    made->name = name;
    made->position = Vec3d(x, kGround, z);
    return made;
}

// The lines of standard error a handler is answerable for: without those
// of models and fonts that a game screen without GL prints as it goes.
inline std::vector<std::string> errorLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("error uninitialized model", 0) != 0 &&
            line.rfind("error getting font", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A table case's name as its test's name.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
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

    RecordingGameUi& ui() { return static_cast<RecordingGameUi&>(game->interface()); }

    double now() const { return game->actionClock.getSeconds(); }

    // The sound indexes of the voices started so far, from the `first`th
    // voice on, oldest first.
    std::vector<int32_t> soundsPlayed(size_t first = 0) const {
        std::vector<int32_t> played;
        size_t n = 0;
        for (const auto& [handle, voice] : engine->voices) {
            if (n++ < first) {
                continue;
            }
            for (int32_t index = 0; index < 400; ++index) {
                if (voice.wave == SoundSystem::instance().source(index)) {
                    played.push_back(index);
                    break;
                }
            }
        }
        return played;
    }

    // The voices started so far for a sound, stopped ones included.
    std::vector<RecordingAudioEngine::Voice> voicesOf(int32_t soundIndex) const {
        const AudioWave* wave = SoundSystem::instance().source(soundIndex);
        std::vector<RecordingAudioEngine::Voice> found;
        for (const auto& [handle, voice] : engine->voices) {
            if (voice.wave == wave) {
                found.push_back(voice);
            }
        }
        return found;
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
    // In the world at `start`, that position confirmed by the server, with
    // no model under the cursor (none is drawn with an id past the largest).
    void enterWorldAt(const Vec3d& start) {
        game->inWorld = true;
        game->player.position = start;
        game->lastConfirmedPosition = start;
        window.pickedObjId = ShaderMgr::kMaxObjId + 1;
    }

    // The frame step's part under the game-state lock that the handlers and
    // the action step need: one pump, then the pending action.
    void frame() {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->messagePump();
        game->executeAction();
    }

    // Moves the manual clock, which counts milliseconds.
    void advance(double seconds) {
        manual.advance(static_cast<uint64_t>(std::llround(seconds / 0.001)));
    }

    // The reliable requests of one class that hold a resend record.
    template <typename M>
    std::vector<M> sentOf() {
        std::vector<M> found;
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& record : game->resendList) {
            BinaryData packed = record.packed;
            M msg;
            if (packed.getType() == M::kType && msg.unpack(packed)) {
                found.push_back(msg);
            }
        }
        return found;
    }

    // Every datagram that reached the server since the last call, decoded
    // with the session key, in arrival order; each waits at most 50 ms.
    std::vector<BinaryData> arrived() {
        std::vector<BinaryData> got;
        for (;;) {
            BinaryData raw(0);
            BinaryData record = server.rxAesWithTimeout(key, 0.05, &raw);
            if (record.getType() == 63 || record.getType() == 0) {
                return got;
            }
            record.rewind();
            got.push_back(record);
        }
    }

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

// A fixture whose pump gives the interface calls it made, and the sounds
// that pump started; table cases drive it through pump and apply.
template <typename Base>
class CallsPerPump : public Base {
public:
    // One pump; the interface calls it made. Hides the fixture's pump and
    // apply.
    std::vector<std::string> pump() {
        this->ui().clearCalls();
        soundsBefore_ = this->engine->voices.size();
        Base::pump();
        return this->ui().calls();
    }

    template <typename M>
    std::vector<std::string> apply(const M& msg) {
        this->post(msg);
        return pump();
    }

    // The sound indexes the last pump started, oldest first.
    std::vector<int32_t> soundsOfPump() const { return this->soundsPlayed(soundsBefore_); }

private:
    size_t soundsBefore_ = 0;
};
