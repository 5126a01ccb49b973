/*
 * Maps an item to its cell in the item atlas and fills a particle batch with icons.
 * getItemIconFrame chooses the source of the cell by the item's dynamic class: the armour tables,
 * the weapon tables, or the iconIndex of the item's info row. getItemIconRect turns that cell into
 * texture coordinates, and Item2dGfx::addIcon puts the cell and the item's tint on one particle.
 * The batch's draw count is its only cursor: addIcon writes the slot it names and then raises it,
 * so a dialog must call clear before it refills the batch.
 */
#include "world/item_icon.h"

#include <array>
#include <cmath>
#include <iostream>

#include "world/armor.h"
#include "world/item.h"
#include "world/item_info.h"
#include "world/weapon.h"

namespace {

constexpr uint64_t kAcross = 10;
constexpr uint64_t kDown = 29;
constexpr uint64_t kBareHandCell = 189;
constexpr uint64_t kItemCellBase = 190;

// Icon cells of a run of consecutive kinds.
struct ArmorIconGroup {
    int32_t firstKind;
    std::array<uint8_t, 11> male;
    std::array<uint8_t, 11> female;
    uint8_t count;
};

// Same layout as the armour groups, with one cell list for both sexes; count caps the index the
// same way.
struct WeaponIconGroup {
    int32_t firstKind;
    std::array<uint8_t, 47> cells;
    uint8_t count;
};

constexpr uint8_t kBodyFirst[19] = {99, 1, 1, 1, 1, 2, 2, 3, 4, 5, 0, 0, 3, 4, 5, 0, 2, 0, 28};
constexpr uint8_t kBodyFirstFemale[19] = {99, 11, 11, 6,  16, 12, 12, 13, 14, 15,
                                          10, 10, 13, 14, 15, 10, 12, 10, 38};

const std::array<ArmorIconGroup, 6> kArmorGroups{{
    {1000, {99, 99, 7, 8, 8, 8, 8}, {99, 99, 17, 18, 18, 18, 18}, 7},
    {2000, {99, 21, 20, 20, 22, 23, 23, 23, 99}, {99, 31, 30, 9, 32, 33, 33, 33, 99}, 9},
    {5000, {99, 24, 34}, {99, 24, 34}, 3},
    {3000, {99, 25, 35, 35, 26, 36, 27, 37, 35, 37}, {99, 25, 35, 35, 26, 36, 27, 37, 35, 37}, 10},
    {4000, {99, 40, 50, 41, 51, 42, 52, 43, 53, 44, 54}, {99, 40, 50, 41, 51, 42, 52, 43, 53, 44, 54}, 11},
    {6000, {99, 19, 29, 39, 49}, {99, 19, 29, 39, 49}, 5},
}};

// Weapon cells less 100.
const std::array<WeaponIconGroup, 7> kWeaponGroups{{
    {2, {0, 0, 1, 1, 2, 2, 3, 3, 4}, 9},
    {1001, {5,  5,  5,  6,  6,  6,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10,
            10, 10, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13,
            14, 14, 15, 16, 9,  17, 18, 19, 20, 21, 22, 23, 24, 25, 57}, 47},
    {2001, {26, 26, 26, 27, 27, 27, 26, 26, 26, 28, 29}, 11},
    {3001, {30, 31, 31, 31, 32, 32, 32, 33, 33, 33, 34, 34,
            34, 35, 35, 35, 35, 36, 36, 36, 35, 37, 38, 39}, 24},
    {4001, {40, 41, 42, 41}, 4},
    {5001, {43, 44, 45, 46, 47, 48}, 6},
    {6001, {49, 49, 49, 50, 56, 51, 51, 49, 52, 53, 53, 53, 54, 54,
            54, 55, 55, 55, 58, 58, 58, 59, 59, 59, 60, 60, 60}, 27},
}};

// Kinds 1..19 index the two flat arrays at kind - 1; any other kind must fall inside one group's
// run firstKind..firstKind + count - 1. The female flag picks the second array of each pair, and a
// false result leaves cell untouched.
bool armorCell(int32_t kind, bool female, uint64_t& cell) {
    if (kind >= 1 && kind <= 19) {
        cell = female ? kBodyFirstFemale[kind - 1] : kBodyFirst[kind - 1];
        return true;
    }
    for (const ArmorIconGroup& g : kArmorGroups) {
        if (kind >= g.firstKind && kind < g.firstKind + g.count) {
            const auto i = static_cast<uint64_t>(kind - g.firstKind);
            cell = female ? g.female[i] : g.male[i];
            return true;
        }
    }
    return false;
}

// Kind 1 skips the tables; for the rest the stored bytes are offsets, so each group entry becomes
// cell 100 + entry.
bool weaponCell(int32_t kind, uint64_t& cell) {
    if (kind == 1) {
        cell = kBareHandCell;
        return true;
    }
    for (const WeaponIconGroup& g : kWeaponGroups) {
        if (kind >= g.firstKind && kind < g.firstKind + g.count) {
            cell = 100 + g.cells[static_cast<uint64_t>(kind - g.firstKind)];
            return true;
        }
    }
    return false;
}

}  // namespace

uint64_t getItemIconFrame(const Item& item) {
    uint64_t cell = 0;
    // Armor is tested before Weapon and both before the item info path, so an armour or weapon
    // item never reads its item info row here.
    if (const auto* armor = dynamic_cast<const Armor*>(&item); armor != nullptr) {
        if (!armorCell(armor->getArmorId(), !armor->isMaleVersion(), cell)) {
            std::cerr << "error adding 2d armor " << armor->getArmorId() << std::endl;
            return 0;
        }
        return cell;
    }
    if (const auto* weapon = dynamic_cast<const Weapon*>(&item); weapon != nullptr) {
        if (!weaponCell(weapon->getWeaponId(), cell)) {
            std::cerr << "error adding 2d weapon " << weapon->getWeaponId() << std::endl;
            return 0;
        }
        return cell;
    }
    // A negative id is as unknown as one past the table.
    if (!isItemInfoId(item.getItemId())) {
        std::cerr << "error getting item offset for " << item.getItemId() << std::endl;
        return 0;
    }
    const int32_t icon = itemInfoTable[static_cast<uint64_t>(item.getItemId())].iconIndex;
    // A negative iconIndex is clamped to 0, which gives cell 190.
    return kItemCellBase + static_cast<uint64_t>(icon < 0 ? 0 : icon);
}

void getItemIconRect(const Item& item, float& uMin, float& vMin, float& uMax, float& vMax) {
    const uint64_t cell = getItemIconFrame(item);
    // Example: cell 195 gives column 5 and row 19, so u runs 0.5 to 0.6 and v runs 19/29 to 20/29;
    // the 29 matches kDown.
    const auto col = static_cast<float>(cell % kAcross);
    const auto row = static_cast<float>(cell / kAcross);
    uMin = col * 0.1f;
    vMin = row * (1.0f / 29.0f);
    uMax = uMin + 0.1f;
    vMax = (row + 1.0f) * (1.0f / 29.0f);
}

// The batch starts empty, so nothing draws until the first addIcon.
Item2dGfx::Item2dGfx() : ParticleGfx(kMaxIcons, kAtlasImage, kAcross, kDown) {
    setDrawCount(0);
}

void Item2dGfx::addIcon(const Item& item, const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    const uint64_t n = getDrawCount();
    // Slot n is the next free particle; once n reaches kMaxIcons the count is still raised, but no
    // particle is written.
    if (n == kMaxIcons) {
        setDrawCount(n + 1);
        return;
    }
    Particle& p = particles[n];
    // right and up are the two edges that meet at b. The midpoint of the diagonal from a to c is
    // the centre of the parallelogram, and the two edge lengths become the particle's size.
    const Vec3d right = b - a;
    const Vec3d up = c - b;
    p.right[0] = static_cast<float>(right.normalized().x);
    p.right[1] = static_cast<float>(right.normalized().y);
    p.right[2] = static_cast<float>(right.normalized().z);
    p.up[0] = static_cast<float>(up.normalized().x);
    p.up[1] = static_cast<float>(up.normalized().y);
    p.up[2] = static_cast<float>(up.normalized().z);
    const Vec3d centre = (a + c) * 0.5;
    p.position[0] = static_cast<float>(centre.x);
    p.position[1] = static_cast<float>(centre.y);
    p.position[2] = static_cast<float>(centre.z);
    p.size[0] = static_cast<float>(right.length());
    p.size[1] = static_cast<float>(up.length());
    // The tint starts white, so an item whose getTint leaves the outputs alone draws untinted.
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    item.getTint(red, green, blue);
    // The conversion truncates toward zero: 0.5 gives 127 and 1.0 gives 255.
    p.color[0] = static_cast<uint8_t>(static_cast<int64_t>(red * 255.0f));
    p.color[1] = static_cast<uint8_t>(static_cast<int64_t>(green * 255.0f));
    p.color[2] = static_cast<uint8_t>(static_cast<int64_t>(blue * 255.0f));
    p.color[3] = 255;
    setParticleFrame(p, getItemIconFrame(item));
    setDrawCount(n + 1);
}
