// The game screen without GL against the stand-in game server
// (tests/peer/game_server.py): entered as the client enters, by a hand-over
// to the server and the game init it answers the ready message with (Ann of
// the record kit, on map 28), then driven frame by frame on a manual clock
// with held mouse buttons, while the server reads and times what the client
// sends. The clock of every request is the manual one, so the pacing the
// server sees is exact to a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/msg/connection_msgs.h"
#include "peer_world_fixture.h"
#include "world/npc.h"

namespace {

using Words = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Ann's start tile on the map of the first hand-over.
const Vec3d kStart(42.5, 0, 57.5);
// Open ground four tiles east of the start, each tile on the way free.
const Vec3d kEastGround(46.5, 0, 57.5);
constexpr double kFrame = 0.01;
constexpr uint32_t kWolfId = 5001;

// One request the server handled, by its first copy (resends repeat the id):
// its id, its client time and the point it names.
struct Heard {
    uint32_t id;
    double time;
    Vec3d point;
};

class WorldPeer : public PeerWorldFixture {
protected:
    void SetUp() override {
        PeerWorldFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(game->player.position.x, kStart.x);
        ASSERT_EQ(game->player.position.z, kStart.z);
        ASSERT_EQ(ask("forget"), Words{"ok"});
    }

public:
    // Frames kFrame apart on the manual clock; each waits a moment in real
    // time, so the server's acknowledgements come in before the client would
    // resend.
    void runFor(double seconds) {
        const auto frames = std::llround(seconds / kFrame);
        for (long long i = 0; i < frames; ++i) {
            frame();
            manual.advance(static_cast<uint64_t>(std::llround(kFrame * 1000)));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    double now() const { return game->actionClock.getSeconds(); }

    // Presses or releases the buttons as the window does: its state first,
    // then the slot.
    void press(bool left, bool right) {
        MouseState mouse = window.mouse;
        mouse.leftDown = left;
        mouse.rightDown = right;
        mouse.worldPoint = *game->cursorPointOverride;
        window.mouse = mouse;
        game->mouseDown(mouse);
    }

    void release() {
        MouseState mouse = window.mouse;
        mouse.leftDown = false;
        mouse.rightDown = false;
        window.mouse = mouse;
        game->mouseUp(mouse);
    }

    // Every request of the class the server handled, one per id, in the
    // order of their first arrival; pointField names the point it carries.
    std::vector<Heard> heard(const std::string& cls, const std::string& pointField) {
        const Words ids = ask("ids " + cls);
        const Words times = ask("values " + cls + " clientTime");
        const Words points = ask("values " + cls + " " + pointField);
        std::vector<Heard> out;
        if (ids.size() != times.size() || ids.size() != points.size() || ids.empty() ||
            ids[0] != "ok") {
            ADD_FAILURE() << "the server's answers do not match";
            return out;
        }
        for (size_t i = 1; i < ids.size(); ++i) {
            const auto id = static_cast<uint32_t>(std::stoul(ids[i]));
            bool seen = false;
            for (const Heard& h : out) {
                seen = seen || h.id == id;
            }
            Vec3d p;
            if (seen || std::sscanf(points[i].c_str(), "(%lf,%lf,%lf)", &p.x, &p.y, &p.z) != 3) {
                continue;
            }
            out.push_back({id, std::stod(times[i]), p});
        }
        return out;
    }

    // The requests of the class the server handled, resends not counted.
    size_t distinct(const std::string& cls) {
        Words ids = ask("ids " + cls);
        if (ids.empty() || ids[0] != "ok") {
            ADD_FAILURE() << "no ids of " << cls;
            return 0;
        }
        std::sort(ids.begin() + 1, ids.end());
        return static_cast<size_t>(std::unique(ids.begin() + 1, ids.end()) - ids.begin() - 1);
    }

    // The position of the first side-channel line holding text (the last
    // when asked), or -1.
    long lineOf(const std::string& text, bool last) {
        const std::vector<std::string> lines = server.datagramLines();
        long found = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                found = static_cast<long>(i);
                if (!last) {
                    break;
                }
            }
        }
        return found;
    }
};

// Each step after the first comes its own step time after the one before,
// give or take the frame that carries it out.
void expectPaced(const std::vector<Heard>& requests, double seconds) {
    for (size_t i = 1; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const double gap = requests[i].time - requests[i - 1].time;
        EXPECT_GE(gap, seconds - 1e-9);
        EXPECT_LE(gap, seconds + kFrame + 1e-9);
    }
}

struct StepCase {
    const char* name;
    bool alwaysRun;
    const char* stepClass;
    const char* otherClass;
    double stepSeconds;
    // How long the button is held: across three steps.
    double holdSeconds;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

const StepCase kStepCases[] = {
    {"walking", false, "AesWalkMsg", "AesRunMsg", 0.5, 1.2},
    {"running", true, "AesRunMsg", "AesWalkMsg", 1.0 / 3.0, 0.8},
};

class WorldPeerSteps : public WorldPeer, public ::testing::WithParamInterface<StepCase> {};

// The held button keeps renewing the walk without stopping it; the stop
// comes once, after the last step, when the walk has arrived.
TEST_P(WorldPeerSteps, heldLeftButtonOnGroundStepsAtTheStepPaceThenStopsOnce) {
    const StepCase& c = GetParam();
    game->alwaysRun = c.alwaysRun;
    game->cursorPointOverride = kEastGround;
    press(true, false);
    runFor(c.holdSeconds);
    release();
    runFor(2.0);
    ASSERT_EQ(ask("wait AesStopMovementMsg 1 10")[0], "ok");
    runFor(1.0);

    const std::vector<Heard> steps = heard(c.stepClass, "destination");
    ASSERT_EQ(steps.size(), 4u);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].point.x, kStart.x + 1.0 + static_cast<double>(i));
        EXPECT_EQ(steps[i].point.z, kStart.z);
    }
    expectPaced(steps, c.stepSeconds);
    EXPECT_EQ(distinct(c.otherClass), 0u);
    EXPECT_EQ(distinct("AesStopMovementMsg"), 1u);
    EXPECT_GT(lineOf("aes AesStopMovementMsg", false),
              lineOf(std::string("aes ") + c.stepClass, true));
}

INSTANTIATE_TEST_SUITE_P(Session, WorldPeerSteps, ::testing::ValuesIn(kStepCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct EchoCase {
    const char* name;
    bool echoed;
    // Where the client holds its position confirmed after two steps east.
    double confirmedX;
};

void PrintTo(const EchoCase& c, std::ostream* out) {
    *out << c.name;
}

const EchoCase kEchoCases[] = {
    {"echoed", true, kStart.x + 2.0},
    {"notEchoed", false, kStart.x},
};

class WorldPeerEcho : public WorldPeer, public ::testing::WithParamInterface<EchoCase> {};

// The client's own steps confirm nothing; the server's walk naming the own
// player moves the confirmed position to where it says.
TEST_P(WorldPeerEcho, onlyTheServersEchoMovesTheConfirmedPosition) {
    const EchoCase& c = GetParam();
    ASSERT_EQ(ask(c.echoed ? "echo on" : "echo off"), Words{"ok"});
    game->cursorPointOverride = Vec3d(kStart.x + 2.0, 0, kStart.z);
    press(true, false);
    runFor(kFrame);
    release();
    runFor(1.5);
    ASSERT_EQ(ask("wait AesStopMovementMsg 1 10")[0], "ok");
    ASSERT_EQ(heard("AesWalkMsg", "destination").size(), 2u);

    const auto confirmed = [&] {
        return game->lastConfirmedPosition.x == c.confirmedX &&
               game->lastConfirmedPosition.z == kStart.z;
    };
    if (c.echoed) {
        EXPECT_TRUE(settleUntil(confirmed)) << game->lastConfirmedPosition.x;
    } else {
        const auto end = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(confirmed()) << game->lastConfirmedPosition.x;
    }
}

INSTANTIATE_TEST_SUITE_P(Session, WorldPeerEcho, ::testing::ValuesIn(kEchoCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A wolf the server adds beside the player; the right button held on it in
// battle mode attacks it at the player's attack pace, and not once more
// after the button is released.
TEST_F(WorldPeer, heldRightButtonOnAHostileAttacksOncePerAttackDuration) {
    ASSERT_EQ(ask(std::string("tool ") + EQ_RECORDS_GEN), Words{"ok"});
    const Words added =
        ask("add 86 name=\"Grey Wolf\" npcType=12 id=" + std::to_string(kWolfId) +
            " x=43 z=57 hostile=1");
    ASSERT_EQ(added.size(), 3u);
    ASSERT_EQ(added[2], "id=" + std::to_string(kWolfId));
    Entity* wolf = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (wolf = game->findEntity("", kWolfId)) != nullptr; }));
    ASSERT_TRUE(game->player.battleMode) << "Ann of the kit stands in battle stance";
    const double duration = game->player.getAttackDuration();
    ASSERT_GT(duration, 0.0);

    game->cursorPointOverride = wolf->position;
    const double pressed = now();
    press(false, true);
    const double held = 3.0;
    runFor(held);
    release();
    const double released = now();
    runFor(2.0);

    const auto atLeast = static_cast<size_t>(std::floor(held / (duration + kFrame))) + 1;
    ASSERT_EQ(ask("wait AesAttackRequestMsg " + std::to_string(atLeast) + " 10")[0], "ok");
    const std::vector<Heard> attacks = heard("AesAttackRequestMsg", "targetPosition");
    ASSERT_GE(attacks.size(), atLeast);
    EXPECT_LE(attacks.size(), static_cast<size_t>(std::floor(held / duration)) + 1);
    EXPECT_NEAR(attacks.front().time, pressed, kFrame + 1e-9);
    EXPECT_LT(attacks.back().time, released);
    expectPaced(attacks, duration);
    for (const Heard& a : attacks) {
        EXPECT_EQ(a.point.x, 43.5);
        EXPECT_EQ(a.point.z, 57.5);
    }
}

}  // namespace
