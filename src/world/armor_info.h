#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// One row of the armour info tables: what a piece of its armour id needs,
// weighs, lasts, costs and protects.
struct ArmorInfo {
    uint8_t dexRequired;
    uint8_t vitRequired;
    uint8_t intRequired;
    uint8_t magRequired;
    uint8_t chrRequired;
    uint16_t weight;  // also the STR needed
    int32_t maxEndurance;
    int32_t price;
    int32_t minLevel;  // 0: no level needed
    int32_t defense;
    int32_t absorption;       // physical absorption in percent
    int32_t magicAbsorption;  // magic absorption in percent
    uint32_t color;           // red, green, blue, alpha from the most significant byte
    uint8_t grade;
    std::string_view name;  // empty in the empty rows
    int32_t modelId;        // base of the piece's model variants in the model table
};

// The armour id groups; each maps to one table, its first id to the first row.
enum class ArmorGroup : uint8_t { Body, Hauberk, Legs, Feet, Helmet, Shield, Cape };

struct ArmorIdRange {
    ArmorGroup group;
    int32_t first;
    int32_t last;  // inclusive
};

// In the order the equipment slots number them (chest 1 .. cape 7).
inline constexpr std::array<ArmorIdRange, 7> kArmorIdRanges = {{
    {ArmorGroup::Body, 1, 19},
    {ArmorGroup::Hauberk, 1000, 1006},
    {ArmorGroup::Legs, 2000, 2008},
    {ArmorGroup::Feet, 5000, 5002},
    {ArmorGroup::Helmet, 3000, 3009},
    {ArmorGroup::Shield, 4000, 4010},
    {ArmorGroup::Cape, 6000, 6004},
}};

// The group of an armour id; none outside the seven groups.
[[nodiscard]] constexpr std::optional<ArmorIdRange> armorIdRangeOf(int32_t armorId) {
    for (const ArmorIdRange& range : kArmorIdRanges) {
        if (armorId >= range.first && armorId <= range.last) {
            return range;
        }
    }
    return std::nullopt;
}

// The seven tables; constant, so static initialisers and any thread may read
// them. The first row of each is an empty entry.
extern const std::array<ArmorInfo, 19> bodyArmorInfo;
extern const std::array<ArmorInfo, 7> hauberkArmorInfo;
extern const std::array<ArmorInfo, 9> legsArmorInfo;
extern const std::array<ArmorInfo, 10> helmetArmorInfo;
extern const std::array<ArmorInfo, 11> shieldArmorInfo;
extern const std::array<ArmorInfo, 3> feetArmorInfo;
extern const std::array<ArmorInfo, 5> capeArmorInfo;

// The row of an armour id. Any id outside the groups prints "error finding
// armor info for " with the id and gives the row of armour id 1 (all zeros,
// white, no name). The rows live for the whole run.
[[nodiscard]] const ArmorInfo& getArmorInfo(int32_t armorId);
