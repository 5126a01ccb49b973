// The game screen's threads together for seconds at a time, while the
// main thread pumps and draws. In one soak the stand-in server adds,
// re-adds, walks, removes, swings and charges players and NPCs, which the
// receive thread decodes into new entities, and the main thread picks
// through the input slots: pick ids, allocated on both threads, must stay
// unique among everything in the world. In the other it sends ground grids,
// drops, quest lists and party lists, whose records the receive thread
// carries into the pump: the two ground lists keep one length and the
// lists arrive. In a third the window is minimised while thousands of
// creature messages arrive: they are applied without drawing, the queues
// stay short, and the restored window draws the world as the server left
// it. Every interface call stays on the main thread. Built for
// ThreadSanitizer too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "net/msg/connection_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "platform/window/input_injection.h"
#include "support/peer/python_peer.h"
#include "world/entity.h"
#include "world/player.h"
#include "world_run.h"

namespace {

using namespace worldrun;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kSoakSeconds = 10.0;
// A soak goes on past its seconds until it has done the least work its
// checks ask for, so that a machine loaded by other tests (a sanitizer
// build beside a full run) makes it longer, not failed; this is its limit.
constexpr double kSoakLongestSeconds = 90.0;
// The least work of a soak: server messages sent, frames drawn.
constexpr int kLeastMessages = 51;
constexpr int kLeastFrames = 21;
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

// One soak's own part: what it does at the start of every frame while the
// soak runs (main thread, no lock held), and what the director does once
// the player stands in the world on the tile (ox, oz), returning when the
// soak is over with the number of server messages sent.
struct SoakPlan {
    std::function<void(WatchedGame&)> frame;
    std::function<int(WatchedGame& game, const std::function<Words(const std::string&)>& ask,
                      int ox, int oz)>
        serve;
};

// The window, the content, the server and the game screen of a soak, run
// in the window's loop; ends the process with the soak's result.
[[noreturn]] void soak(Scenario& s, const SoakPlan& plan) {
    openWindow(s, kWidth, kHeight);
    const std::unique_ptr<PythonPeer> started = startGameServer(s);
    PythonPeer& server = *started;
    const auto port = static_cast<uint16_t>(server.ports()[0]);

    StandIn fallback(&s.camera, &s.window, s.everyFrame);
    WatchedGame game(&s.camera, &s.window, &fallback, s.everyFrame);
    game.build();
    const auto ui = [&game]() -> RecordingGameUi& {
        return static_cast<RecordingGameUi&>(game.interface());
    };

    std::atomic<bool> soaking{false};
    std::atomic<bool> done{false};
    s.everyFrame = [&] {
        const GLenum error = glGetError();
        s.check(error == GL_NO_ERROR, "GL error " + std::to_string(error) + " in a frame");
        if (done) {
            s.window.quit();
            return;
        }
        if (soaking) {
            plan.frame(game);
        }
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
        soaking = true;
        const int sent =
            plan.serve(game, ask, static_cast<int>(own.x), static_cast<int>(own.z));
        soaking = false;
        s.check(sent >= kLeastMessages, "only " + std::to_string(sent) + " messages in the soak");
        s.check(game.inWorld, "the world was left");
        done = true;
    });

    s.window.pushScreen(&fallback);
    s.window.run(&fallback);
    director.join();
    s.check(ui().allCallsOn(s.mainThread), "an interface call off the main thread");
    s.finish();
}

// Sends the soak's commands, each chosen by the dice, with the pause after
// each: for the soak's seconds, then on until `enough` holds of the number
// sent, within the longest soak. Returns the number sent.
int serveFor(const std::function<void(std::mt19937&)>& one,
             const std::function<bool(int)>& enough,
             std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    std::mt19937 dice(11);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(kSoakSeconds);
    const auto longest = start + std::chrono::duration<double>(kSoakLongestSeconds);
    int sent = 0;
    while (Clock::now() < longest && (Clock::now() < end || !enough(sent))) {
        one(dice);
        ++sent;
        std::this_thread::sleep_for(pause);
    }
    return sent;
}

void creatureSoak() {
    Scenario s;
    std::atomic<int> picks{0};
    std::atomic<size_t> mostEntities{0};
    std::mt19937 frameDice(7);
    SoakPlan plan;
    // Point at a creature by its pick id, or at the ground beside the own
    // player, and move there with the buttons the dice give.
    plan.frame = [&](WatchedGame& game) {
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
    plan.serve = [&](WatchedGame& /*game*/, const auto& ask, int ox, int oz) {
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
        const auto enough = [&](int sent) {
            return sent >= kLeastMessages && picks >= kLeastFrames;
        };
        std::vector<std::string> refs(kCreatures);
        for (int i = 0; i < kCreatures; ++i) {
            const Words got = ask(adds[static_cast<size_t>(i)]);
            s.check(got.size() == 3 && got[0] == "ok", "add " + std::to_string(i));
            refs[static_cast<size_t>(i)] = got.size() == 3 ? got[2] : "id=0";
        }
        const int sent = serveFor([&](std::mt19937& dice) {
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
        }, enough);
        std::cerr << "soak: " << sent << " server messages, " << picks << " picking frames, at most "
                  << mostEntities << " creatures" << std::endl;
        s.check(picks >= kLeastFrames, "only " + std::to_string(picks) + " picking frames");
        s.check(mostEntities > 0, "no creature reached the world");
        return sent;
    };
    soak(s, plan);
}

// The kit's id-only item records, which grids and drops carry.
const char* const kGroundRecords[] = {"red-potion.18", "gold.20", "chain-mail.22",
                                      "long-sword.38"};

// The pace of the ground soak's server: the commands need no tool, and a
// server as fast as its pipe would bury the pump (some 2000 messages a
// second) rather than run beside it.
constexpr std::chrono::milliseconds kGroundPause{10};

void groundSoak() {
    Scenario s;
    std::atomic<int> frames{0};
    std::atomic<size_t> mostItems{0};
    std::atomic<size_t> mostQuests{0};
    std::atomic<size_t> mostMembers{0};
    SoakPlan plan;
    // The two ground lists change together under the lock; what the pump
    // applied is read there too.
    plan.frame = [&](WatchedGame& game) {
        const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
        s.check(game.groundItems.size() == game.groundItemPositions.size(),
                "ground lists of " + std::to_string(game.groundItems.size()) + " and " +
                    std::to_string(game.groundItemPositions.size()));
        mostItems = std::max(mostItems.load(), game.groundItems.size());
        mostQuests = std::max(
            mostQuests.load(), static_cast<RecordingGameUi&>(game.interface()).quests().size());
        if (game.partyList) {
            mostMembers = std::max(mostMembers.load(), game.partyList->members.size());
        }
        ++frames;
    };
    plan.serve = [&](WatchedGame& /*game*/, const auto& ask, int ox, int oz) {
        const auto ok = [&](const std::string& command) {
            const Words got = ask(command);
            s.check(!got.empty() && got[0] == "ok", command);
        };
        const auto enough = [&](int sent) {
            return sent >= kLeastMessages && frames >= kLeastFrames;
        };
        const int sent = serveFor([&](std::mt19937& dice) {
            const auto record = [&] { return std::string(kGroundRecords[dice() % 4]); };
            switch (dice() % 4) {
                case 0: {
                    // Up to 6 x 6 tiles around the player, a third of
                    // them holding an item; one tile is the single-tile
                    // update.
                    const int w = 1 + static_cast<int>(dice() % 6);
                    const int h = 1 + static_cast<int>(dice() % 6);
                    std::string command = "grid " + std::to_string(ox - w / 2) + " " +
                                          std::to_string(oz - h / 2) + " " + std::to_string(w) +
                                          " " + std::to_string(h);
                    for (int i = 0; i < w * h; ++i) {
                        if (dice() % 3 == 0) {
                            command += " " + std::to_string(i) + "=" + record();
                        }
                    }
                    ok(command);
                    break;
                }
                case 1:
                    ok("drop " + record() + " " + std::to_string(ox - 3 + dice() % 7) + ".25 " +
                       std::to_string(oz - 3 + dice() % 7) + ".75");
                    break;
                case 2:
                    ok(dice() % 2 == 0 ? "sample AesQuestListMsg" : "quests 102 104");
                    break;
                default: {
                    std::string members;
                    for (uint32_t i = 0, n = dice() % 5; i < n; ++i) {
                        members += std::string(members.empty() ? "" : ",") + "[\"Member" +
                                   std::to_string(i) + "\"," + std::to_string(dice() % 256) +
                                   ",128,64]";
                    }
                    ok("sample AesPartyListMsg members=[" + members + "]");
                    break;
                }
            }
        }, enough, kGroundPause);
        std::cerr << "soak: " << sent << " server messages, " << frames << " frames, at most "
                  << mostItems << " ground items, " << mostQuests << " quests and "
                  << mostMembers << " party members" << std::endl;
        s.check(frames >= kLeastFrames, "only " + std::to_string(frames) + " frames");
        s.check(mostItems > 0, "no ground item reached the world");
        s.check(mostQuests == 5, "the quest lists did not arrive");
        s.check(mostMembers > 0, "no party list arrived");
        return sent;
    };
    soak(s, plan);
}

// The messages waiting in every queue of the game screen. Any thread.
size_t queuedMessages(GameScreen& game) {
    size_t n = 0;
    forEachQueue(game.queues, [&n](auto& queue, const QueueInfo&) {
        const std::lock_guard<OrderedMutex> lock(queue.mutex);
        n += queue.messages.size();
    });
    return n;
}

// The object ids of the window's last picked frame, bottom row first.
std::vector<uint32_t> pickedFrameIds(const GlWindow& window) {
    std::vector<uint32_t> ids(static_cast<size_t>(window.width) *
                              static_cast<size_t>(window.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window.resolveFbo);
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, window.width, window.height, GL_RED_INTEGER, GL_UNSIGNED_INT, ids.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return ids;
}

// Resident memory of the process, in megabytes.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t total = 0;
    uint64_t resident = 0;
    statm >> total >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// A creature as the soak tells it: a player by name, an NPC by its id.
std::string creatureKey(const Entity& entity) {
    return dynamic_cast<const Player*>(&entity) != nullptr
               ? entity.getName()
               : "#" + std::to_string(entity.getId());
}

// Entity messages sent while the window is minimised: many thousands, most
// of them carrying a whole creature record.
constexpr int kMinimisedMessages = 6000;
// Far below the messages sent: the pump keeps up while nothing is drawn.
constexpr size_t kMostQueuedWhileMinimised = 1000;

void minimisedSoak() {
    Scenario s;
    std::atomic<bool> minimisedSeen{false};
    std::atomic<int> minimisedUpdates{0};
    std::atomic<bool> restoreSent{false};
    std::atomic<int> restoredUpdates{0};
    std::atomic<bool> pictureChecked{false};
    SoakPlan plan;
    plan.frame = [&](WatchedGame& game) {
        if (!s.window.notMinimised) {
            minimisedSeen = true;
            ++minimisedUpdates;
            return;
        }
        if (!restoreSent || pictureChecked || ++restoredUpdates < 3) {
            return;
        }
        // The frame before this one was drawn after the restore, and picked:
        // every creature the world holds shows in it.
        const std::vector<uint32_t> ids = pickedFrameIds(s.window);
        const std::set<uint32_t> shown(ids.begin(), ids.end());
        const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
        for (const auto& entity : game.entities) {
            const auto* player = dynamic_cast<const Player*>(entity.get());
            const bool seen = std::any_of(shown.begin(), shown.end(), [&](uint32_t id) {
                return id == entity->pickId ||
                       (player != nullptr && player->isPickId(static_cast<int32_t>(id)));
            });
            s.check(seen, creatureKey(*entity) + " is not drawn after the restore");
        }
        pictureChecked = true;
    };
    plan.serve = [&](WatchedGame& game, const auto& ask, int ox, int oz) {
        // Six creatures in two rows in front of the own player, each at home
        // on its tile: NPCs 950, 952 and 954 and the players Idler1, 3 and 5.
        std::vector<std::string> refs;
        std::vector<std::string> homes;
        for (int i = 0; i < kCreatures; ++i) {
            const int x = ox - 3 + i;
            const int z = oz + 2 + i % 2;
            const std::string at = " x=" + std::to_string(x) + " z=" + std::to_string(z);
            const Words got = ask(i % 2 == 0 ? "add 86 id=" + std::to_string(950 + i) +
                                                   " npcType=12" + at
                                             : "add 15 name=\"Idler" + std::to_string(i) +
                                                   "\" town=1" + at);
            s.check(got.size() == 3 && got[0] == "ok", "add " + std::to_string(i));
            refs.push_back(got.size() == 3 ? got[2] : "id=0");
            homes.push_back("(" + std::to_string(x) + ".5,0.0," + std::to_string(z) + ".5)");
        }
        input_injection::minimised(true);
        s.check(waitFor([&] { return minimisedSeen.load(); }, 5),
                "no update while the window is minimised");
        const double residentBefore = residentMegabytes();
        size_t mostQueued = 0;
        std::mt19937 dice(5);
        int sent = 0;
        for (; sent < kMinimisedMessages; ++sent) {
            const size_t i = dice() % kCreatures;
            const std::string& ref = refs[i];
            switch (dice() % 4) {
                case 0:
                    // Swinging where it stands: a swing from elsewhere walks
                    // the attacker there.
                    s.check(ask("swing with " + ref + " position=" + homes[i])[0] == "ok",
                            "swing");
                    break;
                case 1:
                    s.check(ask("charge with " + ref + " 5 1.0")[0] == "ok", "charge");
                    break;
                case 2:
                    s.check(ask("walk " + ref + " " + std::to_string(ox - 3 + dice() % 7) +
                                ".5 " + std::to_string(oz + 2 + dice() % 2) + ".5")[0] == "ok",
                            "walk");
                    break;
                default:
                    s.check(ask("sample AesOwnerUpdateMsg")[0] == "ok", "owner update");
                    break;
            }
            if (sent % 50 == 0) {
                mostQueued = std::max(mostQueued, queuedMessages(game));
            }
        }
        // Everything sent is taken (acknowledged) and applied before the
        // last messages: a record-carrying swing applied in the same pump as
        // a removal would bring its creature back.
        s.check(waitFor([&] { return ask("pending") == Words{"ok"}; }, 10),
                "the burst was not acknowledged");
        s.check(waitFor([&] { return queuedMessages(game) == 0; }, 10),
                "the burst was not applied");
        // Half the creatures leave and each of the others walks to the tile
        // one of them left: the world at the restore holds these, standing
        // where they were sent.
        std::map<std::string, Vec3d> staying;
        for (int i = 0; i < kCreatures; ++i) {
            const std::string& ref = refs[static_cast<size_t>(i)];
            if (i < kCreatures / 2) {
                s.check(ask("remove " + ref)[0] == "ok", "remove");
            } else {
                const int left = i - kCreatures / 2;
                const int x = ox - 3 + left;
                const int z = oz + 2 + left % 2;
                s.check(ask("walk " + ref + " " + std::to_string(x) + ".5 " +
                            std::to_string(z) + ".5")[0] == "ok",
                        "walk to a tile left");
                const std::string key = i % 2 == 0 ? "#" + std::to_string(950 + i)
                                                   : "Idler" + std::to_string(i);
                staying[key] = Vec3d(x + 0.5, 0, z + 0.5);
            }
            ++sent;
        }
        const auto worldIsAsSent = [&] {
            const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
            return game.entities.size() == staying.size() &&
                   std::all_of(game.entities.begin(), game.entities.end(), [&](const auto& e) {
                       const auto found = staying.find(creatureKey(*e));
                       return found != staying.end() &&
                              std::abs(e->position.x - found->second.x) < 0.01 &&
                              std::abs(e->position.z - found->second.z) < 0.01;
                   });
        };
        s.check(waitFor(worldIsAsSent, 10), "the last messages were not applied while minimised");
        size_t held = 0;
        {
            const std::lock_guard<OrderedMutex> lock(game.gameStateMutex);
            held = game.entities.size() + game.fadingEntities.size();
        }
        const double grown = residentMegabytes() - residentBefore;
        std::cerr << "minimised: " << sent << " server messages, " << minimisedUpdates
                  << " updates, at most " << mostQueued << " queued, " << held
                  << " creatures held, resident memory grown by " << grown << " MB" << std::endl;
        s.check(mostQueued < kMostQueuedWhileMinimised,
                std::to_string(mostQueued) + " messages queued while minimised");
        s.check(held == staying.size(), std::to_string(held) + " creatures held");
        restoreSent = true;
        input_injection::minimised(false);
        s.check(waitFor([&] { return pictureChecked.load(); }, 10),
                "no frame drawn after the restore");
        return sent;
    };
    soak(s, plan);
}

TEST(WorldThreads, creaturesComeAndGoWhileTheMainThreadPumpsDrawsAndPicks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(creatureSoak(), ::testing::ExitedWithCode(0), "");
}

TEST(WorldThreads, groundItemsQuestsAndPartiesArriveWhileTheMainThreadPumpsAndDraws) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(groundSoak(), ::testing::ExitedWithCode(0), "");
}

TEST(WorldThreads, aMinimisedWindowAppliesThousandsOfCreatureMessagesAndRestoresToTheCurrentWorld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(minimisedSoak(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
