// World entry without GL: hand-over, world initialisation, map music and
// leaving, on a game screen whose interface records its calls, whose sounds
// play on a recording engine and whose sends reach a stand-in server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_fixture.h"
#include "audio/sound_system.h"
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
#include "world/item.h"
#include "world/item_info.h"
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

// The whole entry as the client makes it: the hand-over on the selection
// worker, the screen's entry, then the game init on the receive thread's
// behalf; and the frame step's part that carries out jobs and item uses.
class WorldEntryAgain : public WorldEntry {
protected:
    void TearDown() override {
        if (game && game->receiveThreadHandle) {
            game->onLeave();
        }
        WorldEntry::TearDown();
    }

    // Ann with 5 Small Red Potions in slot 0 and a Fishing Rod in slot 1.
    static Player ann() {
        Player record("Ann");
        record.position = Vec3d(40.5, 0.0, 45.5);
        auto potions = createItem(kSmallRedPotion);
        potions->setCount(5);
        EXPECT_TRUE(record.addToBag(*potions));
        EXPECT_TRUE(record.addToBag(*createItem(kFishingRodItemId)));
        return record;
    }

    void enter() {
        onWorker([&] { game->handover(handoverTo(getPort(server.getLocalAddress()), 28), "Ann"); });
        game->onEnter();
        const AesGameInitMsg init(43200.0f, 1.0f, 6, 2, 18, 2, 0.4f, 0.6f, 0.0f, Vec3d(), ann(),
                                  3, 0, 0);
        onWorker([&] { game->applyGameInit(init); });
        actionFrame();
    }

    void actionFrame() {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->inbox.drain();
        game->messagePump();
        game->executeAction();
    }

    // The voices of a sound that still play.
    size_t playing(int32_t soundIndex) const {
        const AudioWave* wave = SoundSystem::instance().source(soundIndex);
        size_t n = 0;
        for (const auto& [handle, voice] : engine->voices) {
            n += voice.wave == wave && voice.valid ? 1 : 0;
        }
        return n;
    }

    [[nodiscard]] size_t callsOf(const std::string& call) {
        const std::vector<std::string> made = ui().calls();
        return static_cast<size_t>(std::count(made.begin(), made.end(), call));
    }

    [[nodiscard]] bool jobsIdle() const {
        return game->manuRecipe == GameScreen::kNoRecipe &&
               game->alchemyRecipe == GameScreen::kNoRecipe && !game->fishingRequested &&
               !game->fishingActive;
    }

    static constexpr int32_t kSmallRedPotion = 3;
    static constexpr uint8_t kPotionSlot = 0;
    static constexpr uint8_t kRodSlot = 1;
};

// A job running when the player leaves, and the sound it keeps playing
// (-1: a one-shot that plays out by itself).
struct LeaveJobCase {
    const char* name;
    std::function<void(GameScreen&)> start;
    int32_t ownSound;
};

void PrintTo(const LeaveJobCase& c, std::ostream* out) { *out << c.name; }

const LeaveJobCase kLeaveJobCases[] = {
    {"manufacture", [](GameScreen& g) { g.requestManufacture(3, 1, 255, 3); }, 307},
    {"alchemy", [](GameScreen& g) { g.requestAlchemy(5, 2); }, -1},
    {"fishing",
     [](GameScreen& g) {
         g.useItem(1, *g.player.getBagItem(1), Vec3d(42.5, 0.0, 45.5), 50);
     },
     314},
};

class WorldEntryLeaveJob : public WorldEntryAgain,
                           public ::testing::WithParamInterface<LeaveJobCase> {};

// Leaving ends the running job and silences it: no manufacture loop plays
// on over the selection screens, and the next entry neither says that
// fishing was interrupted nor shows the aborted fishing bar.
TEST_P(WorldEntryLeaveJob, leavingEndsTheRunningJobAndItsSound) {
    const LeaveJobCase& c = GetParam();
    enter();
    c.start(*game);
    actionFrame();
    ASSERT_FALSE(jobsIdle());
    if (c.ownSound >= 0) {
        ASSERT_EQ(playing(c.ownSound), 1u);
    }
    ui().clearCalls();

    game->onLeave();
    EXPECT_TRUE(jobsIdle());
    if (c.ownSound >= 0) {
        EXPECT_EQ(playing(c.ownSound), 0u) << "still playing after leaving";
    }
    manual.advance(1000);
    enter();
    EXPECT_TRUE(jobsIdle());
    EXPECT_FALSE(game->isFishingAborted());
    EXPECT_EQ(callsOf("addSystemMessage Fishing interrupted"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Session, WorldEntryLeaveJob, ::testing::ValuesIn(kLeaveJobCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A manufacture ends when the map changes under it, and one asked for
// before an entry never starts in the world entered.
class WorldEntryJobEnd : public WorldEntryAgain, public ::testing::WithParamInterface<bool> {};

TEST_P(WorldEntryJobEnd, aMapChangeOrANewEntryEndsTheManufacture) {
    const bool mapChange = GetParam();
    if (mapChange) {
        enter();
        game->requestManufacture(3, 1, 255, 3);
        actionFrame();
        ASSERT_EQ(playing(307), 1u);
        onWorker([&] { game->handover(handoverTo(getPort(server.getLocalAddress()), 30), "Ann"); });
        actionFrame();
    } else {
        game->requestManufacture(3, 1, 255, 3);
        enter();
    }
    EXPECT_TRUE(jobsIdle());
    EXPECT_EQ(playing(307), 0u);
    EXPECT_FALSE(game->manuStarted);
}

INSTANTIATE_TEST_SUITE_P(Session, WorldEntryJobEnd, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "mapChange" : "newEntry"; });

// A potion waiting on its use delay belongs to the world it was used in.
TEST_F(WorldEntryAgain, leavingDropsTheQueuedItemUse) {
    enter();
    game->nextConsumeTime = game->actionClock.getSeconds() + 5.0;
    game->useItem(kPotionSlot, *game->player.getBagItem(kPotionSlot), Vec3d(), 50);
    actionFrame();
    ASSERT_EQ(game->consumeSlot, kPotionSlot);

    game->onLeave();
    EXPECT_EQ(game->consumeItem, nullptr);
    EXPECT_EQ(game->consumeSlot, kNoBagSlot);
    enter();
    (void)received();
    manual.advance(6000);
    actionFrame();
    const std::vector<uint64_t> sent = received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), uint64_t{TYPE_AES_CONSUME_REQUEST}), 0)
        << "a use nobody asked for in this session";
}

}  // namespace
