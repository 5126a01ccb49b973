// World entry without GL: hand-over, world initialisation, map music and
// leaving, on a game screen whose interface records its calls, whose sounds
// play on a recording engine and whose sends reach a stand-in server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_fixture.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "scene/environment.h"
#include "scene/map_table.h"
#include "scene/terrain.h"
#include "return_screen.h"
#include "session/game_screen.h"
#include "support/common/manual_clock.h"
#include "support/common/private_data_home.h"
#include "world/npc.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

// The generated maps, read once per program (no GL needed to read them).
bool mapsLoaded() {
    static const bool loaded = [] {
        loadTerrainPack(std::string(EQ_CONTENT_DIR) + "pack5.zla");
        return terrainPackError.empty();
    }();
    return loaded;
}

class WorldEntry : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_TRUE(kAppDataIsolated);
        ASSERT_TRUE(mapsLoaded());
        startEngine();
        ASSERT_TRUE(server.bind("127.0.0.1", 0));
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectToAddress(server.getLocalAddress());
        }
        setLoginSessionKey(key);
        game = std::make_unique<GameScreen>(&camera, &window, &returnTo);
        game->environment = Environment::instance();
        game->sessionKey = std::make_unique<AesKey>(key);
    }

    void TearDown() override {
        game.reset();
        Screen::menuMusic = nullptr;
        SoundFixture::TearDown();
    }

    // What a worker (the selection worker or the receive thread) does.
    void onWorker(const std::function<void()>& work) { std::thread(work).join(); }

    // What the frame step does with the work threads left: runs it on the
    // main thread under the game-state lock. (The whole step would leave the
    // lock to a draw, which needs GL; the run-loop test makes that one.)
    void frame() {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->inbox.drain();
    }

    // The screens' music, on the recording engine, for this test.
    Sound& menuMusic() {
        music = std::make_unique<Sound>(Screen::kMenuMusicSound, true);
        Screen::menuMusic = music.get();
        return *music;
    }

    RecordingGameUi& ui() { return static_cast<RecordingGameUi&>(game->interface()); }

    // The types of the messages that reached the server, in arrival order.
    std::vector<uint64_t> received() {
        std::vector<uint64_t> types;
        for (;;) {
            BinaryData raw(0);
            const BinaryData record = server.rxAesWithTimeout(key, 0.1, &raw);
            if (record.getType() == 63 || record.getType() == 0) {
                return types;
            }
            types.push_back(record.getType() == 184 ? raw.getType() : record.getType());
        }
    }

    [[nodiscard]] size_t records() {
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        return game->resendList.size();
    }

    ManualClock manual;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    ReturnScreen returnTo{&camera, &window};
    AesKey key;
    UdpSocket server;
    std::unique_ptr<Sound> music;
    std::unique_ptr<GameScreen> game;
};

AesHandoverMsg handoverTo(uint16_t port, uint16_t map, const std::string& notice = "") {
    return AesHandoverMsg("127.0.0.1", port, map, notice, "ready-text", 77, 1.0f);
}

TEST_F(WorldEntry, handoverPointsTheSessionAtTheNewServerAndMap) {
    game->player.partyId = 5;
    game->entities.push_back(std::make_unique<Npc>());
    game->entities.push_back(std::make_unique<Npc>());
    game->groundItems.emplace_back(1);
    game->groundItemPositions.emplace_back(1, 2, 3);
    game->connectionLost = true;
    game->connectionDead = true;
    game->pendingAction = PendingAction::CastSpell;
    game->inWorld = true;
    game->gameInitReceived = true;
    game->connected = true;
    AesCheckRepMsg pending;
    game->sendMsg(pending, 3, true);
    (void)received();

    onWorker([&] { game->handover(handoverTo(40123, 28, "Welcome to the forest"), "Ann"); });

    {
        const std::lock_guard lock(socketMutex);
        EXPECT_EQ(loginSocket.getPeer(), makeAddress("127.0.0.1", 40123));
    }
    EXPECT_EQ(game->terrain, getMap(28));
    EXPECT_EQ(game->player.name, "Ann");
    EXPECT_TRUE(game->connected);
    EXPECT_FALSE(game->inWorld);
    EXPECT_FALSE(game->gameInitReceived);
    EXPECT_FALSE(game->connectionLost);
    EXPECT_FALSE(game->connectionDead);
    EXPECT_TRUE(game->readyForInitPending);
    EXPECT_EQ(game->readyForInitText, "ready-text");
    EXPECT_EQ(game->readyForInitNumber, 77);
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_TRUE(game->entities.empty());
    EXPECT_TRUE(game->groundItems.empty());
    EXPECT_TRUE(game->groundItemPositions.empty());
    ASSERT_NE(game->partyList, nullptr);
    EXPECT_EQ(game->partyList->partyId, 0u);
    EXPECT_TRUE(game->partyList->members.empty());
    EXPECT_EQ(game->player.partyId, 5u) << "the server ends the party, not the hand-over";
    EXPECT_EQ(records(), 1u) << "a request pending at a map change goes to the new server";

    EXPECT_TRUE(ui().calls().empty()) << "the worker reached the interface";
    frame();
    std::ostringstream map;
    map << "onMapChanged " << static_cast<const void*>(getMap(28));
    const std::vector<std::string> expected = {
        "clearQuests",
        "clearMapMarker",
        "addSystemMessage You left the party due to leaving the map",
        "setPartyList 0 0",
        map.str(),
        "setMapName " + mapAreaName(28),
        "hideMap",
        "addSystemMessage Welcome to the forest"};
    EXPECT_EQ(ui().calls(), expected);
    EXPECT_TRUE(ui().allCallsOn(std::this_thread::get_id()));
}

// A hand-over waits for the game-state lock, which the main thread holds
// from its frame step to its draw: it never lands inside a frame.
TEST_F(WorldEntry, handoverWaitsForTheFrameToEnd) {
    game->gameStateMutex.lock();
    std::thread worker([&] { game->handover(handoverTo(40123, 28), "Ann"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(game->connected) << "applied inside the frame";
    game->gameStateMutex.unlock();
    worker.join();
    EXPECT_TRUE(game->connected);
}

TEST_F(WorldEntry, worldInitialisationPlacesThePlayerOnTheGround) {
    game->handover(handoverTo(40123, 28), "Ann");
    Player zed("Zed");
    zed.position = Vec3d(40.5, 0.0, 45.5);
    const AesGameInitMsg init(3600.0f, 2.0f, 5, 3, 19, 2, 0.4f, 0.6f, 0.75f, Vec3d(1, 0, -2),
                              zed, 3, 4, 5);
    frame();
    ui().clearCalls();

    onWorker([&] { game->applyGameInit(init); });

    EXPECT_EQ(game->player.name, "Zed");
    const double ground = getMap(28)->getHeight(40.5, 45.5);
    EXPECT_EQ(game->player.position, Vec3d(40.5, ground, 45.5));
    EXPECT_EQ(game->lastConfirmedPosition, game->player.position);
    EXPECT_TRUE(game->inWorld);
    EXPECT_TRUE(game->gameInitReceived);
    EXPECT_TRUE(game->environmentInitPending);
    EXPECT_TRUE(game->playerPreparePending);
    EXPECT_TRUE(game->entitiesNeedPrepare);
    EXPECT_EQ(game->environment->getRainLevel(), 0.75f);
    EXPECT_EQ(game->environment->wind, Vec3d(1, 0, -2));
    EXPECT_EQ(game->environment->getTimeOfDay(), 3600.0);

    EXPECT_TRUE(ui().calls().empty()) << "the receive thread reached the interface";
    frame();
    EXPECT_EQ(ui().calls(), (std::vector<std::string>{"refreshSkills", "setDailyQuestLimit 3",
                                                      "setInitValues 4 5"}));
    EXPECT_TRUE(ui().allCallsOn(std::this_thread::get_id()));
}

// While the game screen is current, a map change restarts the music only
// when the new map's differs.
TEST_F(WorldEntry, mapMusicChangesOnlyWhenItDiffers) {
    Sound& playing = menuMusic();
    game->active = true;
    const struct {
        uint16_t map;
        int32_t sound;
        bool restarted;
    } steps[] = {{28, 328, true}, {30, 328, false}, {32, 328, false},
                 {29, 329, true}, {0, 323, true},   {35, 0, true}};
    for (const auto& step : steps) {
        onWorker([&] { game->handover(handoverTo(40123, step.map), "Ann"); });
        const auto before = std::count(engine->log.begin(), engine->log.end(), "play");
        frame();
        const auto plays = std::count(engine->log.begin(), engine->log.end(), "play") - before;
        EXPECT_EQ(plays, step.restarted ? 1 : 0) << "map " << step.map;
        EXPECT_EQ(playing.index(), step.sound) << "map " << step.map;
        EXPECT_EQ(game->mapMusicIndex, step.sound);
    }
}

// Entering plays the map's music whatever played before; leaving gives the
// screens their music back.
TEST_F(WorldEntry, enteringPlaysTheMapMusicAndLeavingRestoresTheScreens) {
    Sound& playing = menuMusic();
    playing.select(5);
    onWorker([&] { game->handover(handoverTo(getPort(server.getLocalAddress()), 28), "Ann"); });
    frame();
    EXPECT_EQ(playing.index(), 5) << "not current: the hand-over leaves the music to onEnter";

    game->onEnter();
    EXPECT_EQ(playing.index(), 328);
    EXPECT_TRUE(playing.isPlaying());
    game->onLeave();
    EXPECT_EQ(playing.index(), 5);
    EXPECT_TRUE(playing.isPlaying());
}

struct LeaveCase {
    const char* name;
    bool connected;
    bool inWorld;
    bool forced;
    bool logoutSent;
    bool fallsBack;
};

class WorldEntryLeave : public WorldEntry, public ::testing::WithParamInterface<LeaveCase> {};

// Leaving sends the logout request once when there is a world to log out
// of, and otherwise falls back to the return screen in the same switch;
// nothing of the session is left for the next entry.
TEST_P(WorldEntryLeave, logsOutOrFallsBackAndLeavesNothingBehind) {
    const LeaveCase& c = GetParam();
    onWorker([&] { game->handover(handoverTo(getPort(server.getLocalAddress()), 28), "Ann"); });
    game->onEnter();
    game->connected = c.connected;
    game->inWorld = c.inWorld;
    game->forcedLogout = c.forced;
    (void)received();
    // Work a thread left for frames that will not come.
    game->inbox.post([] {});
    game->handoverStamps[{1, 2}] = 3.0f;

    game->onLeave();

    const std::vector<uint64_t> expected =
        c.logoutSent ? std::vector<uint64_t>{TYPE_AES_LOGOUT_REQUEST} : std::vector<uint64_t>{};
    EXPECT_EQ(received(), expected);
    EXPECT_EQ(window.pendingScreen.load(),
              c.fallsBack ? static_cast<ScreenBase*>(&returnTo) : nullptr);
    EXPECT_EQ(records(), 0u) << "no record of this session is resent into the next";
    EXPECT_EQ(game->inbox.pending(), 0u);
    EXPECT_TRUE(game->handoverStamps.empty());
    EXPECT_EQ(game->receiveThreadHandle, nullptr);
    EXPECT_FALSE(game->active);
}

const LeaveCase kLeaveCases[] = {
    {"beforeTheHandover", false, false, false, false, true},
    {"beforeWorldEntry", true, false, false, false, true},
    {"inTheWorld", true, true, false, true, false},
    {"forcedOut", true, true, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(Session, WorldEntryLeave, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
