#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_fixture.h"
#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "return_screen.h"
#include "session/game_screen.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "world/npc.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);


// A game screen without GL, its interface the recording one, its sounds on
// a recording engine, its clocks on a manual clock.
class GameScreenTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_TRUE(kAppDataIsolated);
        startEngine();
        game = std::make_unique<GameScreen>(&camera, &window, &returnTo);
        GameScreen::lastPurgeTime = 0.0;
    }

    void TearDown() override {
        game.reset();
        SoundFixture::TearDown();
    }

    // The frame step and the release the main-pass draw would make.
    void frame() {
        game->update();
        game->releaseFrameLock();
    }

    RecordingGameUi& ui() { return static_cast<RecordingGameUi&>(game->interface()); }

    ManualClock manual;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    ReturnScreen returnTo{&camera, &window};
    std::unique_ptr<GameScreen> game;
};

std::unique_ptr<Npc> npcAt(uint32_t type, double x, double z) {
    auto npc = std::make_unique<Npc>();
    npc->setType(type);
    npc->position = Vec3d(x, 0, z);
    return npc;
}

// Every 30 s of world time, entities more than 20 tiles from the player go,
// except the shopkeepers (52 to 63) and quest givers (70 to 72).
TEST_F(GameScreenTest, purgeDropsDistantEntitiesButKeepsServiceNpcs) {
    game->player.position = Vec3d(100, 0, 100);
    const struct {
        uint32_t type;
        double dx;
        bool kept;
    } cases[] = {{1, 20.0, true},   {1, 20.1, false}, {52, 500, true}, {63, 500, true},
                 {64, 500, false},  {70, 500, true},  {72, 500, true}, {73, 500, false},
                 {69, -20.1, false}, {2, -20.0, true}};
    for (const auto& c : cases) {
        game->entities.push_back(npcAt(c.type, 100 + c.dx, 100));
    }
    frame();  // 0 s of world time: no purge yet
    EXPECT_EQ(game->entities.size(), std::size(cases));

    manual.advance(30001);
    game->worldClock.tick();
    frame();
    std::vector<uint32_t> kept;
    for (const auto& entity : game->entities) {
        kept.push_back(static_cast<const Npc&>(*entity).getType());
    }
    std::vector<uint32_t> expected;
    for (const auto& c : cases) {
        if (c.kept) {
            expected.push_back(c.type);
        }
    }
    EXPECT_EQ(kept, expected);

    // The next purge waits another 30 s of world time.
    game->entities.push_back(npcAt(1, 500, 500));
    manual.advance(29000);
    game->worldClock.tick();
    frame();
    EXPECT_EQ(game->entities.size(), expected.size() + 1);
}

TEST_F(GameScreenTest, theCameraFollowsThePlayerEveryFrame) {
    game->player.position = Vec3d(10, 2, 30);
    camera.setYaw(1.0);
    camera.setDistance(3.0);
    frame();
    EXPECT_EQ(camera.target.x, 10.0);
    EXPECT_EQ(camera.target.y, 2.0);
    EXPECT_EQ(camera.target.z, 31.5);
    EXPECT_EQ(camera.distance, 14.0);
    EXPECT_DOUBLE_EQ(camera.pitch, 1.1344640137963142);
    EXPECT_EQ(camera.yaw, 0.0);
}

// The frame step returns holding the game-state lock: another thread (the
// receive thread's hand-over) waits until the draw releases it.
TEST_F(GameScreenTest, theFrameStepReturnsHoldingTheGameStateLock) {
    game->update();
    bool taken = true;
    std::thread other([&] {
        taken = game->gameStateMutex.try_lock();
        if (taken) {
            game->gameStateMutex.unlock();
        }
    });
    other.join();
    EXPECT_FALSE(taken);
    game->releaseFrameLock();
    std::thread after([&] {
        taken = game->gameStateMutex.try_lock();
        if (taken) {
            game->gameStateMutex.unlock();
        }
    });
    after.join();
    EXPECT_TRUE(taken);
}

// The pump shows the warning at most every half second while the link is
// silent, and falls back to the return screen once it is dead, after
// draining every queue.
TEST_F(GameScreenTest, thePumpWarnsOfSilenceAndLeavesADeadLink) {
    game->connectionLost = true;
    manual.advance(600);
    frame();
    manual.advance(200);
    frame();
    manual.advance(301);
    frame();
    const auto calls = ui().calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(),
                         "addSystemMessage May have lost connection to server..."),
              2);
    EXPECT_EQ(window.pendingScreen.load(), nullptr);

    std::get<0>(game->queues.list).messages.emplace_back();
    game->connectionDead = true;
    frame();
    EXPECT_EQ(window.pendingScreen.load(), static_cast<ScreenBase*>(&returnTo));
    EXPECT_TRUE(std::get<0>(game->queues.list).messages.empty());
}

TEST_F(GameScreenTest, buttonsAndEnterDoNothing) {
    game->onButtonClicked(nullptr);
    EXPECT_FALSE(game->onEnterPressed());
}

struct MusicCase {
    int map;
    int32_t sound;
};

TEST(GameScreenMusic, eachMapHasItsMusic) {
    const MusicCase cases[] = {{0, 323},  {2, 324},  {16, 324}, {1, 1},     {15, 1},
                               {17, 325}, {20, 325}, {21, 326}, {22, 327},  {27, 327},
                               {28, 328}, {32, 328}, {29, 329}, {33, 329},  {34, 330},
                               {35, 0},   {999, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameScreen::mapMusicFor(c.map), c.sound) << c.map;
    }
}

TEST(RecentMessageIds, remembersTheLastHundredNumbers) {
    fillRecentMessageIds(7);
    EXPECT_TRUE(isDuplicateMessageId(7));
    for (int32_t n = 1000; n < 1100; ++n) {
        EXPECT_FALSE(isDuplicateMessageId(n)) << n;
    }
    EXPECT_FALSE(isDuplicateMessageId(7)) << "pushed out by 100 others";
    EXPECT_TRUE(isDuplicateMessageId(1099));
    EXPECT_TRUE(isDuplicateMessageId(1001));
    EXPECT_FALSE(isDuplicateMessageId(1000)) << "the oldest fell out";
}

// Sends captured by a stand-in server on 127.0.0.1: the game screen's
// socket points at it and shares its session key. The client reads the
// resend settings once per process (the resend pass its minimum wait and
// RESEND_DEBUG, each message class its own minimum wait), so a case that
// sets one runs in a process of its own (inAProcessOfItsOwn), however the
// program is started.
class ReliableSend : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        ASSERT_TRUE(server.bind("127.0.0.1", 0));
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectToAddress(server.getLocalAddress());
        }
        game->sessionKey = std::make_unique<AesKey>(key);
        game->connected = true;
    }

    // The ids of the datagrams that reached the server now, in arrival
    // order; AES ones decoded with the key, plain ones read as they are.
    std::vector<uint32_t> received() {
        std::vector<uint32_t> ids;
        for (;;) {
            BinaryData raw(0);
            BinaryData record = server.rxAesWithTimeout(key, 0.05, &raw);
            if (record.getType() == 63 || record.getType() == 0) {
                return ids;
            }
            BinaryData& message = record.getType() == 184 ? raw : record;
            uint32_t id = 0;
            message.rewind();
            EXPECT_TRUE(message.readNumber(&id, 4));
            ids.push_back(id);
        }
    }

    [[nodiscard]] size_t records() {
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        return game->resendList.size();
    }

    // Runs body in the test program started again for this case alone, in
    // which the settings are first read as body sets them.
    template <typename Body>
    static void inAProcessOfItsOwn(Body body) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                body();
                exitTestProcess(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    AesKey key;
    UdpSocket server;
};

// With the start values (round trip 0.5 s, minimum wait 0.2 s) the first
// resend comes 1.0 s after the first send; one retry means two sends.
TEST_F(ReliableSend, oneRetryGoesOutTwiceTheResendAfterOneSecond) {
    AesChatRequestMsg chat;
    chat.text = "hello";
    game->sendMsg(chat, 1, true);
    EXPECT_EQ(chat.id, 0u);
    EXPECT_EQ(game->sendSequence.load(), 1u);
    EXPECT_EQ(received(), std::vector<uint32_t>{0});
    manual.advance(999);
    game->resendReliable();
    EXPECT_TRUE(received().empty());
    manual.advance(1);
    game->resendReliable();
    EXPECT_EQ(received(), std::vector<uint32_t>{0}) << "the same number again";
    EXPECT_EQ(records(), 0u);
    manual.advance(5000);
    game->resendReliable();
    EXPECT_TRUE(received().empty());
}

TEST_F(ReliableSend, dueRecordsGoOutNewestFirstAndOthersWait) {
    AesCheckRepMsg first;
    AesCheckRepMsg second;
    AesCheckRepMsg third;
    game->sendMsg(first, 3, true);
    game->sendMsg(second, 3, true);
    manual.advance(500);
    game->sendMsg(third, 3, true);
    EXPECT_EQ(received(), (std::vector<uint32_t>{0, 1, 2}));
    manual.advance(500);
    game->resendReliable();
    EXPECT_EQ(received(), (std::vector<uint32_t>{1, 0})) << "the third is not due";
    ASSERT_EQ(records(), 3u);
    const std::lock_guard<OrderedMutex> lock(game->resendMutex);
    EXPECT_EQ(game->resendList[0].retriesLeft, 2u);
    EXPECT_EQ(game->resendList[2].retriesLeft, 3u);
    EXPECT_DOUBLE_EQ(game->resendList[0].nextSendTime, game->resendList[0].lastSendTime + 1.0);
}

TEST_F(ReliableSend, noRetriesSendsOnceAndStillTakesANumber) {
    AesCheckForPlayerMsg ask;
    game->sendMsg(ask, 0, true);
    game->sendOnce(ask);
    EXPECT_EQ(received(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(game->sendSequence.load(), 2u);
}

// Without a connection nothing is numbered or sent, and the next resend
// pass drops every record.
TEST_F(ReliableSend, withoutAConnectionNothingGoesAndTheListEmpties) {
    AesGetPfMsg pf;
    game->sendMsg(pf, 2, true);
    EXPECT_EQ(received().size(), 1u);
    game->connected = false;
    AesGetPfMsg later;
    game->sendMsg(later, 2, true);
    EXPECT_EQ(game->sendSequence.load(), 1u);
    manual.advance(5000);
    game->resendReliable();
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(records(), 0u);
}

// A short round trip and no minimum wait: the first resend still waits
// 0.05 s, the later ones only twice the round trip.
TEST_F(ReliableSend, theFiftyMillisecondFloorHoldsForTheFirstResendOnly) {
    inAProcessOfItsOwn([&] {
        ConfigMgr::getInstance()->setValue(ConfigKey::RESEND_MIN_WAIT_TIME, "0", false);
        game->roundTripTime = 0.01;
        AesSetPfMsg pf;
        game->sendMsg(pf, 3, true);
        game->resendReliable();  // reads the pass's minimum wait: 0
        ConfigMgr::getInstance()->setValue(ConfigKey::RESEND_MIN_WAIT_TIME, "0.2", false);
        EXPECT_EQ(received().size(), 1u);
        manual.advance(49);
        game->resendReliable();
        EXPECT_TRUE(received().empty());
        manual.advance(1);
        game->resendReliable();
        EXPECT_EQ(received().size(), 1u);
        manual.advance(20);
        game->resendReliable();
        EXPECT_EQ(received().size(), 1u) << "2 x 0.01 s later";
    });
}

// Each class reads the minimum wait at its own first send with retries
// and keeps it; a negative or non-finite value means the default 0.2 s.
TEST_F(ReliableSend, eachClassKeepsTheMinimumWaitItFirstRead) {
    inAProcessOfItsOwn([&] {
        ConfigMgr* config = ConfigMgr::getInstance();
        game->roundTripTime = 0.01;
        config->setValue(ConfigKey::RESEND_MIN_WAIT_TIME, "-1", false);
        AesRepVoteMsg vote;
        game->sendMsg(vote, 1, true);
        config->setValue(ConfigKey::RESEND_MIN_WAIT_TIME, "0.7", false);
        AesRepVoteMsg again;
        game->sendMsg(again, 1, true);
        AesSummonCmdMsg summon;
        game->sendMsg(summon, 1, true);
        config->setValue(ConfigKey::RESEND_MIN_WAIT_TIME, "0.2", false);
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        ASSERT_EQ(game->resendList.size(), 3u);
        for (const auto& [index, wait] : {std::pair<size_t, double>{0, 0.2}, {1, 0.2}, {2, 0.7}}) {
            const ResendRecord& r = game->resendList[index];
            EXPECT_NEAR(r.nextSendTime - r.firstSendTime, wait, 1e-6) << index;
        }
    });
}

TEST_F(ReliableSend, theDebugSettingPrintsEachResend) {
    inAProcessOfItsOwn([&] {
        ConfigMgr::getInstance()->setValue(ConfigKey::RESEND_DEBUG, "1", false);
        AesCheckRepMsg check;
        game->sendMsg(check, 1, true);
        manual.advance(1250);
        testing::internal::CaptureStdout();
        game->resendReliable();
        const std::string out = testing::internal::GetCapturedStdout();
        ConfigMgr::getInstance()->setValue(ConfigKey::RESEND_DEBUG, "0", false);
        EXPECT_EQ(out, "resending 0 after 1.25s to 127.0.0.1:" +
                           std::to_string(getPort(server.getLocalAddress())) + "\n");
    });
}

// The ready message goes out plain and is kept for five resends.
TEST_F(ReliableSend, theReadyMessageGoesPlainWithFiveRetries) {
    AesReadyForInitMsg ready("hello", 9);
    game->sendMsg(ready, 5, false);
    const std::lock_guard<OrderedMutex> lock(game->resendMutex);
    ASSERT_EQ(game->resendList.size(), 1u);
    EXPECT_FALSE(game->resendList[0].encrypted);
    EXPECT_EQ(game->resendList[0].retriesLeft, 5u);
}

// The stand-in interface of a long session keeps only its latest calls.
TEST(GameScreenStandInUi, keepsTheLatestCallsOnly) {
    RecordingGameUi ui;
    for (size_t i = 0; i <= RecordingGameUi::kCallsKept; ++i) {
        ui.addSystemMessage(std::to_string(i));
    }
    const std::vector<std::string> calls = ui.calls();
    ASSERT_EQ(calls.size(), RecordingGameUi::kCallsKept);
    EXPECT_EQ(calls.front(), "addSystemMessage 1");
    EXPECT_EQ(calls.back(), "addSystemMessage " + std::to_string(RecordingGameUi::kCallsKept));
}

}  // namespace
