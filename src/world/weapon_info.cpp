/*
 * Maps a weapon id to its row of the constant weapon info tables. weaponIdRangeOf finds the id's
 * group and first id, the group picks the table, and the id's offset from that first id picks the
 * row.
 */
#include "world/weapon_info.h"

#include <iostream>

namespace {

template <size_t N>
const WeaponInfo& rowOf(const std::array<WeaponInfo, N>& table, const WeaponIdRange& range,
                        int32_t weaponId) {
    // The index stays in range because weaponIdRangeOf only returns a range that contains the id,
    // and each table holds last - first + 1 rows. For example, id 1003 in LongSword (first 1001)
    // gives row 2.
    return table[static_cast<size_t>(weaponId - range.first)];
}

}  // namespace

const WeaponInfo& getWeaponInfo(int32_t weaponId) {
    const std::optional<WeaponIdRange> range = weaponIdRangeOf(weaponId);
    if (!range) {
        std::cerr << "error finding weapon info for " << weaponId << '\n';
        return bareHandWeaponInfo[0];
    }
    switch (range->group) {
        case WeaponGroup::BareHand:
            return bareHandWeaponInfo[0];
        case WeaponGroup::ShortSword:
            return rowOf(shortSwordWeaponInfo, *range, weaponId);
        case WeaponGroup::LongSword:
            return rowOf(longSwordWeaponInfo, *range, weaponId);
        case WeaponGroup::Fencing:
            return rowOf(fencingWeaponInfo, *range, weaponId);
        case WeaponGroup::Axe:
            return rowOf(axeWeaponInfo, *range, weaponId);
        case WeaponGroup::Hammer:
            return rowOf(hammerWeaponInfo, *range, weaponId);
        case WeaponGroup::Bow:
            return rowOf(bowWeaponInfo, *range, weaponId);
        case WeaponGroup::Wand:
            break;
    }
    // Wand breaks out of the switch and lands here.
    return rowOf(wandWeaponInfo, *range, weaponId);
}
