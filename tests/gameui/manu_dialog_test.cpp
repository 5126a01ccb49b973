// The manufacturing dialog on a headless interface in the world: recipes
// selectable by skill, the panel's ingredients against the bag and its
// maximum, the gems, "Change Gender", and the jobs the buttons queue, read
// back from the requests the frame's action step sends.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gameui/manu_fixture.h"
#include "gfx/text_gfx.h"
#include "net/msg/activity_msgs.h"
#include "world/armor.h"
#include "world/recipe_tables.h"

namespace {

constexpr uint32_t kManufacturing = 15;
constexpr uint8_t kHammerSlot = 0;
// Item ids stocked into the bag, which the requirement lines name as Steel Bar and Copper Bar and
// the gem line as Magic Ruby and Magic Emerald.
constexpr int32_t kSteelBar = 107;
constexpr int32_t kCopperBar = 108;
constexpr int32_t kMagicRuby = 122;
constexpr int32_t kMagicEmerald = 123;
// Recipe 3 makes weapon 4 of one steel and two copper bars; recipe 42 a
// shield (armour 4004) of twelve steel bars; recipe 54 body armour 9.
constexpr uint64_t kWeaponRecipe = 3;
// Recipe ids are also row indices in recipeList, so choose(kShieldRecipe) clicks row 42 and
// rowTexts[kShieldRecipe] is that recipe's row.
constexpr uint64_t kShieldRecipe = 42;
constexpr uint64_t kBodyArmourRecipe = 54;

// The expected requirements text is a black "Requires:" heading, then each ingredient line led by
// the first colour when the bag holds enough of it and by the second when it is short.
const std::string kRequires = colorCode(0, 0, 0, 255) + "Requires:";
const std::string kEnough = colorCode(100, 200, 100, 255);
const std::string kShort = colorCode(200, 100, 100, 255);

class ManuDialogTest : public CraftingDialogTest {
public:
    ManuDialog& manu() { return screen().manuDialog; }

    // Opened from the hammer in the bag with that skill.
    void openWithSkill(uint32_t skill) {
        game->player.setSkill(kManufacturing, skill);
        stock(90, 1);
        screen().openManuDialog(kHammerSlot);
    }

    // Goes through clickRow, which scrolls the list until the row is in the visible window before
    // clicking its widget, so rows far down the 83 can be picked too.
    void choose(uint64_t recipe) { clickRow(manu(), manu().recipeList, recipe); }

    // The recipe rows that can be picked.
    std::vector<uint64_t> selectableRows() {
        std::vector<uint64_t> rows;
        for (uint64_t r = 0; r < manu().recipeList.rowCount(); ++r) {
            if (manu().recipeList.rowFlags[r]) {
                rows.push_back(r);
            }
        }
        return rows;
    }

    // Choosing a recipe swaps the list for the recipe panel, so both conditions must hold: the
    // list hidden and Cancel visible.
    bool panelShown() { return manu().recipeList.hidden && !manu().cancelButton.hidden; }
};

struct SkillCase {
    const char* name;
    uint32_t skill;
    std::vector<uint64_t> selectable;
};

class ManuDialogSkill : public ManuDialogTest, public ::testing::WithParamInterface<SkillCase> {};

TEST_P(ManuDialogSkill, onlyRecipesWithinTheSkillCanBeChosen) {
    openWithSkill(GetParam().skill);

    EXPECT_FALSE(manu().hidden);
    // The row count stays at 83 whatever the skill; only the flags change with it.
    ASSERT_EQ(manu().recipeList.rowCount(), 83u);
    EXPECT_EQ(selectableRows(), GetParam().selectable);
    choose(0);
    // At skill 19 row 0 is not pickable, so the click leaves selectedRecipe at -1.
    EXPECT_EQ(manu().selectedRecipe, GetParam().selectable.empty() ? -1 : 0);
}

// Skill 19 and 20 sit on either side of the lowest requirement: row 0 reads " 20:", so at 20 rows
// 0 to 2 open up and at 19 none do.
INSTANTIATE_TEST_SUITE_P(ManuDialog, ManuDialogSkill,
                         ::testing::Values(SkillCase{"skill19", 19, {}},
                                           SkillCase{"skill20", 20, {0, 1, 2}}),
                         caseName<SkillCase>);

// The skill is padded to three characters before the colon (" 20:" and "100:"). A product name
// ending in " (M)" is cut at that suffix.
TEST_F(ManuDialogTest, rowsNameTheSkillAndTheProductWithoutItsVersion) {
    openWithSkill(20);
    EXPECT_EQ(manu().recipeList.rowTexts[0], " 20:Copper Bar");
    EXPECT_EQ(manu().recipeList.rowTexts[kShieldRecipe], " 50:" + Armor(4004).getName());
    const std::string body = Armor(9).getName();
    // Without " (M)" in the name, find returns npos and the substr below would keep the whole
    // name, so the assertion guards the comparison.
    ASSERT_NE(body.find(" (M)"), std::string::npos);
    EXPECT_EQ(manu().recipeList.rowTexts[kBodyArmourRecipe],
              " 60:" + body.substr(0, body.find(" (M)")));
    EXPECT_EQ(manu().recipeList.rowTexts[82].substr(0, 4), "100:");
}

TEST_F(ManuDialogTest, aRaisedSkillCountsOnTheNextFrame) {
    openWithSkill(19);
    // Raising the skill after opening leaves the flags unchanged until update() recomputes them.
    game->player.setSkill(kManufacturing, 20);
    EXPECT_TRUE(selectableRows().empty());

    manu().update();
    EXPECT_EQ(selectableRows(), (std::vector<uint64_t>{0, 1, 2}));
    choose(2);
    EXPECT_EQ(manu().selectedRecipe, 2);
    EXPECT_TRUE(panelShown());
}

// Maximum is the smallest whole count over the ingredients. With recipe 3 needing 1 steel and 2
// copper, 25 steel gives 25/1 = 25 and 5 copper gives 5/2 = 2, so the result is 2.
TEST_F(ManuDialogTest, theMaximumIsWhatTheScarcestIngredientAllows) {
    stock(kSteelBar, 25);
    stock(kCopperBar, 5);
    openWithSkill(21);
    choose(kWeaponRecipe);

    EXPECT_EQ(manu().maximum, 2u);
    EXPECT_EQ(manu().manufactureMaxButton.getText(), "Manufacture Max (2)");
    EXPECT_FALSE(manu().manufactureButton.hidden);
    EXPECT_FALSE(manu().manufactureMaxButton.hidden);
    EXPECT_EQ(manu().requirements.getText(),
              kRequires + kEnough + "\n1x Steel Bar" + kEnough + "\n2x Copper Bar");
    // With no gem only one icon is drawn; a dropped gem adds a second one.
    EXPECT_EQ(manu().icons.getDrawCount(), 1u);

    // The panel follows the bag: one copper bar too few.
    game->player.clearBag();
    stock(kSteelBar, 1);
    stock(kCopperBar, 1);
    manu().update();
    EXPECT_EQ(manu().maximum, 0u);
    EXPECT_EQ(manu().requirements.getText(),
              kRequires + kEnough + "\n1x Steel Bar" + kShort + "\n2x Copper Bar");
    EXPECT_TRUE(manu().manufactureButton.hidden);
    EXPECT_TRUE(manu().manufactureMaxButton.hidden);
    EXPECT_FALSE(manu().cancelButton.hidden);
}

// Manufacture Max queues the whole maximum, keeps the recipe panel open and leaves the actual
// request to the frame's action step.
TEST_F(ManuDialogTest, manufactureMaxQueuesTheMaximumAndKeepsTheRecipe) {
    stock(kSteelBar, 25);
    stock(kCopperBar, 5);
    openWithSkill(21);
    choose(kWeaponRecipe);

    manu().onChildClicked(&manu().manufactureMaxButton);
    EXPECT_EQ(manu().selectedRecipe, static_cast<int64_t>(kWeaponRecipe));
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(game->manuCount, 2u);
    // The request leaves only when frame() runs the action step, which the fixture's clock advance
    // lets pass its pacing. The job is for the male version by default, and 255 in gemBagSlot
    // marks no gem.
    frame();
    const std::vector<AesManuMsg> sent = sentOf<AesManuMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].start);
    EXPECT_EQ(sent[0].recipeId, kWeaponRecipe);
    EXPECT_TRUE(sent[0].male);
    EXPECT_EQ(sent[0].gemBagSlot, 255);
}

TEST_F(ManuDialogTest, manufactureQueuesOneAndCancelStopsTheJob) {
    stock(kSteelBar, 25);
    stock(kCopperBar, 5);
    openWithSkill(21);
    choose(kWeaponRecipe);

    // Manufacture queues exactly one, clears the selection and returns to the list.
    manu().onChildClicked(&manu().manufactureButton);
    EXPECT_EQ(manu().selectedRecipe, -1);
    EXPECT_FALSE(manu().recipeList.hidden);
    EXPECT_TRUE(manu().cancelButton.hidden);
    EXPECT_EQ(game->manuCount, 1u);
    frame();
    ASSERT_EQ(sentOf<AesManuMsg>().size(), 1u);

    // Manufacture went back to the list, so the recipe is chosen again to reach the panel's Cancel
    // button.
    choose(kWeaponRecipe);
    manu().onChildClicked(&manu().cancelButton);
    EXPECT_EQ(manu().selectedRecipe, -1);
    EXPECT_FALSE(manu().recipeList.hidden);
    // Cancel both leaves the panel and stops the started job, resetting the game's recipe to
    // kNoRecipe.
    EXPECT_FALSE(game->manuStarted);
    EXPECT_EQ(game->manuRecipe, GameScreen::kNoRecipe);
}

TEST_F(ManuDialogTest, aDroppedEmeraldJoinsAnArmourRecipe) {
    stock(kSteelBar, 12);
    openWithSkill(50);
    choose(kShieldRecipe);
    EXPECT_EQ(manu().gemLine.getText(), "(magic emerald can be added)");
    EXPECT_EQ(manu().icons.getDrawCount(), 1u);

    // stock returns the bag slot of the first unit. The drop targets the dialog only because the
    // pointer is placed over kManuId first.
    const uint8_t emerald = stock(kMagicEmerald, 1);
    pointAt(kManuId);
    screen().dropBagItem(emerald);
    EXPECT_EQ(manu().gemSlot, emerald);
    EXPECT_EQ(manu().gemLine.getText(), "Magic Emerald");
    EXPECT_EQ(manu().icons.getDrawCount(), 2u);
    EXPECT_EQ(manu().requirements.getText(),
              kRequires + kEnough + "\n12x Steel Bar" + kEnough + "\n1x Magic Emerald");

    manu().onChildClicked(&manu().manufactureButton);
    frame();
    const std::vector<AesManuMsg> sent = sentOf<AesManuMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].recipeId, kShieldRecipe);
    EXPECT_EQ(sent[0].gemBagSlot, emerald);
}

// A gem that is removed from the bag is noticed on update(), which sets gemSlot back to -1 and
// drops the gem from the requirements.
TEST_F(ManuDialogTest, aGemThatLeftItsSlotIsLetGoOnTheNextFrame) {
    stock(kSteelBar, 12);
    openWithSkill(50);
    choose(kShieldRecipe);
    const uint8_t emerald = stock(kMagicEmerald, 1);
    manu().setGemSlot(emerald);
    ASSERT_EQ(manu().gemSlot, emerald);

    game->player.removeFromBag(emerald, 1);
    manu().update();
    EXPECT_EQ(manu().gemSlot, -1);
    EXPECT_EQ(manu().gemLine.getText(), "(magic emerald can be added)");
    EXPECT_EQ(manu().requirements.getText(), kRequires + kEnough + "\n12x Steel Bar");
}

TEST_F(ManuDialogTest, anEmeraldOnAWeaponRecipeIsCleared) {
    stock(kSteelBar, 1);
    stock(kCopperBar, 2);
    openWithSkill(21);
    choose(kWeaponRecipe);

    // An emerald is refused for a weapon recipe: gemSlot stays -1, and the hint names the ruby
    // instead.
    manu().setGemSlot(stock(kMagicEmerald, 1));
    EXPECT_EQ(manu().gemSlot, -1);
    EXPECT_EQ(manu().gemLine.getText(), "(magic ruby can be added)");
    EXPECT_EQ(manu().requirements.getText().find("Magic Emerald"), std::string::npos);
    EXPECT_EQ(manu().icons.getDrawCount(), 1u);

    const uint8_t ruby = stock(kMagicRuby, 1);
    manu().setGemSlot(ruby);
    EXPECT_EQ(manu().gemSlot, ruby);
    EXPECT_EQ(manu().gemLine.getText(), "Magic Ruby");
}

TEST_F(ManuDialogTest, aGemWithoutARecipeIsIgnored) {
    openWithSkill(50);
    // With no recipe chosen, setGemSlot changes nothing and the list stays shown.
    manu().setGemSlot(stock(kMagicEmerald, 1));
    EXPECT_EQ(manu().gemSlot, -1);
    EXPECT_FALSE(manu().recipeList.hidden);
}

struct GenderCase {
    const char* name;
    uint64_t recipe;
    bool offered;
};

class ManuDialogGender : public ManuDialogTest,
                         public ::testing::WithParamInterface<GenderCase> {};

// Skill 100 makes every row pickable, since the highest row reads "100:".
TEST_P(ManuDialogGender, changeGenderOnlyForGenderedArmour) {
    openWithSkill(100);
    choose(GetParam().recipe);
    ASSERT_TRUE(panelShown());
    // The Change Gender button is visible exactly when the case expects it to be offered.
    EXPECT_EQ(!manu().changeGenderButton.hidden, GetParam().offered);
    if (!GetParam().offered) {
        return;
    }
    // The expected names come from the recipe's product armour. The inequality check makes sure
    // the button's toggle can be seen at all.
    Armor product(manuRecipeTable[GetParam().recipe].productId);
    const std::string male = product.getName();
    product.setFemaleVersion(true);
    const std::string female = product.getName();
    ASSERT_NE(male, female);

    EXPECT_EQ(manu().productName.getText(), male);
    manu().onChildClicked(&manu().changeGenderButton);
    EXPECT_EQ(manu().productName.getText(), female);
    EXPECT_FALSE(manu().changeGenderButton.hidden);
    // A second click switches the name back, so the button toggles rather than setting female
    // once.
    manu().onChildClicked(&manu().changeGenderButton);
    EXPECT_EQ(manu().productName.getText(), male);
}

// Recipes 54 and 64 make gendered armour. The shield, the weapon and row 0 (Copper Bar) must not
// offer the button.
INSTANTIATE_TEST_SUITE_P(ManuDialog, ManuDialogGender,
                         ::testing::Values(GenderCase{"bodyArmour", kBodyArmourRecipe, true},
                                           GenderCase{"helmet", 64, true},
                                           GenderCase{"shield", kShieldRecipe, false},
                                           GenderCase{"weapon", kWeaponRecipe, false},
                                           GenderCase{"item", 0, false}),
                         caseName<GenderCase>);

// Opening alchemy hides manufacturing, and reopening manufacturing hides alchemy, so at most one
// of the two is shown.
TEST_F(ManuDialogTest, theCraftingDialogsShowOneAtATime) {
    openWithSkill(20);
    stock(89, 1);
    screen().openAlchemyDialog(1);
    EXPECT_TRUE(manu().hidden);
    EXPECT_FALSE(screen().alchemyDialog.hidden);
    screen().openManuDialog(kHammerSlot);
    EXPECT_FALSE(manu().hidden);
    EXPECT_TRUE(screen().alchemyDialog.hidden);
}

}  // namespace
