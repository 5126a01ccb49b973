#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// One row of the weapon info tables.
struct WeaponInfo {
    uint8_t hands;  // 1 one-handed, 2 two-handed
    uint8_t speed;  // higher is slower
    uint16_t weight;  // also the STR needed
    uint8_t intRequired;  // 0: none
    uint16_t maxEndurance;
    int32_t price;
    uint8_t minLevel;  // 0: none
    uint16_t hitRatio;
    uint8_t smallDiceCount;  // damage dice against small targets
    uint8_t smallDiceSides;
    uint8_t largeDiceCount;  // damage dice against large targets
    uint8_t largeDiceSides;
    uint8_t damageBonus;  // added to the dice
    uint8_t range;        // attack range in tiles
    uint32_t color;       // red, green, blue, alpha from the most significant byte
    uint8_t grade;
    std::string_view name;  // empty for the bare hand
    int32_t modelId;        // the weapon's model in the model table
};

// The weapon id groups; each maps to one table, its first id to the first row.
enum class WeaponGroup : uint8_t {
    BareHand,
    ShortSword,
    LongSword,
    Fencing,
    Axe,
    Hammer,
    Bow,
    Wand,
};

struct WeaponIdRange {
    WeaponGroup group;
    int32_t first;
    int32_t last;  // inclusive
};

inline constexpr int32_t kBareHandWeaponId = 1;

inline constexpr std::array<WeaponIdRange, 8> kWeaponIdRanges = {{
    {WeaponGroup::BareHand, 1, 1},
    {WeaponGroup::ShortSword, 2, 10},
    {WeaponGroup::LongSword, 1001, 1047},
    {WeaponGroup::Fencing, 2001, 2011},
    {WeaponGroup::Axe, 3001, 3024},
    {WeaponGroup::Hammer, 4001, 4004},
    {WeaponGroup::Bow, 5001, 5006},
    {WeaponGroup::Wand, 6001, 6027},
}};

// The group of a weapon id, the bare hand included; none outside the groups.
[[nodiscard]] constexpr std::optional<WeaponIdRange> weaponIdRangeOf(int32_t weaponId) {
    for (const WeaponIdRange& range : kWeaponIdRanges) {
        if (weaponId >= range.first && weaponId <= range.last) {
            return range;
        }
    }
    return std::nullopt;
}

// The eight tables; constant, so static initialisers and any thread may read them.
extern const std::array<WeaponInfo, 1> bareHandWeaponInfo;
extern const std::array<WeaponInfo, 9> shortSwordWeaponInfo;
extern const std::array<WeaponInfo, 47> longSwordWeaponInfo;
extern const std::array<WeaponInfo, 11> fencingWeaponInfo;
extern const std::array<WeaponInfo, 24> axeWeaponInfo;
extern const std::array<WeaponInfo, 4> hammerWeaponInfo;
extern const std::array<WeaponInfo, 6> bowWeaponInfo;
extern const std::array<WeaponInfo, 27> wandWeaponInfo;

// The row of a weapon id (1 is the bare hand). Any id outside the groups
// prints "error finding weapon info for " with the id and gives the bare-hand
// row. The rows live for the whole run.
[[nodiscard]] const WeaponInfo& getWeaponInfo(int32_t weaponId);
