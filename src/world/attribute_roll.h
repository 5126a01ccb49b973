#pragma once

#include <cstdint>
#include <limits>
#include <random>
#include <span>

// Random attribute values for generated armour and weapons. A roll draws a
// fraction x in [0, 1] and returns the value of the first threshold x is
// below (thresholds rising, compared strictly), else its last value, so
// the high values are rare. The values lie on the attribute scales: steps
// of 7 up to 91, of 3 up to 39, of 5 up to 70, and 1-4, odd 3-11, 1-7. The
// double rolls end at 0.07 or 0.03 rather than 7 or 3; the level rules of
// the 7- and 3-step kinds turn both into level 1.

// Where the rolls take their values: a 32-bit Mersenne Twister drawn
// through a uniform distribution of 64-bit values between its bounds
// (inclusive). One thread at a time.
class RollSource {
public:
    explicit RollSource(uint32_t seed = std::mt19937::default_seed, uint64_t lowest = 0,
                        uint64_t highest = std::numeric_limits<uint64_t>::max());

    [[nodiscard]] uint64_t next();

private:
    std::mt19937 engine_;
    std::uniform_int_distribution<uint64_t> distribution_;
};

// value x 2^-64 in double precision: below 1 for most values, but the top
// 1024 values round to exactly 1.0 (which every roll takes as its last value).
[[nodiscard]] double rollFraction(uint64_t value);

// One bucket of a roll: the value of every x below `below` that no earlier
// bucket took.
struct RollBucket {
    double below;
    double value;
};

// A roll's buckets in rising order and its value when x is below none.
struct RollTable {
    std::span<const RollBucket> buckets;
    double otherwise;
};

// The value a table gives for x.
[[nodiscard]] double rollValue(const RollTable& table, double x);

extern const RollTable kSevensRareRoll;         // 7..91, 49 and up rare; else 0.07
extern const RollTable kSevensRoll;             // 7..91; else 0.07
extern const RollTable kSevensVeryRareRoll;     // 7..91, 42 and up very rare; else 0.07
extern const RollTable kThreesRoll;             // 3..39; else 0.03
extern const RollTable kFivesRoll;              // 5..70
extern const RollTable kOneToFourRoll;          // 1..4
extern const RollTable kOddThreeToElevenRoll;   // 3, 5, 7, 9, 11
extern const RollTable kThreesToEighteenRoll;   // 6..18; else 0.03
extern const RollTable kOneToSevenRoll;         // 1..7
extern const RollTable kSevensToFortyNineRoll;  // 14..49; else 0.07

// The ten rolls, each drawing one value from the source.
[[nodiscard]] double rollSevensRare(RollSource& source);
[[nodiscard]] double rollSevens(RollSource& source);
[[nodiscard]] double rollSevensVeryRare(RollSource& source);
[[nodiscard]] double rollThrees(RollSource& source);
[[nodiscard]] int32_t rollFives(RollSource& source);
[[nodiscard]] int32_t rollOneToFour(RollSource& source);
[[nodiscard]] int32_t rollOddThreeToEleven(RollSource& source);
[[nodiscard]] double rollThreesToEighteen(RollSource& source);
[[nodiscard]] int32_t rollOneToSeven(RollSource& source);
[[nodiscard]] double rollSevensToFortyNine(RollSource& source);
