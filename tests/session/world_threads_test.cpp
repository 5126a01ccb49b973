// The game screen's threads together for ten seconds: the stand-in server
// adds, re-adds, walks, removes, swings and charges players and NPCs, which
// the receive thread decodes into new entities, while the main thread
// pumps, draws and picks through the input slots. Pick ids, allocated on
// both threads, must stay unique among everything in the world, and every
// interface call stays on the main thread. Built for ThreadSanitizer too.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "core/config_mgr.h"
#include "net/msg/connection_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "support/common/private_data_home.h"
#include "support/peer/python_peer.h"
#include "world/entity.h"
#include "world/player.h"
#include "world_run.h"

namespace {

using namespace worldrun;

const bool kAppDataIsolated = (usePrivateDataHome(), true);

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kSoakSeconds = 10.0;
constexpr int kCreatures = 6;

// The own player and every listed or fading entity answer to pick ids that
// no other one answers to. A player answers for its hair and worn pieces as
// well, so each id is offered to every other creature. Under the lock.
std::string pickIdClash(GameScreen& game) {
    std::vector<Entity*> all{&game.player};
    for (const auto& entity : game.entities) {
        all.push_back(entity.get());
    }
    for (const auto& fading : game.fadingEntities) {
        all.push_back(fading.entity.get());
    }
    std::set<uint32_t> seen;
    for (Entity* entity : all) {
        if (!seen.insert(entity->pickId).second) {
            return "pick id " + std::to_string(entity->pickId) + " twice";
        }
        for (Entity* other : all) {
            const auto* player = dynamic_cast<const Player*>(other);
            if (other != entity && player != nullptr &&
                player->isPickId(static_cast<int32_t>(entity->pickId))) {
                return other->getName() + " answers to the pick id of " + entity->getName();
            }
        }
    }
    return "";
}

void soak() {
    Scenario s;
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
    config->setValue(ConfigKey::SHADOW_MAP_WIDTH, "512", false);
    config->setValue(ConfigKey::SHADOW_MAP_HEIGHT, "512", false);
    if (!kAppDataIsolated || !s.window.create("Emberquill", kWidth, kHeight, 24)) {
        s.check(false, "no window");
        s.finish();
    }
    useRecordingSounds();
    if (!loadContent()) {
        s.check(false, "content did not load");
        s.finish();
    }
    setLoginSessionKey(s.key);
    PythonPeer server("game_server.py", {keyHex(s.key)});
    if (!server.started() || server.ports().size() != 2) {
        s.check(false, "the game server did not start");
        s.finish();
    }
    const auto port = static_cast<uint16_t>(server.ports()[0]);

    StandIn fallback(&s.camera, &s.window, s.everyFrame);
    WatchedGame game(&s.camera, &s.window, &fallback, s.everyFrame);
    game.build();
    const auto ui = [&game]() -> RecordingGameUi& {
        return static_cast<RecordingGameUi&>(game.interface());
    };

    std::atomic<bool> soaking{false};
    std::atomic<bool> done{false};
    std::atomic<int> picks{0};
    std::atomic<size_t> mostEntities{0};
    std::mt19937 frameDice(7);
    s.everyFrame = [&] {
        const GLenum error = glGetError();
        s.check(error == GL_NO_ERROR, "GL error " + std::to_string(error) + " in a frame");
        if (done) {
            s.window.quit();
            return;
        }
        if (!soaking) {
            return;
        }
        // Point at a creature by its pick id, or at the ground beside the
        // own player, and move there with the buttons the dice give.
        MouseState mouse;
        {
            const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
            const std::string clash = pickIdClash(game);
            s.check(clash.empty(), clash);
            mostEntities = std::max(mostEntities.load(), game.entities.size());
            const size_t n = game.entities.size();
            const size_t chosen = frameDice() % (n + 1);
            s.window.pickedObjId =
                chosen < n ? game.entities[chosen]->pickId : ShaderMgr::kNoObjId;
            mouse.worldPoint = game.player.position + Vec3d(frameDice() % 5 - 2.0, 0, 2.0);
            game.cursorPointOverride = mouse.worldPoint;
        }
        mouse.leftDown = frameDice() % 4 == 0;
        mouse.rightDown = !mouse.leftDown && frameDice() % 4 == 0;
        s.window.mouse = mouse;
        game.mouseMove(mouse);
        {
            const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
            (void)game.entityUnderCursor();
        }
        ++picks;
    };
    const auto ask = [&](const std::string& command) { return server.ask(command); };

    std::thread director([&] {
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectTo("127.0.0.1", std::to_string(port));
        }
        s.check(ask(std::string("tool ") + EQ_RECORDS_GEN) == Words{"ok"}, "the record tool");
        game.handover(AesHandoverMsg("127.0.0.1", port, 28, "", "soak", 1, 1.0f), "Ann");
        s.window.pendingScreen = &game;
        s.check(waitFor([&] { return game.inWorld.load(); }, 30), "in the world");
        Vec3d own;
        {
            const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
            own = game.player.position;
        }
        const int ox = static_cast<int>(own.x);
        const int oz = static_cast<int>(own.z);

        // Half NPCs, half players of either town, around the own player;
        // each is added again and again, so the client replaces them.
        std::vector<std::string> adds;
        for (int i = 0; i < kCreatures; ++i) {
            const std::string x = " x=" + std::to_string(ox - 3 + i);
            const std::string z = " z=" + std::to_string(oz + 2 + i % 2);
            adds.push_back(i % 2 == 0 ? "add 86 name=\"Soak Npc " + std::to_string(i) +
                                            "\" id=" + std::to_string(900 + i) +
                                            " npcType=12 hostile=1" + x + z
                                      : "add 15 name=\"Soaker" + std::to_string(i) +
                                            "\" town=" + std::to_string(1 + i % 3 / 2) + x + z);
        }
        std::vector<std::string> refs(kCreatures);
        for (int i = 0; i < kCreatures; ++i) {
            const Words got = ask(adds[static_cast<size_t>(i)]);
            s.check(got.size() == 3 && got[0] == "ok", "add " + std::to_string(i));
            refs[static_cast<size_t>(i)] = got.size() == 3 ? got[2] : "id=0";
        }
        soaking = true;
        std::mt19937 dice(11);
        const auto end = Clock::now() + std::chrono::duration<double>(kSoakSeconds);
        int sent = 0;
        while (Clock::now() < end) {
            const size_t i = dice() % kCreatures;
            const std::string& ref = refs[i];
            switch (dice() % 5) {
                case 0: {
                    // A fresh record: a new entity takes the listed one's place.
                    const Words got = ask(adds[i]);
                    s.check(!got.empty() && got[0] == "ok", "add again");
                    break;
                }
                case 1:
                    s.check(ask("swing with " + ref)[0] == "ok", "swing");
                    break;
                case 2:
                    s.check(ask("charge with " + ref + " 5 1.0")[0] == "ok", "charge");
                    break;
                case 3:
                    s.check(ask("walk " + ref + " " + std::to_string(ox - 3 + dice() % 7) +
                                ".5 " + std::to_string(oz + 1 + dice() % 3) + ".5")[0] == "ok",
                            "walk");
                    break;
                default:
                    s.check(ask("remove " + ref)[0] == "ok", "remove");
                    break;
            }
            ++sent;
        }
        soaking = false;
        std::cerr << "soak: " << sent << " server messages, " << picks << " picking frames, at most "
                  << mostEntities << " creatures" << std::endl;
        s.check(sent > 50, "only " + std::to_string(sent) + " messages in the soak");
        s.check(picks > 20, "only " + std::to_string(picks) + " picking frames");
        s.check(mostEntities > 0, "no creature reached the world");
        s.check(game.inWorld, "the world was left");
        done = true;
    });

    s.window.pushScreen(&fallback);
    s.window.run(&fallback);
    director.join();
    s.check(ui().allCallsOn(s.mainThread), "an interface call off the main thread");
    s.finish();
}

TEST(WorldThreads, creaturesComeAndGoWhileTheMainThreadPumpsDrawsAndPicks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(soak(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
