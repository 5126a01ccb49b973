/*
 * Turns a player's appearance choices and equipped items into a model tree. Body and hair models
 * come from gender and style, and their colours come from clamped palette tables. recompute is the
 * single rebuild step: every setter calls it. It normalises each equipped piece into its armour
 * group, picks substitute torso and leg pieces when nothing is worn, reattaches every part to the
 * body model, and adds a glow while a special skill timer runs. Glows are only created on the
 * thread marked as drawing, or on any thread before one is marked.
 */
#include "world/player_look.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "scene/glow_effects.h"
#include "world/armor.h"
#include "world/armor_info.h"
#include "world/item_model.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr std::array<int, 16> kMaleHair = {102, 104, 106, 108, 110, 102, 104, 106,
                                           108, 110, 102, 104, 106, 108, 110, 106};
constexpr std::array<int, 16> kFemaleHair = {251, 253, 255, 257, 259, 261, 251, 253,
                                             255, 257, 259, 261, 251, 253, 255, 257};

constexpr std::array<Rgba, 8> kSkinColours = {{{1.0f, 1.0f, 1.0f, 1.0f},
                                               {1.0f, 1.0f, 0.8f, 1.0f},
                                               {1.0f, 1.0f, 0.6f, 1.0f},
                                               {0.8f, 0.8f, 0.8f, 1.0f},
                                               {0.6f, 0.6f, 0.6f, 1.0f},
                                               {0.5f, 0.5f, 0.5f, 1.0f},
                                               {0.8f, 0.8f, 0.5f, 1.0f},
                                               {0.6f, 0.6f, 0.5f, 1.0f}}};

constexpr std::array<Rgb, 16> kHairColours = {{{0.2f, 0.2f, 0.2f},
                                               {0.4f, 0.2f, 0.0f},
                                               {1.0f, 0.2f, 0.2f},
                                               {0.6f, 0.2f, 0.1f},
                                               {1.0f, 0.5f, 0.2f},
                                               {1.0f, 0.0f, 1.0f},
                                               {0.5f, 0.0f, 1.0f},
                                               {0.2f, 0.7f, 0.2f},
                                               {1.0f, 1.0f, 1.0f},
                                               {1.0f, 1.0f, 0.4f},
                                               {0.1f, 0.1f, 0.4f},
                                               {0.75f, 0.75f, 0.75f},
                                               {0.5f, 0.5f, 0.5f},
                                               {0.3f, 0.0f, 0.8f},
                                               {0.2f, 0.2f, 0.7f},
                                               {0.6f, 0.6f, 0.0f}}};

constexpr std::array<Rgb, 16> kUnderwearColours = {{{1.0f, 1.0f, 1.0f},
                                                    {1.0f, 0.2f, 0.2f},
                                                    {0.2f, 1.0f, 0.2f},
                                                    {0.2f, 0.2f, 1.0f},
                                                    {0.2f, 1.0f, 1.0f},
                                                    {1.0f, 0.2f, 1.0f},
                                                    {1.0f, 1.0f, 0.2f},
                                                    {1.0f, 0.0f, 1.0f},
                                                    {0.5f, 0.0f, 1.0f},
                                                    {0.5f, 0.2f, 0.2f},
                                                    {0.2f, 0.5f, 0.2f},
                                                    {0.2f, 0.2f, 0.5f},
                                                    {0.2f, 0.5f, 0.5f},
                                                    {0.5f, 0.2f, 0.5f},
                                                    {0.5f, 0.5f, 0.2f},
                                                    {0.3f, 0.3f, 0.3f}}};

template <class Table>
const auto& row(const Table& table, uint8_t index) {
    // Out-of-range indices clamp to the last row. Index 20 on a 16-row table reads row 15.
    return table[std::min<size_t>(index, table.size() - 1)];
}

// Nothing-worn ids of the armour groups, and the pieces shown without them.
constexpr int32_t kNoChest = 1;
constexpr int32_t kNoHauberk = 1000;
constexpr int32_t kBareTorso = 1001;
constexpr int32_t kNoLegs = 2000;
constexpr int32_t kHiddenLegs = 2008;
constexpr int32_t kFullBodyArmour = 19;
// Bows are held in the other hand; weapon ids end at 6027.
constexpr int32_t kFirstBow = 5001;
constexpr int32_t kLastBow = 5006;
constexpr int32_t kLastWeapon = 6027;

// The copy itself when its id lies in the slot's armour group, else the
// group's nothing-worn piece.
Armor withinGroup(Armor piece, EquipSlot slot) {
    const ArmorIdRange& group = kArmorIdRanges[equipIndex(slot)];
    const int32_t id = piece.getArmorId();
    // An out-of-group id shows as the group's first id, its nothing-worn piece, rather than a
    // model from another slot.
    return id >= group.first && id <= group.last ? piece : Armor(group.first);
}

void tintWith(ModelAccess& handle, const Item& item) {
    // The channels start at 1, so any channel that getTint leaves unchanged stays white.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    item.getTint(r, g, b);
    handle.setColourFromRgb(r, g, b);
}

void colourWith(ModelAccess& handle, const Rgb& c) {
    handle.setColourFromRgb(c[0], c[1], c[2]);
}

// The glow of a special item while its skill runs: chest 18, shield 4010,
// then the special weapons.
std::unique_ptr<EntityEffectGfx> makeGlow(int32_t chestId, int32_t shieldId, int32_t weaponId,
                                          Timer* clock, const Vec3d& at, double seconds) {
    // The chest check runs first, then the shield, then the weapon, so only one glow is made even
    // when several special items are worn.
    if (chestId == 18) {
        return std::make_unique<MerienPlateEffect>(clock, at, seconds);
    }
    if (shieldId == 4010) {
        return std::make_unique<MerienShieldEffect>(clock, at, seconds);
    }
    switch (weaponId) {
        case 1038:
            return std::make_unique<IceSwordEffect>(clock, at, seconds);
        case 1039:
            return std::make_unique<MedusaSwordEffect>(clock, at, seconds);
        case 1046:
            return std::make_unique<XelimaBladeEffect>(clock, at, seconds);
        case 2011:
            return std::make_unique<XelimaRapierEffect>(clock, at, seconds);
        case 3024:
            return std::make_unique<XelimaAxeEffect>(clock, at, seconds);
        default:
            return nullptr;
    }
}

// A function-local static shared by all players. A default id means no drawing thread has been
// marked.
std::atomic<std::thread::id>& drawingThread() {
    static std::atomic<std::thread::id> id{};
    return id;
}

}  // namespace

int bodyModelId(uint8_t gender) {
    return gender == 0 ? kMaleBodyModelId : kFemaleBodyModelId;
}

int hairModelId(uint8_t gender, uint8_t hairStyle) {
    return row(gender == 0 ? kMaleHair : kFemaleHair, hairStyle);
}

const Rgba& skinColourOf(uint8_t skinColour) {
    return row(kSkinColours, skinColour);
}

const Rgb& hairColourOf(uint8_t hairColour) {
    return row(kHairColours, hairColour);
}

const Rgb& underwearColourOf(uint8_t underwearColour) {
    return row(kUnderwearColours, underwearColour);
}

uint8_t nextChoice(uint8_t value, uint8_t last) {
    // Wraps forward past last. With last 15, 15 becomes 0 and 3 becomes 4.
    return value >= last ? 0 : static_cast<uint8_t>(value + 1);
}

uint8_t prevChoice(uint8_t value, uint8_t last) {
    // Wraps 0 back to last and pulls values above last into range. With last 15, 20 becomes 15.
    return value == 0 ? last : std::min(static_cast<uint8_t>(value - 1), last);
}

void markPlayerDrawingThread() {
    drawingThread().store(std::this_thread::get_id());
}

bool onPlayerDrawingThread() {
    const std::thread::id drawing = drawingThread().load();
    // Before markPlayerDrawingThread runs, every thread counts as the drawing thread.
    return drawing == std::thread::id() || drawing == std::this_thread::get_id();
}

void Player::setGender(uint8_t g) {
    // Any nonzero value means gender 1.
    const uint8_t wanted = g != 0 ? 1 : 0;
    if (wanted != gender) {
        // Body armour is cut for one gender; shield, cape and weapon fit both.
        for (EquipSlot slot : {EquipSlot::Chest, EquipSlot::Hauberk, EquipSlot::Legs,
                               EquipSlot::Feet, EquipSlot::Helmet}) {
            // Unequipping only clears the stored bag index. The items stay in the bag.
            equipment[equipIndex(slot)] = kNoBagSlot;
        }
    }
    gender = wanted;
    recompute();
}

namespace {

// Every appearance change ends with a rebuild.
void choose(Player& p, uint8_t& field, uint8_t value) {
    field = value;
    p.recompute();
}

}  // namespace

void Player::setSkinColour(uint8_t v) {
    // Skin colour is clamped to kLastSkinColour. The other choices use kLastLookChoice.
    choose(*this, skinColour, std::min(v, kLastSkinColour));
}
void Player::nextSkinColour() {
    choose(*this, skinColour, nextChoice(skinColour, kLastSkinColour));
}
void Player::prevSkinColour() {
    choose(*this, skinColour, prevChoice(skinColour, kLastSkinColour));
}
void Player::setHairStyle(uint8_t v) {
    choose(*this, hairStyle, std::min(v, kLastLookChoice));
}
void Player::nextHairStyle() {
    choose(*this, hairStyle, nextChoice(hairStyle, kLastLookChoice));
}
void Player::prevHairStyle() {
    choose(*this, hairStyle, prevChoice(hairStyle, kLastLookChoice));
}
void Player::setHairColour(uint8_t v) {
    choose(*this, hairColour, std::min(v, kLastLookChoice));
}
void Player::nextHairColour() {
    choose(*this, hairColour, nextChoice(hairColour, kLastLookChoice));
}
void Player::prevHairColour() {
    choose(*this, hairColour, prevChoice(hairColour, kLastLookChoice));
}
void Player::setUnderwearColour(uint8_t v) {
    choose(*this, underwearColour, std::min(v, kLastLookChoice));
}
void Player::nextUnderwearColour() {
    choose(*this, underwearColour, nextChoice(underwearColour, kLastLookChoice));
}
void Player::prevUnderwearColour() {
    choose(*this, underwearColour, prevChoice(underwearColour, kLastLookChoice));
}

void Player::recompute() {
    const Armor chest = withinGroup(getChest(), EquipSlot::Chest);
    const Armor hauberk = withinGroup(getHauberk(), EquipSlot::Hauberk);
    const Armor legs = withinGroup(getLegs(), EquipSlot::Legs);
    const Armor feet = withinGroup(getFeet(), EquipSlot::Feet);
    const Armor helmet = withinGroup(getHelmet(), EquipSlot::Helmet);
    const Armor shield = withinGroup(getShield(), EquipSlot::Shield);
    const Armor cape = withinGroup(getCape(), EquipSlot::Cape);
    Weapon weapon = getWeapon();
    // Ids outside 1 to kLastWeapon fall back to a default Weapon, so weaponModelOf never sees an
    // unknown id.
    if (weapon.getWeaponId() < 1 || weapon.getWeaponId() > kLastWeapon) {
        weapon = Weapon();
    }
    const bool male = gender == 0;

    model.setModelId(bodyModelId(gender));
    hairModel.setModelId(hairModelId(gender, hairStyle));
    const Rgba& skin = skinColourOf(skinColour);
    model.colour = {skin[0], skin[1], skin[2], skin[3]};
    colourWith(hairModel, hairColourOf(hairColour));

    ModelAccess& chestModel = equipmentModels[equipIndex(EquipSlot::Chest)];
    chestModel = armorModelOf(chest, male);
    tintWith(chestModel, chest);

    int32_t hauberkId = hauberk.getArmorId();
    const bool chestWorn = chest.getArmorId() != kNoChest;
    // With neither chest nor hauberk worn, the bare torso is shown in the underwear colour. With a
    // chest worn, a bare-torso hauberk id is swapped for the empty hauberk so it does not show
    // under the chest.
    if (!chestWorn && hauberkId == kNoHauberk) {
        hauberkId = kBareTorso;
    } else if (chestWorn && hauberkId == kBareTorso) {
        hauberkId = kNoHauberk;
    }
    ModelAccess& hauberkModel = equipmentModels[equipIndex(EquipSlot::Hauberk)];
    hauberkModel = armorModel(hauberkId, male);
    if (hauberkId == kBareTorso) {
        colourWith(hauberkModel, underwearColourOf(underwearColour));
    } else {
        tintWith(hauberkModel, hauberk);
    }

    // kFullBodyArmour on the chest replaces the legs with kHiddenLegs, and tintWith then applies
    // the legs item's own tint.
    const int32_t legsId = chest.getArmorId() == kFullBodyArmour ? kHiddenLegs : legs.getArmorId();
    ModelAccess& legsModel = equipmentModels[equipIndex(EquipSlot::Legs)];
    legsModel = armorModel(legsId, male);
    if (legsId == kNoLegs) {
        colourWith(legsModel, underwearColourOf(underwearColour));
    } else {
        tintWith(legsModel, legs);
    }

    const std::pair<EquipSlot, const Armor*> rest[] = {{EquipSlot::Feet, &feet},
                                                       {EquipSlot::Helmet, &helmet},
                                                       {EquipSlot::Shield, &shield},
                                                       {EquipSlot::Cape, &cape}};
    for (const auto& [slot, piece] : rest) {
        ModelAccess& handle = equipmentModels[equipIndex(slot)];
        handle = armorModelOf(*piece, male);
        tintWith(handle, *piece);
    }
    ModelAccess& weaponModel = equipmentModels[equipIndex(EquipSlot::Weapon)];
    weaponModel = weaponModelOf(weapon);
    tintWith(weaponModel, weapon);

    const auto worn = [this](EquipSlot slot) -> const ModelAccess& {
        return equipmentModels[equipIndex(slot)];
    };
    const bool bow = weapon.getWeaponId() >= kFirstBow && weapon.getWeaponId() <= kLastBow;
    // Children are cleared before attaching, so repeated rebuilds do not pile up copies. Because
    // copies are attached, later changes to equipmentModels need another recompute to show.
    model.clearChildren();
    model.attachCopy(kHairPoint, hairModel);
    model.attachCopy(kHelmetPoint, worn(EquipSlot::Helmet));
    model.attachCopy(kChestPoint, worn(EquipSlot::Chest));
    model.attachCopy(kHauberkPoint, worn(EquipSlot::Hauberk));
    // With a bow, the weapon and shield move to the bow attachment points.
    model.attachCopy(bow ? kBowPoint : kWeaponPoint, worn(EquipSlot::Weapon));
    model.attachCopy(bow ? kBowShieldPoint : kShieldPoint, worn(EquipSlot::Shield));
    model.attachCopy(kLegsPoint, worn(EquipSlot::Legs));
    model.attachCopy(kFeetPoint, worn(EquipSlot::Feet));
    model.attachCopy(kCapePoint, worn(EquipSlot::Cape));

    const double elapsed = specialSkillTimer.getSeconds();
    // The remaining time is truncated to whole seconds, so under one second left already clears
    // the effect.
    const auto left =
        specialSkillSeconds > elapsed ? static_cast<int32_t>(specialSkillSeconds - elapsed) : 0;
    if (left <= 0) {
        model.clearEntityEffect();
    } else if (!model.hasEntityEffect() && onPlayerDrawingThread()) {
        std::unique_ptr<EntityEffectGfx> glow =
            makeGlow(chest.getArmorId(), shield.getArmorId(), weapon.getWeaponId(), &effectClock,
                     position, left);
        if (glow != nullptr) {
            // Released so the unique_ptr no longer deletes it once handed to the model.
            model.setEntityEffect(glow.release());
        }
    }
}

void Player::refreshModel() {
    // The appearance is rebuilt before the base refresh, so the base class works on the current
    // parts.
    recompute();
    Entity::refreshModel();
}

bool Player::isPickId(int32_t id) const {
    // -1 is rejected first, so it never matches a model whose object id is also -1.
    if (id == -1) {
        return false;
    }
    if (id == model.getObjectId() || id == hairModel.getObjectId()) {
        return true;
    }
    return std::any_of(equipmentModels.begin(), equipmentModels.end(),
                       [id](const ModelAccess& handle) { return handle.getObjectId() == id; });
}
