// The handlers of equipment, stats, the warehouse and trade panels,
// experience, item use, unlimited stamina and critical attacks: messages go
// into their queues and one pump applies them to a game screen on a small
// flat map, whose interface records its calls and whose sounds play on a
// recording engine.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "handler_fixture.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/item_msgs.h"
#include "platform/steam/steam_api.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/quest.h"
#include "world/weapon.h"

namespace {

using Calls = std::vector<std::string>;
using Sounds = std::vector<int32_t>;

constexpr int32_t kBrokeSound = 287;
constexpr int32_t kEquipSound = 288;
constexpr int32_t kTownNeededSound = 292;
constexpr int32_t kLevelUpSound = 293;
constexpr int32_t kLevelDownSound = 294;
constexpr int32_t kSpecialEquipSound = 322;
constexpr int32_t kNewQuestSound = 388;

constexpr int32_t kChainMail = 2;        // a chest piece
constexpr int32_t kHelmet = 3001;
constexpr int32_t kSpecialShield = 4010;
constexpr int32_t kDagger = 2;
constexpr int32_t kShortSword = 4;
constexpr int32_t kPotion = 7;

std::string messageBox(const std::string& text) { return "showMessageBox " + text; }

// Puts the piece into the bag slot and wears it from there.
void wear(Player& player, uint8_t slot, const Item& piece) {
    player.bag[slot] = piece.clone();
    EXPECT_TRUE(player.equip(slot)) << piece.getName();
}

// The world fixture whose pump gives the interface calls it made.
class ItemHandlers : public CallsPerPump<WorldHandlerFixture> {
protected:
    Player& own() { return game->player; }

    // A listed quest of the interface, open from the level.
    void listQuest(uint32_t id, uint16_t minimumLevel) {
        auto quest = std::make_unique<Quest>();
        quest->id = id;
        quest->lvlMin = minimumLevel;
        ui().questMap[id] = std::move(quest);
    }
};

// --- Panels and stats ---

TEST_F(ItemHandlers, theWarehouseAndTradeStatusGoToTheirPanels) {
    Player keeper;
    keeper.addToWarehouseUnchecked(Item(kPotion));
    keeper.addToWarehouseUnchecked(Weapon(kDagger));
    post(AesTradeStatusMsg("Ann", "Bo", {}, {Item(kPotion).getBinary()}, true, false));
    post(AesTradeStatusMsg("Trade cancelled"));
    post(AesWhInventoryMsg(keeper));
    EXPECT_EQ(pump(), (Calls{"setWarehouseInventory 2", "setTradeStatus Ann Bo",
                             "setTradeStatus closed Trade cancelled"}));
    EXPECT_TRUE(soundsPlayed().empty());
}

// The setters keep the stat budget (3 x level + 67, 70 at level 1), so
// under a tight one the order decides: a stat asked first cannot take the
// points a later one gives back.
TEST_F(ItemHandlers, aRestatSetsTheSixStatsInOrderUnderTheBudget) {
    using Stats = std::array<uint16_t, 6>;  // STR, VIT, DEX, INT, MAG, CHR
    struct Case {
        const char* name;
        Stats before;
        AesRestatMsg msg;
        Stats after;
    };
    const Case cases[] = {
        {"fits", {10, 10, 10, 10, 10, 10}, AesRestatMsg(12, 11, 13, 14, 10, 10),
         {12, 11, 13, 14, 10, 10}},
        {"strengthBeforeVitality", {10, 20, 10, 10, 10, 10}, AesRestatMsg(20, 10, 10, 10, 10, 10),
         {10, 10, 10, 10, 10, 10}},
        {"intelligenceBeforeMagic", {10, 10, 10, 10, 20, 10}, AesRestatMsg(10, 10, 10, 20, 10, 10),
         {10, 10, 10, 10, 10, 10}},
        {"magicBeforeCharisma", {10, 10, 10, 10, 10, 20}, AesRestatMsg(10, 10, 10, 10, 20, 10),
         {10, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player& p = own();
        p.setLevel(1);
        p.strength = c.before[0];
        p.vitality = c.before[1];
        p.dexterity = c.before[2];
        p.intelligence = c.before[3];
        p.magic = c.before[4];
        p.charisma = c.before[5];
        EXPECT_EQ(apply(c.msg), Calls{});
        EXPECT_EQ((Stats{p.strength, p.vitality, p.dexterity, p.intelligence, p.magic, p.charisma}),
                  c.after);
    }
}

// --- Wear and equipping ---

// The own player wears a chain mail, a helmet and the weapon of the case;
// each case sets the eight endurances.
struct WearCase {
    const char* name;
    int32_t weapon;
    std::array<uint16_t, 8> endurance;
    Calls lines;
    Sounds sounds;
    std::array<bool, 8> worn;  // afterwards, per slot
};

void PrintTo(const WearCase& c, std::ostream* out) { *out << c.name; }

class WearUpdates : public ItemHandlers, public ::testing::WithParamInterface<WearCase> {};

constexpr std::array<bool, 8> kWornBefore = {true, false, false, false, true, false, false, true};

const WearCase kWearCases[] = {
    {"helmetAndDaggerBreakInSlotOrderWithOneSound",
     kDagger,
     {5, 0, 0, 0, 0, 0, 0, 0},
     {systemLine("Helmet (M) broke!"), systemLine("Dagger broke!"),
      systemLine("Find a blacksmith to repair it")},
     {kBrokeSound},
     {true, false, false, false, false, false, false, false}},
    {"anotherWeaponNeedsNoBlacksmithLine",
     kShortSword,
     {5, 0, 0, 0, 3, 0, 0, 0},
     {systemLine("Short Sword broke!")},
     {kBrokeSound},
     {true, false, false, false, true, false, false, false}},
    {"nothingAtZeroShowsNothing", kDagger, {5, 9, 9, 9, 3, 9, 9, 4}, {}, {}, kWornBefore},
    // Zeros for the five empty slots: nothing is worn there to break.
    {"zerosForEmptySlotsAreIgnored", kDagger, {5, 0, 0, 0, 3, 0, 0, 4}, {}, {}, kWornBefore},
};

TEST_P(WearUpdates, reportEveryBrokenPieceAndTakeItOff) {
    const WearCase& c = GetParam();
    wear(own(), 0, Armor(kChainMail));
    wear(own(), 1, Armor(kHelmet));
    wear(own(), 2, Weapon(c.weapon));
    AesEquipEndMsg msg;
    msg.pieceEndurance = c.endurance;
    EXPECT_EQ(apply(msg), c.lines);
    EXPECT_EQ(soundsPlayed(), c.sounds);
    for (size_t slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(own().equipment[slot] != kNoBagSlot, c.worn[slot]) << "slot " << slot + 1;
    }
    ASSERT_NE(own().wornChest(), nullptr);
    EXPECT_EQ(own().wornChest()->getEndurance(), 5u);
}

INSTANTIATE_TEST_SUITE_P(ItemHandlers, WearUpdates, ::testing::ValuesIn(kWearCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Another player's bag is rebuilt from its visible pieces: exactly the worn
// ones, in slot order, each worn from its new place.
TEST_F(ItemHandlers, anEquipChangeRebuildsTheOtherPlayersBagInSlotOrder) {
    Player seen;
    seen.name = "Bo";
    wear(seen, 7, Weapon(kShortSword));
    wear(seen, 3, Armor(kChainMail));
    // As the receive thread hands it on: the pieces read from their id-only
    // records.
    BinaryData packed = AesEquipChangeMsg(seen).pack();
    AesEquipChangeMsg msg;
    ASSERT_TRUE(msg.unpack(packed));

    auto bo = std::make_unique<Player>();
    bo->name = "Bo";
    bo->bag[0] = Item(kPotion).clone();
    wear(*bo, 4, Armor(kHelmet));
    Player* listedBo = bo.get();
    listed(std::move(bo));

    EXPECT_EQ(apply(msg), Calls{});
    const auto* chest = dynamic_cast<const Armor*>(listedBo->getBagItem(0));
    const auto* weapon = dynamic_cast<const Weapon*>(listedBo->getBagItem(1));
    ASSERT_NE(chest, nullptr);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(chest->getArmorId(), kChainMail);
    EXPECT_EQ(weapon->getWeaponId(), kShortSword);
    EXPECT_EQ(listedBo->bagCount(), 2);
    EXPECT_EQ(listedBo->equipment, (std::array<uint8_t, 8>{0, kNoBagSlot, kNoBagSlot, kNoBagSlot,
                                                           kNoBagSlot, kNoBagSlot, kNoBagSlot, 1}));
    EXPECT_TRUE(soundsPlayed().empty());
}

// The own name and a name nobody in view has (an NPC answers to none)
// change nothing and ask nothing of the server.
TEST_F(ItemHandlers, anEquipChangeForTheOwnOrAnUnknownNameIsDropped) {
    wear(own(), 2, Armor(kHelmet));
    Player stranger;
    wear(stranger, 0, Armor(kChainMail));
    auto npc = std::make_unique<Npc>();
    npc->npcId = 9;
    listed(std::move(npc));
    for (const std::string& name : {kOwnName, std::string("Cy")}) {
        SCOPED_TRACE(name);
        stranger.name = name;
        EXPECT_EQ(apply(AesEquipChangeMsg(stranger)), Calls{});
        EXPECT_EQ(own().bagCount(), 1);
        EXPECT_NE(own().wornHelmet(), nullptr);
    }
    EXPECT_TRUE(whoIsSent().empty());
}

// The server's equip: sound 322 first for a piece with a special skill, 288
// always; a refused one prints its line (a slot out of range too: the
// world model refuses it).
TEST_F(ItemHandlers, anEquipOrderWearsTheBagItemWithItsSounds) {
    const struct {
        const char* name;
        uint8_t slot;
        bool equipped;
        Sounds sounds;
        bool refusalLine;
    } cases[] = {
        {"anOrdinaryPiece", 2, true, {kEquipSound}, false},
        {"aSpecialPiece", 3, true, {kSpecialEquipSound, kEquipSound}, false},
        {"anEmptySlot", 4, false, {kEquipSound}, true},
        {"aSlotBeyondTheBag", 60, false, {kEquipSound}, true},
    };
    own().setLevel(100);
    own().strength = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own().clearBag();
        own().bag[2] = Armor(kHelmet).clone();
        own().bag[3] = Armor(kSpecialShield).clone();
        engine->voices.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(apply(AesEquipMsg(c.slot)), Calls{});
        EXPECT_EQ(errorLines(testing::internal::GetCapturedStderr()),
                  c.refusalLine ? Calls{"error equiping network item"} : Calls{});
        EXPECT_EQ(own().isEquipped(c.slot), c.equipped);
        EXPECT_EQ(soundsPlayed(), c.sounds);
    }
}

TEST_F(ItemHandlers, anUnequipTakesTheSlotOffWithItsSound) {
    wear(own(), 2, Weapon(kDagger));
    EXPECT_EQ(apply(AesUnequipMsg(8)), Calls{});
    EXPECT_EQ(own().wieldedWeapon(), nullptr);
    EXPECT_NE(own().getBagItem(2), nullptr);
    EXPECT_EQ(soundsPlayed(), Sounds{kEquipSound});

    // The world model refuses a slot beyond 8 with its own line.
    testing::internal::CaptureStderr();
    apply(AesUnequipMsg(9));
    EXPECT_EQ(errorLines(testing::internal::GetCapturedStderr()), Calls{"error unequiping 9"});
    EXPECT_EQ(soundsPlayed(), (Sounds{kEquipSound, kEquipSound}));
}

// --- The own player's record ---

// The record knows the tile and no height (a record's y is 0): within one
// unit across the ground the player stays where it stands, at any terrain
// height; from one unit on it takes the record's place on the ground.
TEST_F(ItemHandlers, anOwnerUpdateKeepsThePlaceUnlessItMovesAWholeUnit) {
    const struct {
        const char* name;
        Vec3d record;
        Vec3d after;
    } cases[] = {
        {"by0.9", Vec3d(11.4, 0, 10.5), Vec3d(10.5, kGround, 10.5)},
        {"diagonallyUnderOne", Vec3d(11.2, 0, 11.2), Vec3d(10.5, kGround, 10.5)},
        {"by1.0", Vec3d(11.5, 0, 10.5), Vec3d(11.5, kGround, 10.5)},
        {"farAway", Vec3d(30.5, 0, 40.5), Vec3d(30.5, kGround, 40.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own().setPosition(Vec3d(10.5, kGround, 10.5));
        AesOwnerUpdateMsg update(own());
        update.player->position = c.record;
        update.player->reputation = 77;
        EXPECT_EQ(apply(update), Calls{});
        EXPECT_EQ(own().position, c.after);
        EXPECT_EQ(own().reputation, 77);
    }
}

// A level gained shows both texts, shows the level-up button, plays 293,
// and then counts the listed quests whose minimum level is the new one.
TEST_F(ItemHandlers, aLevelGainedTellsOfTheQuestsItOpens) {
    const struct {
        const char* name;
        std::vector<uint16_t> questLevels;
        Calls box;
        Sounds sounds;
    } cases[] = {
        {"twoQuests", {9, 10, 11, 10}, {messageBox("New quests now available")},
         {kLevelUpSound, kNewQuestSound}},
        {"oneQuest", {10, 11}, {messageBox("New quest now available")},
         {kLevelUpSound, kNewQuestSound}},
        {"noQuest", {9, 11}, {}, {kLevelUpSound}},
    };
    const std::string gained = std::to_string(Player::experienceAt(9) - Player::experienceAt(8));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui().questMap.clear();
        for (size_t i = 0; i < c.questLevels.size(); ++i) {
            listQuest(static_cast<uint32_t>(i + 1), c.questLevels[i]);
        }
        engine->voices.clear();
        own().setLevel(9);
        AesOwnerUpdateMsg update(own());
        update.player->setLevel(10);
        Calls expected = {systemLine("Experience increased by " + gained),
                          systemLine("Level increased to 10!"), "showLevelUpButton"};
        expected.insert(expected.end(), c.box.begin(), c.box.end());
        EXPECT_EQ(apply(update), expected);
        EXPECT_EQ(soundsPlayed(), c.sounds);
        EXPECT_EQ(own().getLevel(), 10);
    }
}

// The effective level counts: stats that need level 10 raise it without
// any experience.
TEST_F(ItemHandlers, levelChangesFollowTheEffectiveLevel) {
    const struct {
        const char* name;
        uint16_t level;
        uint16_t strength;
        Calls lines;
        Sounds sounds;
    } cases[] = {
        {"statsNeedingLevel10", 9, 45,
         {systemLine("Experience increased by 0"), systemLine("Level increased to 10!"),
          "showLevelUpButton"},
         {kLevelUpSound}},
        {"down", 8, 10, {systemLine("Level decreased to 8!")}, {kLevelDownSound}},
        {"same", 9, 10, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->voices.clear();
        own().setLevel(9);
        own().strength = 10;
        AesOwnerUpdateMsg update(own());
        update.player->setLevel(c.level);
        update.player->strength = c.strength;
        EXPECT_EQ(apply(update), c.lines);
        EXPECT_EQ(soundsPlayed(), c.sounds);
    }
}

// A level gained reports to Steam as world entry does: reaching 20 unlocks
// its achievement.
TEST_F(ItemHandlers, aLevelGainedUpdatesTheSteamStatistics) {
    SteamApi::resetCountsForTests();
    SteamApi::setClientRunningForTests(true);
    ASSERT_TRUE(SteamApi::init());
    ConfigMgr::getInstance()->setValue(ConfigKey::STEAM_ENABLED, "1", false);
    own().setLevel(19);
    AesOwnerUpdateMsg update(own());
    update.player->setLevel(20);
    apply(update);
    std::vector<std::string> unlocked;
    for (const auto& call : SteamApi::statsCallsForTests()) {
        if (call.call == SteamApi::StatsCall::SetAchievement) {
            unlocked.push_back(call.name);
        }
    }
    ConfigMgr::getInstance()->setValue(ConfigKey::STEAM_ENABLED, "0", false);
    SteamApi::setClientRunningForTests(false);
    SteamApi::resetCountsForTests();
    EXPECT_EQ(unlocked, std::vector<std::string>{"achievement_lvl20"});
}

// The death is shown with the HP the player had, once.
TEST_F(ItemHandlers, anOwnerUpdateTakingTheLastHpMakesThePlayerDie) {
    own().setHp(37);
    own().lastDamage = 0;
    AesOwnerUpdateMsg update(own());
    update.player->setHp(0);
    apply(update);
    EXPECT_TRUE(own().isDead());
    EXPECT_EQ(own().lastDamage, 37);

    own().lastDamage = -5;
    apply(update);
    EXPECT_EQ(own().lastDamage, -5);
}

// --- Experience, use, stamina and critical attacks ---

TEST_F(ItemHandlers, experienceIsAddedExceptWhereATownIsNeeded) {
    const struct {
        const char* name;
        uint16_t level;
        Town town;
        int64_t experience;
        Calls calls;
        Sounds sounds;
    } cases[] = {
        {"noneAt25WithoutATown", 25, 0, 0,
         {messageBox("Unable to increase level beyond 20 until you have joined a town via City "
                     "Hall")},
         {kTownNeededSound}},
        {"noneAt20WithoutATown", 20, 0, 0,
         {messageBox("Unable to increase level beyond 20 until you have joined a town via City "
                     "Hall")},
         {kTownNeededSound}},
        {"noneAt19", 19, 0, 0, {systemLine("Experience increased by 0")}, {}},
        {"noneAt25InATown", 25, 2, 0, {systemLine("Experience increased by 0")}, {}},
        {"some", 25, 0, 500, {systemLine("Experience increased by 500")}, {}},
        {"aLoss", 25, 1, -2, {systemLine("Experience increased by -2")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->voices.clear();
        own().setLevel(c.level);
        own().town = c.town;
        const uint64_t before = own().experience + 10;
        own().experience = before;
        EXPECT_EQ(apply(AesExpMsg(c.experience)), c.calls);
        EXPECT_EQ(soundsPlayed(), c.sounds);
        EXPECT_EQ(own().experience, before + static_cast<uint64_t>(c.experience));
    }
}

// The first rule whose text is in the name chooses the sound.
TEST_F(ItemHandlers, aUsedItemLeavesTheBagWithTheSoundOfItsFirstRule) {
    const struct {
        const char* itemName;
        int32_t sound;
    } cases[] = {
        {"Health Potion", 296}, {"Fishing Manual", 298}, {"Honey Ham", 297},
        {"Salmon", 297},        {"Orb of Light", 331},   {"Mnl of Mining", 298},
        {"Torch", 295},         {"POTION", 295},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemName);
        engine->voices.clear();
        Item potions(kPotion);
        potions.setCount(2);
        own().bag[3] = potions.clone();
        EXPECT_EQ(apply(AesConsumeResponseMsg(3, true, c.itemName, "")),
                  Calls{systemLine(std::string("Used ") + c.itemName)});
        EXPECT_EQ(soundsPlayed(), Sounds{c.sound});
        ASSERT_NE(own().getBagItem(3), nullptr);
        EXPECT_EQ(own().getBagItem(3)->getCount(), 1u);
    }
}

TEST_F(ItemHandlers, aRefusedUseShowsTheReasonAndKeepsTheItem) {
    own().bag[3] = Item(kPotion).clone();
    EXPECT_EQ(apply(AesConsumeResponseMsg(3, false, "Health Potion", "You are full")),
              Calls{systemLine("You are full")});
    EXPECT_NE(own().getBagItem(3), nullptr);
    EXPECT_TRUE(soundsPlayed().empty());
}

// A slot beyond the bag is the world model's to refuse, with its line; the
// use is still told.
TEST_F(ItemHandlers, aUseFromBeyondTheBagIsRefusedByTheWorldModel) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(apply(AesConsumeResponseMsg(60, true, "Health Potion", "")),
              Calls{systemLine("Used Health Potion")});
    EXPECT_EQ(errorLines(testing::internal::GetCapturedStderr()),
              Calls{"error removing bag item 60"});
    EXPECT_EQ(soundsPlayed(), Sounds{296});
}

TEST_F(ItemHandlers, unlimitedStaminaRunsFromNow) {
    manual.advance(100000);
    EXPECT_EQ(apply(AesPgpMsg(30.0f)), Calls{});
    EXPECT_DOUBLE_EQ(own().unlimitedSpEnd - own().effectClock.getSeconds(), 30.0);
    EXPECT_EQ(own().unlimitedSpTimeLeft(), 30u);
}

TEST_F(ItemHandlers, theLastCriticalAttackCountOfAFrameStays) {
    post(AesCritChangeMsg(4));
    post(AesCritChangeMsg(2));
    EXPECT_EQ(pump(), Calls{});
    EXPECT_EQ(own().criticalAttacks, 2);
}

}  // namespace
