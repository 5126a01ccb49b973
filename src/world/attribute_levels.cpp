/*
 * Converts attribute levels into the values they show, and values back into levels, for each
 * LevelRule. valueOfLevel and levelOfValue dispatch on the rule to paired helpers. Each helper
 * clamps its result, so any stored byte level shows a value inside the rule's range, and any input
 * value gives a level inside its range.
 */
#include "world/attribute_levels.h"

#include <algorithm>
#include <cmath>

#include "world/saturating_cast.h"

namespace {

// v <= 0 gives 1, v >= top gives topLevel, else nearest(v) / step, at least 1.
uint8_t steppedLevel(float value, float step, float top, uint8_t topLevel) {
    // Written as !(value > 0) so that NaN, like zero and negatives, gives level 1.
    if (!(value > 0.0f)) {
        return 1;
    }
    // The top is checked before dividing, so any larger value caps at topLevel: Percent7 with 95
    // gives 13.
    if (value >= top) {
        return topLevel;
    }
    // A value under one step, such as 3 with step 7, gives level 0 here, which is then raised to
    // 1.
    const uint8_t level = saturatingCast<uint8_t>(std::round(value) / step);
    return level == 0 ? 1 : level;
}

// Level 0 shows the lowest value and too high a level shows the highest: with factor 7, level 0
// gives 7 and level 20 gives 91.
float clampedMultiple(uint8_t level, float factor, float lowest, float highest) {
    return std::clamp(factor * static_cast<float>(level), lowest, highest);
}

// Plain levels: nearest(v) clamped to 1..highest.
uint8_t levelFromValue(float value, uint8_t highest) {
    return std::clamp<uint8_t>(saturatingCast<uint8_t>(std::round(value)), 1, highest);
}

}  // namespace

uint8_t levelFromPercent7(float percent) { return steppedLevel(percent, 7.0f, 91.0f, 13); }

float percentFromLevel7(uint8_t level) { return clampedMultiple(level, 7.0f, 7.0f, 91.0f); }

uint8_t levelFromPercent3(float percent) { return steppedLevel(percent, 3.0f, 39.0f, 13); }

float percentFromLevel3(uint8_t level) { return clampedMultiple(level, 3.0f, 3.0f, 39.0f); }

uint8_t levelFromPercent5(float percent) { return steppedLevel(percent, 5.0f, 70.0f, 14); }

float percentFromLevel5(uint8_t level) { return clampedMultiple(level, 5.0f, 5.0f, 70.0f); }

// Inverse of 2 x level + 3: value 7 gives (7 - 3) x 0.5 = 2. Levels from 4 to 11 all show 11.
uint8_t levelFromOddValue(float value) {
    const uint8_t level = saturatingCast<uint8_t>(std::round((value - 3.0f) * 0.5f));
    return std::clamp<uint8_t>(level, 1, 11);
}

// Level 1 shows 5 and level 4 shows 11; level 0 clamps up to 5, and levels above 4 clamp down to
// 11.
float oddValueFromLevel(uint8_t level) {
    return std::clamp(2.0f * static_cast<float>(level) + 3.0f, 5.0f, 11.0f);
}

float valueOfLevel(LevelRule rule, uint8_t level) {
    switch (rule) {
        case LevelRule::Fixed:
            return 1.0f;
        case LevelRule::Percent7:
            return percentFromLevel7(level);
        case LevelRule::Percent3:
            return percentFromLevel3(level);
        case LevelRule::Percent5:
            return percentFromLevel5(level);
        case LevelRule::OddValue:
            return oddValueFromLevel(level);
        case LevelRule::UpTo5:
            return static_cast<float>(std::clamp<uint8_t>(level, 1, 5));
        case LevelRule::UpTo7:
            return static_cast<float>(std::clamp<uint8_t>(level, 1, 7));
        case LevelRule::Durability:
            return static_cast<float>(std::max<uint8_t>(level, 1));
        case LevelRule::None:
            break;
    }
    return 0.0f;
}

uint8_t levelOfValue(LevelRule rule, float value) {
    switch (rule) {
        case LevelRule::Percent7:
            return levelFromPercent7(value);
        case LevelRule::Percent3:
            return levelFromPercent3(value);
        case LevelRule::Percent5:
            return levelFromPercent5(value);
        case LevelRule::OddValue:
            return levelFromOddValue(value);
        case LevelRule::UpTo5:
            return levelFromValue(value, 5);
        case LevelRule::UpTo7:
            return levelFromValue(value, 7);
        case LevelRule::Durability:
            // There is no floor here; valueOfLevel shows a level of 0 as 1.
            return saturatingCast<uint8_t>(value);
        case LevelRule::None:
        case LevelRule::Fixed:
            break;
    }
    return 0;
}
