/*
 * Looks up an armour id's info row: armorIdRangeOf finds its group, and rowOf indexes that group's
 * table by the id's offset from the group's first id. An id in no group prints an error and gets
 * the body table's first row.
 */
#include "world/armor_info.h"

#include <iostream>

namespace {

// Each table has last - first + 1 rows, so any id inside its range indexes a row: Legs id 2003,
// first 2000, gives row 3.
template <size_t N>
const ArmorInfo& rowOf(const std::array<ArmorInfo, N>& table, const ArmorIdRange& range,
                       int32_t armorId) {
    return table[static_cast<size_t>(armorId - range.first)];
}

}  // namespace

const ArmorInfo& getArmorInfo(int32_t armorId) {
    const std::optional<ArmorIdRange> range = armorIdRangeOf(armorId);
    if (!range) {
        std::cerr << "error finding armor info for " << armorId << '\n';
        return bodyArmorInfo[0];
    }
    switch (range->group) {
        case ArmorGroup::Body:
            return rowOf(bodyArmorInfo, *range, armorId);
        case ArmorGroup::Hauberk:
            return rowOf(hauberkArmorInfo, *range, armorId);
        case ArmorGroup::Legs:
            return rowOf(legsArmorInfo, *range, armorId);
        case ArmorGroup::Feet:
            return rowOf(feetArmorInfo, *range, armorId);
        case ArmorGroup::Helmet:
            return rowOf(helmetArmorInfo, *range, armorId);
        case ArmorGroup::Shield:
            return rowOf(shieldArmorInfo, *range, armorId);
        case ArmorGroup::Cape:
            break;
    }
    return rowOf(capeArmorInfo, *range, armorId);
}
