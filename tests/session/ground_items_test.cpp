// The ground items without GL: grids, drops and pick-up answers go into
// their queues and one pump applies them to a game screen on a small flat
// map, whose sounds play on a recording engine and whose interface records
// its calls. Then the bounds of a ground grid from the server: a child
// process under an address-space limit receives grids through the real
// receive thread from the stand-in game server and pumps them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handler_fixture.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/item_msgs.h"
#include "net/socket.h"
#include "net/socket_address.h"
#include "scene/earth_effects.h"
#include "scene/environment.h"
#include "session/game_screen.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

using Calls = std::vector<std::string>;

constexpr int32_t kDropSound = 3;
constexpr int32_t kPickUpSound = 289;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

const Item kPotion(7);
const Weapon kSword(1005);
const Armor kHelmet(3);

// One ground item as the screen holds it.
struct Lying {
    BinaryData record;
    Vec3d at;
    bool operator==(const Lying& o) const {
        return record == o.record && at.x == o.at.x && at.y == o.at.y && at.z == o.at.z;
    }
};

std::ostream& operator<<(std::ostream& out, const Lying& l) {
    return out << "{type " << l.record.getType() << " at (" << l.at.x << ", " << l.at.y << ", "
               << l.at.z << ")}";
}

Lying lying(const Item& item, double x, double z) {
    return {item.getIdBinary(), Vec3d(x, 0, z)};
}

// The grid as the receive thread hands it on: built from entries in tile
// order, packed and read back.
AesGroundInfoMsg received(const std::vector<GroundEntry>& entries) {
    BinaryData packed = AesGroundInfoMsg(entries).pack();
    AesGroundInfoMsg msg;
    EXPECT_TRUE(msg.unpack(packed));
    return msg;
}

GroundEntry tile(double x, double z, const Item* item = nullptr, uint16_t effect = 0) {
    return {Vec3d(x, 0, z), item, effect};
}

// The world fixture; the own player stands on tile (10, 10).
class GroundItems : public WorldHandlerFixture {
protected:
    // One pump; the interface calls it made.
    Calls pumpCalls() {
        ui().clearCalls();
        pump();
        return ui().calls();
    }

    size_t tremors() const {
        size_t n = 0;
        for (const auto& effect : Environment::instance()->getEffects()) {
            n += dynamic_cast<const TremorEffect*>(effect.get()) != nullptr ? 1 : 0;
        }
        return n;
    }

    // Puts items on the ground as a grid would, without drawing their icons:
    // an icon count that stays 0 afterwards shows that nothing redrew them.
    void lay(const std::vector<Lying>& items) {
        for (const Lying& l : items) {
            game->groundItems.push_back(l.record);
            game->groundItemPositions.push_back(l.at);
        }
        game->groundItemGfx.clear();
    }

    std::vector<Lying> onGround() const {
        std::vector<Lying> items;
        EXPECT_EQ(game->groundItems.size(), game->groundItemPositions.size());
        for (size_t i = 0; i < game->groundItems.size(); ++i) {
            items.push_back({game->groundItems[i], game->groundItemPositions[i]});
        }
        return items;
    }

    uint64_t icons() const { return game->groundItemGfx.getDrawCount(); }
};

// --- Drops ---

struct Drop {
    const Item* item;
    double x;
    double z;
};

struct DropCase {
    const char* name;
    std::vector<Drop> drops;  // applied in one pump, in order
    std::vector<Lying> after;
    size_t taken;  // drops that played their sound and raised their dust
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

const DropCase kDropCases[] = {
    {"theSecondOnOneTileReplacesTheFirst",
     {{&kPotion, 3.2, 5.5}, {&kSword, 3.9, 5.1}},
     {lying(kSword, 3.9, 5.1)},
     2},
    {"minusAHalfLiesOnTileMinusOne",
     {{&kPotion, 0.2, 5.5}, {&kHelmet, -0.9, 5.5}, {&kSword, -0.5, 5.5}},
     {lying(kPotion, 0.2, 5.5), lying(kSword, -0.5, 5.5)},
     3},
    {"aNaNXAddsNothing",
     {{&kPotion, 3.2, 5.5}, {&kSword, kNaN, 5.5}},
     {lying(kPotion, 3.2, 5.5)},
     1},
    {"aNaNZAddsNothing", {{&kSword, 3.2, kNaN}}, {}, 0},
    {"anInfiniteXAddsNothing", {{&kSword, -kInfinity, 5.5}}, {}, 0},
};

class GroundDrops : public GroundItems, public ::testing::WithParamInterface<DropCase> {
protected:
    void SetUp() override { GroundItems::SetUp(); }
    void TearDown() override { GroundItems::TearDown(); }
};

TEST_P(GroundDrops, keepOneItemATileWithASoundAndDustEach) {
    const DropCase& c = GetParam();
    for (const Drop& d : c.drops) {
        post(AesDropItemMsg(*d.item, Vec3d(d.x, 7.0, d.z)));
    }
    pump();
    EXPECT_EQ(onGround(), c.after);
    EXPECT_EQ(soundsPlayed(), std::vector<int32_t>(c.taken, kDropSound));
    EXPECT_EQ(tremors(), c.taken);
    EXPECT_EQ(Environment::instance()->getEffectCount(), c.taken) << "dust is all a drop adds";
    EXPECT_EQ(icons(), c.after.size());
}

INSTANTIATE_TEST_SUITE_P(GroundItems, GroundDrops, ::testing::ValuesIn(kDropCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Grids ---

TEST_F(GroundItems, aGridReplacesEveryItemAlsoOutsideItsRectangle) {
    lay({lying(kPotion, 100.5, 3.5), lying(kHelmet, 7.5, 21.5), lying(kSword, -40.0, -40.0)});
    // Two x values and three z values, z fastest: cell 0 is (7, 20), cell 4
    // is (8, 21).
    apply(received({tile(7, 20, &kSword), tile(7, 21), tile(7, 22), tile(8, 20),
                    tile(8, 21, &kPotion), tile(8, 22)}));
    EXPECT_EQ(onGround(), (std::vector<Lying>{lying(kSword, 7, 20), lying(kPotion, 8, 21)}));
    EXPECT_EQ(icons(), 2u);
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(GroundItems, anEmptyGridClearsTheGround) {
    lay({lying(kPotion, 3.5, 3.5)});
    apply(received({tile(3, 3), tile(3, 4)}));
    EXPECT_TRUE(onGround().empty());
    EXPECT_EQ(icons(), 0u);
}

// A grid of one tile changes that tile alone and starts no ground effect
// (which needs a map's ground cells; the drawing tests see the cells).
struct SingleCase {
    const char* name;
    const Item* item;  // the tile's record; null: empty
    std::vector<Lying> after;
};

void PrintTo(const SingleCase& c, std::ostream* out) {
    *out << c.name;
}

const SingleCase kSingleCases[] = {
    {"anEmptyRecordTakesTheTilesItem", nullptr, {lying(kHelmet, 6.5, 9.5)}},
    {"aRecordReplacesIt", &kSword, {lying(kHelmet, 6.5, 9.5), lying(kSword, 5, 9)}},
};

class GroundSingleTile : public GroundItems, public ::testing::WithParamInterface<SingleCase> {
protected:
    void SetUp() override { GroundItems::SetUp(); }
    void TearDown() override { GroundItems::TearDown(); }
};

TEST_P(GroundSingleTile, changesOnlyItsTileAndStartsNoEffect) {
    const SingleCase& c = GetParam();
    lay({lying(kPotion, 5.7, 9.2), lying(kHelmet, 6.5, 9.5)});
    apply(received({tile(5.1, 9.9, c.item, AesGroundInfoMsg::effectEntry(1, 30))}));
    EXPECT_EQ(onGround(), c.after);
    EXPECT_EQ(icons(), c.after.size());
    EXPECT_EQ(Environment::instance()->getEffectCount(), 0u);
    EXPECT_TRUE(soundsPlayed().empty());
}

INSTANTIATE_TEST_SUITE_P(GroundItems, GroundSingleTile, ::testing::ValuesIn(kSingleCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Grids that disagree with themselves change nothing but their line; the
// single-tile form still redraws the icons.
TEST_F(GroundItems, inconsistentGridsPrintTheirLinesAndKeepTheGround) {
    const std::vector<Lying> before = {lying(kPotion, 5.5, 9.5)};
    struct Case {
        const char* name;
        uint64_t cells;
        size_t records;
        size_t effects;
        const char* line;
        uint64_t iconsAfter;
    };
    const Case cases[] = {
        {"oneRecordTooFew", 6, 5, 6, "error updating ground info 5 6\n", 0},
        {"aSingleTileWithTwoRecords", 1, 2, 2, "error w/single ground info 2\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->groundItems.clear();
        game->groundItemPositions.clear();
        lay(before);
        AesGroundInfoMsg msg;
        msg.minX = 5;
        msg.minZ = 9;
        msg.maxX = c.cells == 1 ? 5 : 6;
        msg.maxZ = c.cells == 1 ? 9 : 11;
        msg.cellCount = c.cells;
        for (size_t i = 0; i < c.records; ++i) {
            msg.cellRecords.push_back(i == 0 ? kSword.getIdBinary() : BinaryData());
        }
        msg.cellEffects.assign(c.effects, 0);
        testing::internal::CaptureStderr();
        apply(msg);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(onGround(), before);
        EXPECT_EQ(icons(), c.iconsAfter);
    }
}

// --- Removing and the icons ---

TEST_F(GroundItems, removingWhereNothingLiesLeavesTheIconsAlone) {
    lay({lying(kPotion, 5.5, 9.5), lying(kSword, 5.9, 9.1)});
    {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->removeGroundItemAt(Vec3d(6.0, 0, 9.5));
    }
    EXPECT_EQ(icons(), 0u) << "nothing was redrawn";
    {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->removeGroundItemAt(Vec3d(5.0, 0, 9.99));
    }
    EXPECT_EQ(onGround(), (std::vector<Lying>{lying(kSword, 5.9, 9.1)})) << "the first on the tile";
    EXPECT_EQ(icons(), 1u);
}

// On flat ground an icon lies 0.05 above the square, on its middle, as a
// square of side 1 (1.5 for a weapon) turned about the vertical; a record
// that makes no item stays on the ground without an icon.
TEST_F(GroundItems, iconsLieFlatOnTheirSquareAndABadRecordGetsNone) {
    lay({lying(kPotion, 3.2, 4.9), {BinaryData(77), Vec3d(5.5, 0, 5.5)}, lying(kSword, 6.0, 7.0)});
    testing::internal::CaptureStderr();
    {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        game->rebuildGroundItemIcons();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "unknown item 77\nerror adding to item2dgfx, create failed\n");
    ASSERT_EQ(icons(), 2u);
    EXPECT_EQ(onGround().size(), 3u);
    const struct {
        double x;
        double z;
        float side;
    } expected[] = {{3.5, 4.5, 1.0f}, {6.5, 7.5, 1.5f}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Particle& p = game->groundItemGfx.particles[i];
        EXPECT_FLOAT_EQ(p.position[0], static_cast<float>(expected[i].x));
        EXPECT_FLOAT_EQ(p.position[1], static_cast<float>(kGround + 0.05));
        EXPECT_FLOAT_EQ(p.position[2], static_cast<float>(expected[i].z));
        EXPECT_FLOAT_EQ(p.size[0], expected[i].side);
        EXPECT_FLOAT_EQ(p.size[1], expected[i].side);
        // Both edges level and at right angles, neither along an axis.
        EXPECT_NEAR(p.right[1], 0.0f, 1e-6f);
        EXPECT_NEAR(p.up[1], 0.0f, 1e-6f);
        EXPECT_NEAR(p.right[0] * p.up[0] + p.right[2] * p.up[2], 0.0f, 1e-5f);
        EXPECT_GT(std::abs(p.right[0]), 0.4f);
        EXPECT_GT(std::abs(p.right[2]), 0.4f);
    }
}

// --- Pick-up answers ---

struct PickUpCase {
    const char* name;
    bool failed;
    bool itemGone;
    const char* text;
    Calls calls;
    std::vector<int32_t> sounds;
    bool removed;  // the item under the own player
};

void PrintTo(const PickUpCase& c, std::ostream* out) {
    *out << c.name;
}

const PickUpCase kPickUpCases[] = {
    {"bothFlagsRemoveTheItemAndShowNothing", true, true, "Too heavy", {}, {}, true},
    {"goneRemovesTheItemAndShowsNothing", false, true, "You got it", {}, {}, true},
    {"aFailureWithoutTextHasItsOwn",
     true,
     false,
     "",
     {"addSystemMessage failed to pickup"},
     {},
     false},
    {"aFailureShowsItsTextSilently",
     true,
     false,
     "Too heavy",
     {"addSystemMessage Too heavy"},
     {},
     false},
    {"aTextAloneIsShownWithItsSound",
     false,
     false,
     "You picked up a potion",
     {"addSystemMessage You picked up a potion"},
     {kPickUpSound},
     false},
    {"neitherFlagNorTextDoesNothing", false, false, "", {}, {}, false},
};

class GroundPickUps : public GroundItems, public ::testing::WithParamInterface<PickUpCase> {
protected:
    void SetUp() override { GroundItems::SetUp(); }
    void TearDown() override { GroundItems::TearDown(); }
};

TEST_P(GroundPickUps, answerAsTheirFlagsSay) {
    const PickUpCase& c = GetParam();
    const Lying under = lying(kPotion, 10.2, 10.9);
    const Lying beside = lying(kSword, 11.5, 10.5);
    lay({under, beside});
    post(AesPickUpResponseMsg(c.failed, c.itemGone, c.text));
    EXPECT_EQ(pumpCalls(), c.calls);
    EXPECT_EQ(soundsPlayed(), c.sounds);
    const std::vector<Lying> after =
        c.removed ? std::vector<Lying>{beside} : std::vector<Lying>{under, beside};
    EXPECT_EQ(onGround(), after);
}

INSTANTIATE_TEST_SUITE_P(GroundItems, GroundPickUps, ::testing::ValuesIn(kPickUpCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(GroundItems, anotherPlayerPicksUpTheOwnNameAndStrangersAreLeftAlone) {
    auto* bo = static_cast<Player*>(listed(std::make_unique<Player>("Bo")));
    auto* twin = static_cast<Player*>(listed(std::make_unique<Player>(kOwnName)));
    post(AesPlayerPickedUpMsg(kOwnName));
    post(AesPlayerPickedUpMsg("Nobody"));
    post(AesPlayerPickedUpMsg("Bo"));
    EXPECT_TRUE(pumpCalls().empty());
    EXPECT_EQ(bo->animation, CharAnimType::PICK_UP);
    EXPECT_NE(twin->animation, CharAnimType::PICK_UP);
    EXPECT_TRUE(whoIsSent().empty());
}

// --- Bounds of a grid from the server ---

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Above what the child holds once its server, screen and receive thread
// run; a grid that sized anything from its claimed bounds could not get it.
constexpr uint64_t kAddressSpaceMargin = 256ull << 20;
// The AES layer's bytes around a record: the IV in front, a SHA-256 behind.
constexpr uint64_t kAesOverhead = 16 + 32;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM", "VmSize").
uint64_t statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoull(line.substr(field.size() + 1)) * 1024;
        }
    }
    return 0;
}

// The peak resident size starts again from the current one.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

BinaryData groundRecord(uint32_t id, int16_t maxX, int16_t maxZ, uint64_t bitmapBytes) {
    BinaryData record(TYPE_AES_GROUND_INFO);
    record.append(id);
    for (const int16_t bound : {int16_t{0}, int16_t{0}, maxX, maxZ}) {
        record.append(bound);
    }
    for (uint64_t i = 0; i < bitmapBytes; ++i) {
        record.appendByte(0);
    }
    return record;
}

// The largest grid of empty tiles one message carries: 256 z values and as
// many x values as the bitmaps of the largest message hold.
BinaryData fullGridOfEmptyTiles(uint64_t& tiles) {
    constexpr uint64_t kHeights = 256;
    const uint64_t bitmapBudget =
        Socket::maxMessageSize() - kAesOverhead - BinaryData::kHeaderSize - 4 - 8;
    const uint64_t widths = bitmapBudget / 2 / (kHeights / 8);
    tiles = widths * kHeights;
    return groundRecord(1, static_cast<int16_t>(widths - 1), static_cast<int16_t>(kHeights - 1),
                        2 * (tiles / 8));
}

// What the child saw.
struct BoundsOutcome {
    std::string failure;  // empty when the run went through
    uint64_t queued = 0;  // ground grids queued
    uint64_t peakRise = 0;
};

// Child process: the game server sends the record through the real receive
// thread, then one pump applies what was queued. The address space is
// limited once everything runs; the peak resident size is measured from
// just before the record is sent to just after the pump.
BoundsOutcome receiveInChild(const BinaryData& record) {
    BoundsOutcome outcome;
    const AesKey key;
    PythonPeer server("game_server.py", {keyHex(key), "1"});
    if (!server.started()) {
        outcome.failure = "the game server did not start";
        return outcome;
    }
    {
        const std::lock_guard lock(socketMutex);
        if (!loginSocket.bind("127.0.0.1", 0)) {
            outcome.failure = "no socket";
            return outcome;
        }
        loginSocket.setPeerAddress(makeAddress("127.0.0.1", static_cast<uint16_t>(server.port())));
    }
    server.ask("client " + std::to_string(getPort(loginSocket.getLocalAddress())));
    server.ask("resend 1 0");
    auto game = std::make_unique<GameScreen>(nullptr, nullptr, nullptr);
    game->sessionKey = std::make_unique<AesKey>(key);
    game->connected = true;
    game->receiveThreadRunning = true;
    GameScreen* screen = game.get();
    std::thread receiver([screen] { screen->receiveThread(); });
    auto& grids = std::get<MsgQueue<AesGroundInfoMsg>>(game->queues.list);
    auto& fences = std::get<MsgQueue<AesPlayerPickedUpMsg>>(game->queues.list);
    // The receive thread takes datagrams in order: once a fence sent after
    // the grid is queued, the grid was handled.
    const auto fence = [&](uint32_t id) {
        server.ask("send once AesPlayerPickedUpMsg id=" + std::to_string(id) +
                   " playerName=\"fence\"");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < giveUp) {
            {
                const std::lock_guard<OrderedMutex> lock(fences.mutex);
                if (!fences.messages.empty() && fences.messages.back().id == id) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    const std::string command = "garbage aes " + hexText(record.buffer(), record.fullSize());
    if (!fence(100)) {
        outcome.failure = "the receive thread took nothing";
    } else {
        rlimit limit{};
        limit.rlim_cur = statusBytes("VmSize") + kAddressSpaceMargin;
        limit.rlim_max = RLIM_INFINITY;
        if (!kSanitized && setrlimit(RLIMIT_AS, &limit) != 0) {
            outcome.failure = "no address-space limit";
        } else if (!resetPeak()) {
            outcome.failure = "the peak resident size cannot be reset";
        } else {
            const uint64_t before = statusBytes("VmRSS");
            server.ask(command);
            if (!fence(102)) {
                outcome.failure = "the receive thread stalled";
            }
            {
                const std::lock_guard<OrderedMutex> lock(grids.mutex);
                outcome.queued = grids.messages.size();
            }
            {
                const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
                game->messagePump();
            }
            const uint64_t peak = statusBytes("VmHWM");
            outcome.peakRise = peak > before ? peak - before : 0;
        }
    }
    game->stopReceiveThread = true;
    receiver.join();
    return outcome;
}

// Runs receiveInChild in a child process and reads back its outcome.
BoundsOutcome receiveInAChildProcess(const BinaryData& record) {
    int channel[2];
    if (pipe(channel) != 0) {
        return {"no pipe"};
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const BoundsOutcome o = receiveInChild(record);
        std::ostringstream line;
        line << o.queued << ' ' << o.peakRise << ' ' << o.failure;
        const std::string text = line.str();
        const ssize_t written = write(channel[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    BoundsOutcome outcome;
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.failure = "the child died: " + text;
        return outcome;
    }
    std::istringstream in(text);
    in >> outcome.queued >> outcome.peakRise;
    std::getline(in >> std::ws, outcome.failure);
    return outcome;
}

class GroundGridBounds : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_TRUE(kAppDataIsolated);
        startEngine();
    }
};

TEST_F(GroundGridBounds, aFullMessageOfEmptyTilesRaisesThePeakByLessThan32Megabytes) {
    uint64_t tiles = 0;
    const BinaryData record = fullGridOfEmptyTiles(tiles);
    ASSERT_GT(tiles, 250000u);
    const BoundsOutcome o = receiveInAChildProcess(record);
    ASSERT_EQ(o.failure, "");
    EXPECT_EQ(o.queued, 1u);
    std::printf("a grid of %" PRIu64 " empty tiles in %" PRIu64
                " bytes, queued and applied: peak resident size +%.2f MB\n",
                tiles, record.fullSize(), static_cast<double>(o.peakRise) / (1 << 20));
    EXPECT_LT(o.peakRise, 32u << 20);
}

// 65536 x 65536 tiles claimed with a 20-byte body: refused before anything
// is sized from the claim.
TEST_F(GroundGridBounds, theWidestBoundsInTwentyBytesAreRefusedWithoutAllocating) {
    BinaryData record(TYPE_AES_GROUND_INFO);
    record.append(uint32_t{101});
    for (const int16_t bound : {int16_t{-32768}, int16_t{-32768}, int16_t{32767}, int16_t{32767}}) {
        record.append(bound);
    }
    record.append(uint64_t{0});
    ASSERT_EQ(record.size(), 20u);
    const BoundsOutcome o = receiveInAChildProcess(record);
    ASSERT_EQ(o.failure, "");
    EXPECT_EQ(o.queued, 0u);
    std::printf("a grid claiming 2^32 tiles in 20 bytes: peak resident size +%.2f MB\n",
                static_cast<double>(o.peakRise) / (1 << 20));
    EXPECT_LT(o.peakRise, 1u << 20);
}

}  // namespace
