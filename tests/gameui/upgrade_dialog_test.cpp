// The upgrade dialog on a headless interface in the world: the material the
// target takes, the texts and the risk warning, and the attempt timed on the
// manual clock, which ends in one request or, interrupted, in none.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "gameui/manu_fixture.h"
#include "net/msg/connection_msgs.h"
#include "world/armor.h"
#include "world/weapon.h"

namespace {

// The Stone Of Blood is the material for weapons and the Stone Of Preservation the one for armour,
// as the missing-material cases show.
constexpr int32_t kStoneOfBlood = 160;
constexpr int32_t kStoneOfPreservation = 161;
constexpr int32_t kWorkingSound = 395;
constexpr int32_t kDagger = 2;
constexpr int32_t kHelmet = 4004;

// Appended to the info text when the target's upgrade level has reached the risk level of its
// kind.
const std::string kWarning =
    "\n\n**************************\nIf this upgrade fails, it could lose an "
    "upgrade!\n**************************";

// Armour and weapons at an upgrade level, as the server's records bring them.
class UpgradedArmor : public Armor {
public:
    // The base constructors take only an id, so the level is set on the field afterwards.
    UpgradedArmor(int32_t id, uint8_t level) : Armor(id) { upgradeLevel = level; }
};
class UpgradedWeapon : public Weapon {
public:
    UpgradedWeapon(int32_t id, uint8_t level) : Weapon(id) { upgradeLevel = level; }
};

class UpgradeDialogTest : public CraftingDialogTest {
protected:
    void TearDown() override {
        // The configuration is a singleton shared between tests, and UpgradeDialogTime changes the
        // upgrade time, so it is put back to its default here.
        ConfigMgr* config = ConfigMgr::getInstance();
        config->setValue(ConfigKey::CLIENT_ITEM_UPGRADE_TIME,
                         config->getDefault(ConfigKey::CLIENT_ITEM_UPGRADE_TIME), false);
        CraftingDialogTest::TearDown();
    }

public:
    UpgradeDialog& upgrade() { return screen().upgradeDialog; }

    // The item in that bag slot, whatever was there.
    void place(uint64_t slot, const Item& item) { game->player.bag[slot] = item.clone(); }

    // A dagger in slot 0 and a Stone Of Blood in slot 1, the stone
    // double-clicked and the dagger dropped on the dialog.
    void chooseDagger() {
        place(0, Weapon(kDagger));
        place(1, Item(kStoneOfBlood));
        // Opening the dialog from the stone's slot makes it the material. The dagger then becomes
        // the target, and update refreshes the texts and the button.
        screen().openUpgradeDialog(1);
        upgrade().setUpgradeItem(0);
        upgrade().update();
    }

    void pressAction() {
        // An ASSERT in a helper returns only from the helper, so the calling test keeps running
        // after it fails.
        ASSERT_FALSE(upgrade().actionButton.hidden);
        // Only a press that starts an attempt resets the time base. A press during an attempt
        // cancels it and keeps the timing.
        if (!upgrade().attemptRunning()) {
            sinceStart = 0.0;
        }
        upgrade().onChildClicked(&upgrade().actionButton);
    }

    // Frames at the given seconds after the last attempt started, ascending.
    void framesAt(const std::vector<double>& seconds) {
        // Each frame advances the clock by the gap since the last one. For example, {5.0, 12.0}
        // after 4.9 advances 0.1 and then 7.0, so the seconds must ascend.
        for (double s : seconds) {
            advance(s - sinceStart);
            sinceStart = s;
            upgrade().update();
        }
    }

    double sinceStart = 0.0;

    size_t requests() { return sentOf<AesReqUpgradeMsg>().size(); }

    bool workingSoundPlays() {
        // Any still-valid voice of the working sound counts as playing.
        for (const auto& voice : voicesOf(kWorkingSound)) {
            if (voice.valid) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(UpgradeDialogTest, theBarFillsAndOneRequestGoesOutAtTheEnd) {
    chooseDagger();
    EXPECT_EQ(upgrade().actionButton.getText(), "Upgrade");
    pressAction();
    EXPECT_TRUE(upgrade().attemptRunning());
    EXPECT_TRUE(workingSoundPlays());

    framesAt({2.5});
    // With the default of five seconds, 2.5 s fills the bar to 2.5 / 5 = 0.5 of its width.
    EXPECT_FLOAT_EQ(upgrade().progressBar.image.cropRect.width, 0.5f);
    EXPECT_EQ(upgrade().actionButton.getText(), "Cancel");
    framesAt({4.999});
    EXPECT_EQ(requests(), 0u);
    // The request goes out on the frame that reaches exactly the full time, not before it.
    framesAt({5.0});
    const std::vector<AesReqUpgradeMsg> sent = sentOf<AesReqUpgradeMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bagSlot, 0);
    EXPECT_TRUE(upgrade().hidden);
    EXPECT_FALSE(upgrade().attemptRunning());
    EXPECT_FALSE(workingSoundPlays());

    // Later frames send nothing more, because the attempt ended with the one request.
    framesAt({6.0, 10.0});
    EXPECT_EQ(requests(), 1u);
}

struct Interruption {
    const char* name;
    std::function<void(UpgradeDialogTest&)> act;
};

class UpgradeDialogInterrupted : public UpgradeDialogTest,
                                 public ::testing::WithParamInterface<Interruption> {};

TEST_P(UpgradeDialogInterrupted, endsTheAttemptWithoutARequest) {
    chooseDagger();
    pressAction();
    // 4.9 s is just short of the five-second end, so any of these interruptions comes before a
    // request would go out.
    framesAt({4.9});
    GetParam().act(*this);

    EXPECT_FALSE(upgrade().attemptRunning());
    EXPECT_FALSE(workingSoundPlays());
    // These frames are past the end, and the 12 s frame would long have sent a request if the
    // attempt were still running.
    framesAt({5.0, 12.0});
    EXPECT_EQ(requests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeDialog, UpgradeDialogInterrupted,
    ::testing::Values(
        Interruption{"cancel",
                     [](UpgradeDialogTest& f) {
                         // A second press during an attempt acts as Cancel and leaves the dialog
                         // open.
                         f.pressAction();
                         EXPECT_FALSE(f.upgrade().hidden);
                     }},
        Interruption{"rightClick",
                     [](UpgradeDialogTest& f) {
                         f.pointAt(kUpgradeId);
                         MouseState right;
                         right.rightDown = true;
                         // A right press over the dialog is consumed and closes it, which also
                         // ends the attempt.
                         EXPECT_TRUE(f.upgrade().mouseDown(right));
                         EXPECT_TRUE(f.upgrade().hidden);
                     }},
        Interruption{"newTarget", [](UpgradeDialogTest& f) { f.upgrade().setUpgradeItem(0); }},
        Interruption{"worldEntry",
                     [](UpgradeDialogTest& f) {
                         // A reset hides the dialog and clears both slots.
                         f.upgrade().reset();
                         EXPECT_TRUE(f.upgrade().hidden);
                         EXPECT_EQ(f.upgrade().targetSlot, UpgradeDialog::kNoSlot);
                         EXPECT_EQ(f.upgrade().materialSlot, UpgradeDialog::kNoSlot);
                     }}),
    caseName<Interruption>);

// What the bag holds when the bar is full decides: a target or stone that
// left its slot is not sent in its place.
class UpgradeDialogBagChanged : public UpgradeDialogTest,
                                public ::testing::WithParamInterface<Interruption> {};

TEST_P(UpgradeDialogBagChanged, sendsNothingAtTheEnd) {
    chooseDagger();
    pressAction();
    // The bag changes one second into the attempt, and at the end the dialog checks the bag again
    // rather than sending the slots it started with.
    framesAt({1.0});
    GetParam().act(*this);
    framesAt({5.0});
    EXPECT_EQ(requests(), 0u);
    EXPECT_FALSE(upgrade().attemptRunning());
    EXPECT_FALSE(workingSoundPlays());
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeDialog, UpgradeDialogBagChanged,
    ::testing::Values(
        Interruption{"targetMoved",
                     [](UpgradeDialogTest& f) {
                         // The dagger leaves slot 0 for slot 5, so slot 0 is empty when the bar
                         // fills.
                         f.game->player.bag[5] = std::move(f.game->player.bag[0]);
                     }},
        Interruption{"targetReplacedByArmour",
                     [](UpgradeDialogTest& f) { f.place(0, Armor(kHelmet)); }},
        Interruption{"stoneUsed",
                     [](UpgradeDialogTest& f) { f.game->player.bag[1].reset(); }}),
    caseName<Interruption>);

struct TimeCase {
    const char* name;
    // The configured upgrade time is given as a string, which is how the test can pass "nan" and
    // "inf".
    const char* configured;
    double seconds;
};

class UpgradeDialogTime : public UpgradeDialogTest,
                          public ::testing::WithParamInterface<TimeCase> {};

TEST_P(UpgradeDialogTime, theAttemptTakesAPositiveTimeOrFiveSeconds) {
    ConfigMgr::getInstance()->setValue(ConfigKey::CLIENT_ITEM_UPGRADE_TIME,
                                       GetParam().configured, false);
    chooseDagger();
    pressAction();
    // One hundredth of a second before the expected end, no request has gone out yet.
    framesAt({GetParam().seconds - 0.01});
    EXPECT_EQ(requests(), 0u);
    framesAt({GetParam().seconds});
    EXPECT_EQ(requests(), 1u);
}

// A time that is not finite or not positive falls back to five seconds, while "2.0" is used as
// given.
INSTANTIATE_TEST_SUITE_P(UpgradeDialog, UpgradeDialogTime,
                         ::testing::Values(TimeCase{"nan", "nan", 5.0},
                                           TimeCase{"zero", "0", 5.0},
                                           TimeCase{"negative", "-2", 5.0},
                                           TimeCase{"infinite", "inf", 5.0},
                                           TimeCase{"twoSeconds", "2.0", 2.0}),
                         caseName<TimeCase>);

struct RiskCase {
    const char* name;
    bool armour;
    uint8_t level;
    uint8_t armourRisk;
    uint8_t weaponRisk;
    bool warns;
};

class UpgradeDialogRisk : public UpgradeDialogTest,
                          public ::testing::WithParamInterface<RiskCase> {};

TEST_P(UpgradeDialogRisk, warnsFromTheRiskLevelOn) {
    const RiskCase& c = GetParam();
    // The armour risk comes first and the weapon risk second. Each case sets the other kind's risk
    // to a value that would change nothing, so only the matching kind decides.
    screen().setInitValues(c.armourRisk, c.weaponRisk);
    if (c.armour) {
        place(0, UpgradedArmor(kHelmet, c.level));
        place(1, Item(kStoneOfPreservation));
    } else {
        place(0, UpgradedWeapon(kDagger, c.level));
        place(1, Item(kStoneOfBlood));
    }
    screen().openUpgradeDialog(1);
    upgrade().setUpgradeItem(0);
    upgrade().update();

    const std::string stone = Item(c.armour ? kStoneOfPreservation : kStoneOfBlood).getName();
    EXPECT_EQ(upgrade().infoText.getText(),
              "Uses " + stone + " to attempt upgrade. Every upgrade has a chance to fail" +
                  (c.warns ? kWarning : ""));
    EXPECT_EQ(upgrade().targetText.getText(), game->player.getBagItem(0)->getDescription());
    EXPECT_FALSE(upgrade().actionButton.hidden);
    EXPECT_EQ(upgrade().materialIcon.getDrawCount(), 1u);
    EXPECT_EQ(upgrade().targetIcon.getDrawCount(), 1u);
}

// A warning appears when the level is at or above the risk. Armour at level 4 against risk 4 warns
// and level 3 does not; a weapon at level 7 against 7 warns and 6 does not. With all values zero,
// level 0 meets risk 0 and warns.
INSTANTIATE_TEST_SUITE_P(
    UpgradeDialog, UpgradeDialogRisk,
    ::testing::Values(RiskCase{"armourAtRisk", true, 4, 4, 9, true},
                      RiskCase{"armourBelowRisk", true, 3, 4, 0, false},
                      RiskCase{"weaponAtRisk", false, 7, 9, 7, true},
                      RiskCase{"weaponBelowRisk", false, 6, 0, 7, false},
                      RiskCase{"beforeTheInitValues", true, 0, 0, 0, true}),
    caseName<RiskCase>);

TEST_F(UpgradeDialogTest, theFirstStoneInTheBagIsTheMaterial) {
    place(0, Weapon(kDagger));
    place(3, Item(kStoneOfBlood));
    place(7, Item(kStoneOfBlood));
    // Opening from slot 7 makes that stone the material for now.
    screen().openUpgradeDialog(7);
    EXPECT_FALSE(upgrade().hidden);
    EXPECT_EQ(upgrade().materialSlot, 7u);
    EXPECT_EQ(upgrade().targetSlot, UpgradeDialog::kNoSlot);

    // The drop counts as landing on the dialog only while the pointer is over it.
    pointAt(kUpgradeId);
    screen().dropBagItem(0);
    EXPECT_EQ(upgrade().targetSlot, 0u);
    // Choosing a target picks the material again, and the first matching stone in the bag, slot 3,
    // replaces slot 7.
    EXPECT_EQ(upgrade().materialSlot, 3u);
}

struct TargetCase {
    const char* name;
    std::function<void(UpgradeDialogTest&)> fill;
    std::string info;
};

class UpgradeDialogNoMaterial : public UpgradeDialogTest,
                                public ::testing::WithParamInterface<TargetCase> {};

TEST_P(UpgradeDialogNoMaterial, namesWhatIsNeededAndHidesTheButton) {
    // The stone opens the dialog from slot 5, and each case then fills slot 0 or removes the stone
    // before the target is set.
    place(5, Item(kStoneOfBlood));
    screen().openUpgradeDialog(5);
    GetParam().fill(*this);
    upgrade().setUpgradeItem(0);
    upgrade().update();
    EXPECT_EQ(upgrade().materialSlot, UpgradeDialog::kNoSlot);
    EXPECT_EQ(upgrade().infoText.getText(), GetParam().info);
    EXPECT_TRUE(upgrade().actionButton.hidden);
    EXPECT_EQ(upgrade().materialIcon.getDrawCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeDialog, UpgradeDialogNoMaterial,
    ::testing::Values(
        TargetCase{"weaponWithoutItsStone",
                   [](UpgradeDialogTest& f) {
                       f.place(0, Weapon(kDagger));
                       // Removing the only stone leaves no Stone Of Blood for the dagger.
                       f.game->player.bag[5].reset();
                   },
                   Item(kStoneOfBlood).getName() + " needed to upgrade weapons"},
        TargetCase{"armourWithTheWrongStone",
                   [](UpgradeDialogTest& f) { f.place(0, Armor(kHelmet)); },
                   Item(kStoneOfPreservation).getName() + " needed to upgrade armor"},
        TargetCase{"neitherWeaponNorArmour",
                   [](UpgradeDialogTest& f) { f.place(0, Item(3)); },
                   "Only weapons and armor can be upgraded"}),
    caseName<TargetCase>);

TEST_F(UpgradeDialogTest, anEmptyTargetSlotAsksForADrop) {
    place(1, Item(kStoneOfBlood));
    screen().openUpgradeDialog(1);
    upgrade().update();
    // Without a target, the dialog asks for a drop, shows no info text and hides the button, yet
    // still draws the material's icon.
    EXPECT_EQ(upgrade().targetText.getText(), "Drag & Drop a weapon or armor to upgrade");
    EXPECT_EQ(upgrade().infoText.getText(), "");
    EXPECT_TRUE(upgrade().actionButton.hidden);
    EXPECT_EQ(upgrade().materialIcon.getDrawCount(), 1u);
    EXPECT_EQ(upgrade().targetIcon.getDrawCount(), 0u);
}

}  // namespace
