// The character dialog on a headless interface in the world: the damage row
// with the cape factors, the weight and defence rows, the refresh that
// follows only a changed player, the dead and the last-level rows, and the
// worn pieces pressed on the figure and released over the bag, elsewhere,
// or double-clicked.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "gameui/bag_character_fixture.h"
#include "gameui/bag_dialog.h"
#include "gameui/character_dialog.h"
#include "net/msg/equipment_msgs.h"
#include "world/armor.h"
#include "world/armor_info.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

// The four values of the range before any cape, as the rules give them.
std::vector<int32_t> plainValues(const Weapon& w) {
    const double b = w.getDamageBonus();
    const auto a = static_cast<double>(w.clampAttributeLevel(999));
    return {static_cast<int32_t>(w.getSmallDiceCount() * 2.7 + b),
            static_cast<int32_t>(w.getSmallDiceCount() * w.getSmallDiceSides() * 2.7 + b + a),
            static_cast<int32_t>(w.getLargeDiceCount() * 2.7 + b),
            static_cast<int32_t>(w.getLargeDiceCount() * w.getLargeDiceSides() * 2.7 + b + a)};
}

std::string rangeOf(const std::vector<int32_t>& v) {
    return std::to_string(std::min(v[0], v[2])) + "-" + std::to_string(std::max(v[1], v[3]));
}

std::vector<int32_t> withCape(std::vector<int32_t> v, float factor, int32_t bonus) {
    for (int32_t& x : v) {
        x = static_cast<int32_t>(static_cast<float>(x) * factor) + bonus;
    }
    return v;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct DamageCase {
    const char* name;
    int32_t capeId;
    float destructionFactor;
    int32_t destructionBonus;
    float championFactor;
    int32_t championBonus;
    // The range from the dagger's plain values.
    std::string (*expected)(const std::vector<int32_t>& plain);
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

const DamageCase kDamageCases[] = {
    {"noCape", 0, 2.0f, 5, 3.0f, 7, [](const auto& v) { return rangeOf(v); }},
    {"otherCape", 6001, 2.0f, 5, 3.0f, 7, [](const auto& v) { return rangeOf(v); }},
    {"destructionFactorOneBonusZero", 6002, 1.0f, 0, 3.0f, 7,
     [](const auto& v) { return rangeOf(v); }},
    {"destruction", 6002, 2.0f, 5, 3.0f, 7,
     [](const auto& v) { return rangeOf(withCape(v, 2.0f, 5)); }},
    {"champion6003", 6003, 2.0f, 5, 1.5f, -2,
     [](const auto& v) { return rangeOf(withCape(v, 1.5f, -2)); }},
    {"champion6004", 6004, 2.0f, 5, 1.5f, -2,
     [](const auto& v) { return rangeOf(withCape(v, 1.5f, -2)); }},
    {"notANumberCountsAsOne", 6002, kNaN, 4, 1.0f, 0,
     [](const auto& v) { return rangeOf(withCape(v, 1.0f, 4)); }},
    {"hugeFactorSaturates", 6002, 1e30f, 0, 1.0f, 0,
     [](const auto&) { return std::to_string(kMax) + "-" + std::to_string(kMax); }},
    {"hugeBonusSaturates", 6003, 1.0f, 0, 1.0f, kMax,
     [](const auto&) { return std::to_string(kMax) + "-" + std::to_string(kMax); }},
};

}  // namespace

class CharacterDialogDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CharacterDialogDamage, readsTheWeaponAndTheCape) {
    const DamageCase& c = GetParam();
    const Weapon dagger(2);
    EXPECT_EQ(damageRangeText(dagger, c.capeId, c.destructionFactor, c.destructionBonus,
                              c.championFactor, c.championBonus),
              c.expected(plainValues(dagger)));
}

INSTANTIATE_TEST_SUITE_P(CharacterDialog, CharacterDialogDamage, ::testing::ValuesIn(kDamageCases),
                         caseName<DamageCase>);

TEST(CharacterDialogDamageRow, bareHandReadsZeroWhateverTheCape) {
    EXPECT_EQ(damageRangeText(Weapon(), 6002, 5.0f, 100, 1.0f, 0), "0-0");
}

class CharacterDialogTest : public BagCharacterTest {
protected:
    void SetUp() override {
        BagCharacterTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        dialog().show();
    }

public:
    CharacterDialog& dialog() { return screen().characterDialog; }
    std::string row(size_t i) { return dialog().rows[i]->getText(); }
    // Wears a new piece from bag slot 0 and lets the dialog copy it.
    void wearPiece() {
        const Armor piece(4001);
        wornSlot = static_cast<uint32_t>(piece.getSlot());
        ASSERT_TRUE(game->player.addToBag(piece));
        ASSERT_TRUE(game->player.equip(0));
        ASSERT_EQ(game->player.equipment[wornSlot - 1], 0);
        dialog().update();
    }
    // The equipment slot of the worn piece, 1..8.
    uint32_t wornSlot = 0;
};

TEST_F(CharacterDialogTest, refreshesOnlyWhenThePlayerDiffers) {
    game->player.strength = 17;
    dialog().update();
    EXPECT_EQ(dialog().strDexBlock.getText(), "17\n10");
    EXPECT_EQ(row(8), "0-0");
    dialog().rows[0]->setText("kept");
    dialog().update();
    EXPECT_EQ(row(0), "kept");
    game->player.charisma = 11;
    dialog().update();
    EXPECT_EQ(row(0), "1");
    EXPECT_EQ(dialog().vitChrBlock.getText(), "10\n11");
    // Hidden, the dialog follows nothing.
    dialog().hide();
    game->player.strength = 18;
    dialog().update();
    EXPECT_EQ(dialog().strDexBlock.getText(), "17\n10");
}

TEST_F(CharacterDialogTest, aDeadPlayerStandsWithZeroHitPointsShown) {
    game->player.setHp(0);
    dialog().update();
    EXPECT_EQ(row(3), "0/" + std::to_string(game->player.getMaxHp()));
    EXPECT_EQ(dialog().preview->getHp(), 1u);
    EXPECT_TRUE(dialog().previewDead);
    // The copy holds 1 hit point: every frame refreshes while she stays dead.
    dialog().rows[3]->setText("x");
    dialog().update();
    EXPECT_EQ(row(3), "0/" + std::to_string(game->player.getMaxHp()));
}

TEST_F(CharacterDialogTest, theLastLevelShowsTheAllOnesNextLevel) {
    game->player.level = static_cast<uint16_t>(Player::maxLevel() + 1);
    ASSERT_EQ(game->player.nextLevelExperience(), std::numeric_limits<uint64_t>::max());
    dialog().update();
    EXPECT_EQ(row(2), "18,446,744,073,709,551,615");
}

TEST_F(CharacterDialogTest, aWornPieceReleasedOverTheBagIsUnequippedUnderTheCursor) {
    wearPiece();
    screen().bagDialog.update();
    pointAt(dialog().slotIds[wornSlot - 1]);
    MouseState press = mouseAt(200, 300, true);
    EXPECT_TRUE(dialog().mouseDown(press));
    ASSERT_NE(dialog().draggedItem, nullptr);
    pointAt(kBagId);
    MouseState release = mouseAt(1100, 600, false);
    dialog().mouseUp(release);
    EXPECT_EQ(dialog().draggedItem, nullptr);
    const std::vector<AesUnequipMsg> sent = sentOf<AesUnequipMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].equipSlot, wornSlot);
    const BagDialog& bag = screen().bagDialog;
    EXPECT_NEAR(bag.positions[0].x, (1100 - bag.x0 * 1386.0) / ((bag.x1 - bag.x0) * 1386.0), 1e-5);
    EXPECT_NEAR(bag.positions[0].y, ((780 - 600) - bag.y0 * 780.0) / ((bag.y1 - bag.y0) * 780.0),
                1e-5);
}

TEST_F(CharacterDialogTest, aWornPieceReleasedOnOpenGroundOpensTheDropPrompt) {
    wearPiece();
    pointAt(dialog().slotIds[wornSlot - 1]);
    MouseState press = mouseAt(200, 300, true);
    dialog().mouseDown(press);
    pointAt(-1);
    MouseState release = mouseAt(700, 100, false);
    dialog().mouseUp(release);
    EXPECT_TRUE(sentOf<AesUnequipMsg>().empty());
    EXPECT_FALSE(screen().dropDialog.hidden);
    EXPECT_EQ(screen().dropDialog.bagSlot, 0u);
}

TEST_F(CharacterDialogTest, aPressWhereNothingIsWornStartsNoDrag) {
    pointAt(dialog().slotIds[4]);
    MouseState press = mouseAt(200, 300, true);
    dialog().mouseDown(press);
    EXPECT_EQ(dialog().draggedItem, nullptr);
}

TEST_F(CharacterDialogTest, aDoubleClickOnAPieceUnequipsItOnce) {
    wearPiece();
    pointAt(dialog().slotIds[7]);
    MouseState m = mouseAt(200, 300, false);
    EXPECT_TRUE(dialog().doubleClick(m));
    const std::vector<AesUnequipMsg> sent = sentOf<AesUnequipMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].equipSlot, 8u);
}

TEST_F(CharacterDialogTest, itsButtonsOpenTheLevelUpAndPartyDialogs) {
    screen().levelUpDialog.hide();
    screen().partyDialog.hide();
    dialog().onChildClicked(&dialog().levelSetButton);
    EXPECT_FALSE(screen().levelUpDialog.hidden);
    EXPECT_TRUE(screen().partyDialog.hidden);
    dialog().onChildClicked(&dialog().partyButton);
    EXPECT_FALSE(screen().partyDialog.hidden);
    // Any other child opens nothing.
    screen().levelUpDialog.hide();
    screen().partyDialog.hide();
    dialog().onChildClicked(dialog().rows[0].get());
    EXPECT_TRUE(screen().levelUpDialog.hidden);
    EXPECT_TRUE(screen().partyDialog.hidden);
}

namespace {

// What the player carries and wears, and the weight and defence rows it
// gives. The weight row is the bag's weight rounded up over 5 x (STR +
// level), both without digit grouping; the defence row is the defence of
// the seven armour pieces, their mean physical absorption and their magic
// absorption (at most 80 %), in whole percent, truncated.
struct SheetCase {
    const char* name;
    uint16_t strength;
    std::function<void(Player&)> load;
    const char* weightRow;
    const char* defenceRow;
};

// Wears the piece from the first free bag slot.
void wear(Player& p, const Item& piece) {
    ASSERT_TRUE(p.addToBag(piece));
    const uint8_t slot = p.findInBag(piece);
    ASSERT_LT(slot, 50);
    ASSERT_TRUE(p.equip(slot));
}

// Plate Mail: weight 100, defence 37, absorption 40 %; Helmet: weight 15,
// defence 10, absorption 15 %.
void plateAndHelmet(Player& p) {
    const Armor plate(11);
    const Armor helmet(3001);
    ASSERT_EQ(plate.getInfo().name, "Plate Mail");
    ASSERT_EQ(helmet.getInfo().name, "Helmet");
    wear(p, plate);
    wear(p, helmet);
}

// A Wooden Shield (weight 8, absorption 8 %) with the highest magic
// absorption stat, 39 %.
Armor magicShield() {
    Armor shield(4001);
    shield.setStat(static_cast<int32_t>(ArmorStat::MagicalAbsorption), 39.0f);
    return shield;
}

const SheetCase kSheetCases[] = {
    {"EmptyBagNothingWorn", 10, [](Player&) {}, "0/55", "1/0%/0%"},
    // 3 Red Potions weigh 3, 25 Arrows 2.5.
    {"WeightRoundsUp", 10,
     [](Player& p) {
         for (int i = 0; i < 3; ++i) {
             ASSERT_TRUE(p.addToBag(Item(4)));
         }
         Item arrows(165);
         arrows.setCount(25);
         ASSERT_TRUE(p.addToBag(arrows));
     },
     "6/55", "1/0%/0%"},
    // 30 Stones of Blood weigh 40 each; STR 300 carries 1505.
    {"HeavyLoadIsNotGrouped", 300,
     [](Player& p) {
         for (int i = 0; i < 30; ++i) {
             ASSERT_TRUE(p.addToBag(Item(160)));
         }
     },
     "1200/1505", "1/0%/0%"},
    // (40 + 15) / 7 = 7.86 %.
    {"PlateMailAndHelmet", 200, plateAndHelmet, "115/1005", "47/7%/0%"},
    // The Magic Shield Wand adds 20 % to every part: (55 + 140) / 7 = 27.86.
    {"MagicShieldWandAddsToEveryPart", 200,
     [](Player& p) {
         plateAndHelmet(p);
         ASSERT_TRUE(p.addToBag(Weapon(6005)));
         ASSERT_TRUE(p.equip(p.findInBag(Weapon(6005))));
     },
     "125/1005", "47/27%/0%"},
    // (15 + 8) / 7 = 3.29 %; magic 39 % on the shield.
    {"MagicAbsorptionOfAPiece", 200,
     [](Player& p) {
         wear(p, Armor(3001));
         wear(p, magicShield());
     },
     "23/1005", "10/3%/39%"},
    // 39 % on each of three pieces stops at 80 %; a Hauberk weighs 12 and
    // has defence 12 and absorption 12 %: (40 + 12 + 8) / 7 = 8.57 %.
    {"MagicAbsorptionStopsAtEighty", 200,
     [](Player& p) {
         wear(p, magicShield());
         for (const int32_t id : {11, 1003}) {
             Armor piece(id);
             piece.setStat(static_cast<int32_t>(ArmorStat::MagicalAbsorption), 39.0f);
             wear(p, piece);
         }
         ASSERT_EQ(p.getHauberk().getInfo().name, "Hauberk");
     },
     "120/1005", "49/8%/80%"},
};

void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.name;
}

class CharacterDialogSheet : public CharacterDialogTest,
                             public ::testing::WithParamInterface<SheetCase> {};

}  // namespace

TEST_P(CharacterDialogSheet, showsTheWeightAndDefenceRows) {
    const SheetCase& c = GetParam();
    Player& p = game->player;
    p.clearBag();
    p.strength = c.strength;
    p.level = 1;
    c.load(p);
    ASSERT_FALSE(HasFatalFailure());
    dialog().update();
    EXPECT_EQ(row(6), c.weightRow);
    EXPECT_EQ(row(9), c.defenceRow);

    // The rows follow the next frame after the bag changes.
    ASSERT_TRUE(p.addToBag(Item(4)));
    dialog().update();
    const std::string weight = row(6);
    EXPECT_EQ(weight.substr(0, weight.find('/')), std::to_string(p.bagWeight()));
}

INSTANTIATE_TEST_SUITE_P(CharacterDialog, CharacterDialogSheet, ::testing::ValuesIn(kSheetCases),
                         caseName<SheetCase>);
