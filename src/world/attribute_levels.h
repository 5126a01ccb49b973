#pragma once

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
// Plain levels: nearest(v) clamped to 1..highest.
[[nodiscard]] uint8_t levelFromValue(float value, uint8_t highest);
// max(level, 1) as a value (the Durability kinds).
[[nodiscard]] float percentOfBase(uint8_t level);
