#pragma once

#include <cstddef>
#include <cstdint>

// The level rules shared by the armour and weapon attributes. An attribute
// is stored as a kind and a level 1..13 (1..14, 1..11) and shown as a value
// derived from the level; the level functions turn a value back into a
// level. nearest() rounds halves away from zero; a computed level of 0
// becomes 1; NaN counts as 0, so values from quest files cannot leave the
// ranges.

// 7-percent steps: p <= 0 gives 1, p >= 91 gives 13, else nearest(p) / 7.
[[nodiscard]] uint8_t levelFromPercent7(float percent);
// 7 x level, clamped to 7..91.
[[nodiscard]] float percentFromLevel7(uint8_t level);
// 3-percent steps: p <= 0 gives 1, p >= 39 gives 13, else nearest(p) / 3.
[[nodiscard]] uint8_t levelFromPercent3(float percent);
// 3 x level, clamped to 3..39.
[[nodiscard]] float percentFromLevel3(uint8_t level);
// 5-percent steps: p <= 0 gives 1, p >= 70 gives 14, else nearest(p) / 5.
[[nodiscard]] uint8_t levelFromPercent5(float percent);
// 5 x level, clamped to 5..70.
[[nodiscard]] float percentFromLevel5(uint8_t level);
// Odd values 5..11: nearest((v - 3) x 0.5) as a byte, 0 becomes 1, at most 11.
[[nodiscard]] uint8_t levelFromOddValue(float value);
// 2 x level + 3, clamped to 5..11.
[[nodiscard]] float oddValueFromLevel(uint8_t level);

// How an attribute kind turns its level into the value it shows, and a value
// back into a level; the armour and weapon kinds each name one.
enum class LevelRule : uint8_t {
    None,        // no value (0) and no level (0)
    Fixed,       // the value 1 and no level (the weapons' Agile)
    Percent7,    // 7..91 in steps of 7, levels 1..13
    Percent3,    // 3..39, levels 1..13
    Percent5,    // 5..70, levels 1..14
    OddValue,    // 5..11, levels 1..4
    UpTo5,       // the level itself, 1..5
    UpTo7,       // the level itself, 1..7
    Durability,  // max(level, 1) percent of the table's endurance; any level
};

[[nodiscard]] float valueOfLevel(LevelRule rule, uint8_t level);
[[nodiscard]] uint8_t levelOfValue(LevelRule rule, float value);

// The rule of a kind in a table indexed by kind; None for any other kind.
template <size_t N>
[[nodiscard]] constexpr LevelRule ruleOf(const LevelRule (&rules)[N], int32_t kind) {
    return kind >= 0 && static_cast<size_t>(kind) < N ? rules[kind] : LevelRule::None;
}
