// A player's look without GL: gender and the four appearance choices, the
// character model rebuilt from body, hair and worn pieces (what hangs at
// which attach point, in which colour), the special-skill glows and pick ids.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

#include "entity_test_support.h"
#include "models/model_mgr.h"
#include "player_look_support.h"
#include "scene/glow_effects.h"
#include "world/item_model.h"
#include "world/player.h"
#include "world/player_look.h"

namespace {

// Weapon id that the cases below expect at the ordinary weapon point and with no special glow;
// kLongBow is among the ids expected at the bow point instead.
constexpr int32_t kLongSword = 1004;
constexpr int32_t kLongBow = 5002;

// Fixture over EntityTest whose helpers check the rebuilt model: which table model hangs at an
// attach point, which pick id it carries and which colour a handle has.
class PlayerLook : public EntityTest {
protected:
    // The model at an attach point of the body: the table entry of the id,
    // nothing for id 0.
    static void expectChild(const Player& p, int point, int modelId) {
        const ModelAccess* child = p.model.getChild(point);
        // Id 0 means the point must be empty; armorModelId gives 0 for a piece with no model, so
        // its result can be passed straight in.
        if (modelId == 0) {
            EXPECT_EQ(child, nullptr) << "point " << point;
            return;
        }
        ASSERT_NE(child, nullptr) << "point " << point;
        EXPECT_EQ(child->getModel(), ModelMgr::getModel(modelId)) << "point " << point;
        // Every child carries the body's pick id as its object id, so picking a worn piece picks
        // the player.
        EXPECT_EQ(child->getObjectId(), static_cast<int32_t>(p.pickId)) << "point " << point;
    }
    // Only the three RGB channels are compared and the fourth is left unchecked; a null handle
    // stops the test through ASSERT_NE.
    static void expectColour(const ModelAccess* handle, const Rgb& c) {
        ASSERT_NE(handle, nullptr);
        EXPECT_FLOAT_EQ(handle->colour[0], c[0]);
        EXPECT_FLOAT_EQ(handle->colour[1], c[1]);
        EXPECT_FLOAT_EQ(handle->colour[2], c[2]);
    }
    // Reads the item's own tint through its three out-parameters, so it can be compared with the
    // colour the model was given.
    static Rgb tintOf(const Item& item) {
        Rgb c{};
        item.getTint(c[0], c[1], c[2]);
        return c;
    }
};

TEST_F(PlayerLook, aNewCharacterShowsAMaleBodyWithHairAndBareLegsInTheUnderwearColour) {
    Player p;
    EXPECT_EQ(p.model.getModel(), ModelMgr::getModel(kMaleBodyModelId));
    // A default player's body colour is plain white at full alpha.
    EXPECT_EQ(p.model.colour, (ModelAccess::Colour{1.0f, 1.0f, 1.0f, 1.0f}));
    expectChild(p, kHairPoint, 102);
    expectColour(p.model.getChild(kHairPoint), hairColourOf(0));
    // The men's plain clothes have no model: the bare body shows.
    expectChild(p, kHauberkPoint, 0);
    // Even a bare character has legs drawn: the male version of piece 2000, tinted with underwear
    // colour 0.
    expectChild(p, kLegsPoint, armorModelId(2000, true));
    expectColour(p.model.getChild(kLegsPoint), underwearColourOf(0));
    expectChild(p, kChestPoint, 0);
    // An empty-handed player still shows the model of weapon id 1 at the weapon point.
    expectChild(p, kWeaponPoint, weaponModelId(1));
    // No special skill runs, so the body carries no entity effect.
    EXPECT_FALSE(p.model.hasEntityEffect());
}

TEST_F(PlayerLook, coloursGoToBodyHairAndUnderwear) {
    Player p;
    p.setGender(1);
    p.setSkinColour(6);
    p.setHairColour(13);
    p.setUnderwearColour(4);
    p.setHairStyle(5);
    EXPECT_EQ(p.model.getModel(), ModelMgr::getModel(kFemaleBodyModelId));
    // Skin colour 6 gives the body (0.8, 0.8, 0.5) at full alpha.
    EXPECT_EQ(p.model.colour, (ModelAccess::Colour{0.8f, 0.8f, 0.5f, 1.0f}));
    expectChild(p, kHairPoint, 261);
    // The hair handle and the child at the hair point are checked separately, and both must carry
    // hair colour 13.
    expectColour(&p.hairModel, {0.3f, 0.0f, 0.8f});
    expectColour(p.model.getChild(kHairPoint), {0.3f, 0.0f, 0.8f});
    // A woman without chest and hauberk wears the underwear top.
    expectChild(p, kHauberkPoint, armorModelId(1001, false));
    // Guards the expectation above: if 1001 had no female model, expectChild would only have
    // checked that the point is empty.
    ASSERT_NE(armorModelId(1001, false), 0);
    // Underwear colour 4 tints both the top and the legs.
    expectColour(p.model.getChild(kHauberkPoint), {0.2f, 1.0f, 1.0f});
    expectColour(p.model.getChild(kLegsPoint), {0.2f, 1.0f, 1.0f});
}

// One gender change: the raw starting gender, the value passed to setGender, the gender then
// stored, and whether the first five equipment entries survive.
struct GenderCase {
    const char* name;
    uint8_t from;
    uint8_t to;
    uint8_t gender;
    bool keepsBodyArmour;
};

class GenderChange : public PlayerLook, public ::testing::WithParamInterface<GenderCase> {};

TEST_P(GenderChange, takesOffOnlyTheGenderedPiecesWhenTheGenderChanges) {
    const GenderCase& c = GetParam();
    Player p;
    // The raw field is written so that each piece below can be worn in the version matching the
    // starting gender before setGender runs.
    p.gender = c.from;
    const bool female = c.from != 0;
    wearArmor(p, EquipSlot::Chest, 2, female);
    wearArmor(p, EquipSlot::Hauberk, 1002, female);
    wearArmor(p, EquipSlot::Legs, 2001, female);
    wearArmor(p, EquipSlot::Feet, 5001);
    wearArmor(p, EquipSlot::Helmet, 3001, female);
    wearArmor(p, EquipSlot::Shield, 4001);
    wearArmor(p, EquipSlot::Cape, 6001);
    wield(p, kLongSword);
    // Snapshot of the bag-slot indices: on a real change the first five entries must become
    // kNoBagSlot, while entries 5 to 7 stay as they were.
    const std::array<uint8_t, 8> before = p.equipment;

    p.setGender(c.to);

    // Any non-zero argument is stored as 1, e.g. 200 becomes gender 1.
    EXPECT_EQ(p.gender, c.gender);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p.equipment[i], c.keepsBodyArmour ? before[i] : kNoBagSlot) << i;
    }
    for (size_t i = 5; i < 8; ++i) {
        EXPECT_EQ(p.equipment[i], before[i]) << i;
    }
    EXPECT_EQ(p.model.getModel(), ModelMgr::getModel(bodyModelId(c.gender)));
    // Kept pieces are redrawn in the new gender's version; armorModelId's second argument is true
    // for the male version.
    expectChild(p, kShieldPoint, armorModelId(4001, c.gender == 0));
    expectChild(p, kCapePoint, armorModelId(6001, c.gender == 0));
    expectChild(p, kWeaponPoint, weaponModelId(kLongSword));
    // The chest is still drawn only when the gender did not change.
    expectChild(p, kChestPoint, c.keepsBodyArmour ? armorModelId(2, c.gender == 0) : 0);
}

// Staying the same gender, even by passing 7 to a female player, keeps every piece; a real change
// clears the body pieces.
const GenderCase kGenderCases[] = {
    {"maleStaysMale", 0, 0, 0, true},      {"femaleStaysFemale", 1, 1, 1, true},
    {"anyNonZeroIsFemale", 1, 7, 1, true}, {"maleBecomesFemale", 0, 1, 1, false},
    {"femaleBecomesMale", 1, 0, 0, false}, {"maleBecomesFemaleByAnyNonZero", 0, 200, 1, false},
};
INSTANTIATE_TEST_SUITE_P(World, GenderChange, ::testing::ValuesIn(kGenderCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Each appearance choice through plain functions.
struct ChoiceCase {
    const char* name;
    uint8_t last;
    void (*set)(Player&, uint8_t);
    void (*next)(Player&);
    void (*prev)(Player&);
    uint8_t (*get)(const Player&);
};

class AppearanceChoice : public PlayerLook, public ::testing::WithParamInterface<ChoiceCase> {};

// Forty is above every choice's range, so set clamps it to last; next from last wraps to 0, prev
// from 0 wraps to last, and stepping from 3 gives 4.
TEST_P(AppearanceChoice, setClampsAndNextAndPrevWrap) {
    const ChoiceCase& c = GetParam();
    Player p;
    c.set(p, 40);
    EXPECT_EQ(c.get(p), c.last);
    c.next(p);
    EXPECT_EQ(c.get(p), 0);
    c.prev(p);
    EXPECT_EQ(c.get(p), c.last);
    c.prev(p);
    EXPECT_EQ(c.get(p), c.last - 1);
    c.set(p, 3);
    c.next(p);
    EXPECT_EQ(c.get(p), 4);
}

// Skin colour runs 0 to 7; hair style, hair colour and underwear colour run 0 to 15.
const ChoiceCase kChoices[] = {
    {"skinColour", 7, [](Player& p, uint8_t v) { p.setSkinColour(v); },
     [](Player& p) { p.nextSkinColour(); }, [](Player& p) { p.prevSkinColour(); },
     [](const Player& p) { return p.skinColour; }},
    {"hairStyle", 15, [](Player& p, uint8_t v) { p.setHairStyle(v); },
     [](Player& p) { p.nextHairStyle(); }, [](Player& p) { p.prevHairStyle(); },
     [](const Player& p) { return p.hairStyle; }},
    {"hairColour", 15, [](Player& p, uint8_t v) { p.setHairColour(v); },
     [](Player& p) { p.nextHairColour(); }, [](Player& p) { p.prevHairColour(); },
     [](const Player& p) { return p.hairColour; }},
    {"underwearColour", 15, [](Player& p, uint8_t v) { p.setUnderwearColour(v); },
     [](Player& p) { p.nextUnderwearColour(); }, [](Player& p) { p.prevUnderwearColour(); },
     [](const Player& p) { return p.underwearColour; }},
};
INSTANTIATE_TEST_SUITE_P(World, AppearanceChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& i) { return std::string(i.param.name); });

// nextChoice(value, last) and prevChoice(value, last) accept a value already above last: with last
// 7, 9 steps forward to 0 and back to 7, and 8 steps back to 7 rather than to 7 itself minus one.
TEST(AppearanceSteps, aValueAboveTheLastStepsToZeroOrToTheLast) {
    EXPECT_EQ(nextChoice(9, 7), 0);
    EXPECT_EQ(prevChoice(9, 7), 7);
    EXPECT_EQ(prevChoice(8, 7), 7);
    EXPECT_EQ(prevChoice(255, 15), 15);
}

TEST_F(PlayerLook, hairFollowsStyleAndGender) {
    // Male styles cycle through five models, 102 to 110 in steps of 2, with style 15 on 106;
    // female styles cycle through six, 251 to 261.
    const std::array<int, 16> male = {102, 104, 106, 108, 110, 102, 104, 106,
                                      108, 110, 102, 104, 106, 108, 110, 106};
    const std::array<int, 16> female = {251, 253, 255, 257, 259, 261, 251, 253,
                                        255, 257, 259, 261, 251, 253, 255, 257};
    Player p;
    // The gender is switched at each style, so both tables are read at the same style value.
    for (uint8_t style = 0; style < 16; ++style) {
        p.setGender(0);
        p.setHairStyle(style);
        EXPECT_EQ(p.hairModel.getModel(), ModelMgr::getModel(male[style])) << int{style};
        p.setGender(1);
        EXPECT_EQ(p.hairModel.getModel(), ModelMgr::getModel(female[style])) << int{style};
    }
    // A raw field past the table (a record) takes the last row, not a wild one.
    p.hairStyle = 200;
    // Writing the fields directly skips the setters' clamping, so recompute must clamp: the player
    // is female from the loop's last pass, so style 200 reads female row 15, model 257, and skin
    // 200 reads the last skin row, (0.6, 0.6, 0.5).
    p.skinColour = 200;
    p.recompute();
    EXPECT_EQ(p.hairModel.getModel(), ModelMgr::getModel(257));
    EXPECT_EQ(p.model.colour, (ModelAccess::Colour{0.6f, 0.6f, 0.5f, 1.0f}));
}

TEST_F(PlayerLook, aChestHidesTheBareTorsoAndTheFullBodyArmourHidesTheLegs) {
    Player p;
    p.setGender(1);
    p.setUnderwearColour(1);
    // Before any chest is worn, a woman shows the underwear top 1001 at the hauberk point.
    expectChild(p, kHauberkPoint, armorModelId(1001, false));

    wearArmor(p, EquipSlot::Chest, 2, true);
    expectChild(p, kChestPoint, armorModelId(2, false));
    expectColour(p.model.getChild(kChestPoint), tintOf(*p.wornChest()));
    // Wearing a chest empties the hauberk point.
    expectChild(p, kHauberkPoint, 0);

    // A plain-clothes piece under a chest is not drawn either.
    wearArmor(p, EquipSlot::Hauberk, 1001, true);
    expectChild(p, kHauberkPoint, 0);

    wearArmor(p, EquipSlot::Legs, 2004, true);
    expectChild(p, kLegsPoint, armorModelId(2004, false));
    expectColour(p.model.getChild(kLegsPoint), tintOf(*p.wornLegs()));

    // Chest 19 takes the legs point away even though the legs piece stays worn; the female version
    // of 2008 has no model at all.
    wearArmor(p, EquipSlot::Chest, 19, true);
    expectChild(p, kChestPoint, armorModelId(19, false));
    expectChild(p, kLegsPoint, 0);
    EXPECT_EQ(armorModelId(2008, false), 0);
}

TEST_F(PlayerLook, aWornHauberkIsTintedWithoutAChest) {
    Player p;
    wearArmor(p, EquipSlot::Hauberk, 1004);
    // Without a chest, a worn hauberk is drawn in its male version and tinted with its own colour.
    expectChild(p, kHauberkPoint, armorModelId(1004, true));
    expectColour(p.model.getChild(kHauberkPoint), tintOf(*p.wornHauberk()));
}

// Which attach points a weapon id should use for itself and for the shield.
struct HandCase {
    const char* name;
    int32_t weaponId;
    int weaponPoint;
    int shieldPoint;
};

class WeaponHand : public PlayerLook, public ::testing::WithParamInterface<HandCase> {};

TEST_P(WeaponHand, aBowMovesTheWeaponToPointTwoAndTheShieldToOne) {
    const HandCase& c = GetParam();
    Player p;
    // The shield is worn before the weapon, so the rebuild on wielding has to move it when a bow
    // is taken.
    wearArmor(p, EquipSlot::Shield, 4002);
    wield(p, c.weaponId);
    expectChild(p, c.weaponPoint, weaponModelId(c.weaponId));
    expectColour(p.model.getChild(c.weaponPoint), tintOf(*p.wieldedWeapon()));
    expectChild(p, c.shieldPoint, armorModelId(4002, true));
    // The unused point of each pair must stay empty, so nothing is drawn twice.
    const int otherWeapon = c.weaponPoint == kWeaponPoint ? kBowPoint : kWeaponPoint;
    const int otherShield = c.shieldPoint == kShieldPoint ? kBowShieldPoint : kShieldPoint;
    expectChild(p, otherWeapon, 0);
    expectChild(p, otherShield, 0);
}

// Bow ids 5001, 5002 and 5006 use the bow points; the long sword uses the ordinary ones.
const HandCase kHands[] = {
    {"longSword", kLongSword, kWeaponPoint, kShieldPoint},
    {"firstBow", 5001, kBowPoint, kBowShieldPoint},
    {"longBow", kLongBow, kBowPoint, kBowShieldPoint},
    {"lastBow", 5006, kBowPoint, kBowShieldPoint},
};
INSTANTIATE_TEST_SUITE_P(World, WeaponHand, ::testing::ValuesIn(kHands),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerLook, everyWornPieceHangsAtItsPointInItsTint) {
    Player p;
    wearArmor(p, EquipSlot::Feet, 5002);
    wearArmor(p, EquipSlot::Helmet, 3003);
    wearArmor(p, EquipSlot::Cape, 6001);
    p.wornCape()->setDyeColor(200, 40, 40);
    // recompute is called after dyeing, so the rebuilt cape handle gets the dyed tint.
    p.recompute();
    expectChild(p, kFeetPoint, armorModelId(5002, true));
    expectChild(p, kHelmetPoint, armorModelId(3003, true));
    expectChild(p, kCapePoint, armorModelId(6001, true));
    expectColour(p.model.getChild(kFeetPoint), tintOf(*p.wornFeet()));
    expectColour(p.model.getChild(kHelmetPoint), tintOf(*p.wornHelmet()));
    expectColour(p.model.getChild(kCapePoint), tintOf(*p.wornCape()));
    // A green channel below 0.5 shows that the dye's low green value reached the drawn handle.
    EXPECT_LT(p.model.getChild(kCapePoint)->colour[1], 0.5f);
}

TEST_F(PlayerLook, pickIdsAreTheBodysAndTheExtraHandlesButNeverMinusOne) {
    Player p;
    Player other;
    // A player's own body pick id is accepted, another player's is not, and -1 is refused
    // outright.
    EXPECT_TRUE(p.isPickId(static_cast<int32_t>(p.pickId)));
    EXPECT_FALSE(p.isPickId(static_cast<int32_t>(other.pickId)));
    EXPECT_FALSE(p.isPickId(-1));
    p.equipmentModels[equipIndex(EquipSlot::Cape)].setObjectId(777);
    p.hairModel.setObjectId(778);
    // Ids set on an equipment handle or on the hair handle count as the player's own; a
    // neighbouring id does not.
    EXPECT_TRUE(p.isPickId(777));
    EXPECT_TRUE(p.isPickId(778));
    EXPECT_FALSE(p.isPickId(779));
}

// Which glow a worn special item gets while its skill runs.
struct GlowCase {
    const char* name;
    EquipSlot slot;
    int32_t id;
    // Checks the type of the glow made; null means the item makes no glow.
    bool (*isExpected)(const EntityEffectGfx*);
};

template <class T>
bool is(const EntityEffectGfx* e) {
    return dynamic_cast<const T*>(e) != nullptr;
}

class SpecialGlow : public PlayerLook, public ::testing::WithParamInterface<GlowCase> {};

TEST_P(SpecialGlow, runsWhileTheSkillDoesAndGoesWithIt) {
    const GlowCase& c = GetParam();
    Player p;
    if (c.slot == EquipSlot::Weapon) {
        wield(p, c.id);
    } else {
        wearArmor(p, c.slot, c.id);
    }
    EXPECT_FALSE(p.model.hasEntityEffect());
    // Skill run of 60: after one advance of 30 the glow survives a rebuild, and after a second it
    // is gone.
    p.activateSpecialSkill(60);
    if (c.isExpected == nullptr) {
        EXPECT_FALSE(p.model.hasEntityEffect());
        return;
    }
    ASSERT_TRUE(p.model.hasEntityEffect());
    EXPECT_TRUE(c.isExpected(p.model.getEntityEffect()));
    // A rebuild while the skill runs keeps the glow it has.
    const EntityEffectGfx* glow = p.model.getEntityEffect();
    advance(30.0);
    p.recompute();
    // The same effect object must still be there, so recompute keeps the glow rather than making a
    // new one while the skill runs.
    EXPECT_EQ(p.model.getEntityEffect(), glow);
    advance(30.0);
    p.recompute();
    EXPECT_FALSE(p.model.hasEntityEffect());
}

// Chest 18, shield 4010 and five weapon ids each get their own effect type; the long sword and
// chest 12 get none.
const GlowCase kGlows[] = {
    {"merienPlate", EquipSlot::Chest, 18, is<MerienPlateEffect>},
    {"merienShield", EquipSlot::Shield, 4010, is<MerienShieldEffect>},
    {"iceSword", EquipSlot::Weapon, 1038, is<IceSwordEffect>},
    {"medusaSword", EquipSlot::Weapon, 1039, is<MedusaSwordEffect>},
    {"xelimaBlade", EquipSlot::Weapon, 1046, is<XelimaBladeEffect>},
    {"xelimaRapier", EquipSlot::Weapon, 2011, is<XelimaRapierEffect>},
    {"xelimaAxe", EquipSlot::Weapon, 3024, is<XelimaAxeEffect>},
    {"plainSword", EquipSlot::Weapon, kLongSword, nullptr},
    {"plainChest", EquipSlot::Chest, 12, nullptr},
};
INSTANTIATE_TEST_SUITE_P(World, SpecialGlow, ::testing::ValuesIn(kGlows),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerLook, theChestGlowComesBeforeTheShieldsAndTheWeapons) {
    Player p;
    // The weapon is wielded first and the chest last, so the chest's glow wins by rank when all
    // three have one.
    wield(p, 1038);
    wearArmor(p, EquipSlot::Shield, 4010);
    wearArmor(p, EquipSlot::Chest, 18);
    p.activateSpecialSkill(45);
    EXPECT_TRUE(is<MerienPlateEffect>(p.model.getEntityEffect()));
}

TEST_F(PlayerLook, aGlowIsMadeOnlyOnTheDrawingThreadOnceOneIsKnown) {
    Player p;
    wearArmor(p, EquipSlot::Chest, 18);
    // Another thread marks itself as the drawing thread and ends, so this thread is not the
    // drawing thread.
    std::thread drawing([] { markPlayerDrawingThread(); });
    drawing.join();
    EXPECT_FALSE(onPlayerDrawingThread());
    p.activateSpecialSkill(60);
    // Activation off the drawing thread makes no glow yet.
    EXPECT_FALSE(p.model.hasEntityEffect());
    markPlayerDrawingThread();
    // Once this thread is marked, recompute makes the glow, so the running skill outlives the
    // attempt refused above.
    p.recompute();
    EXPECT_TRUE(p.model.hasEntityEffect());
}

}  // namespace
