/*
 * Draws random attribute values. A RollSource yields a 64-bit integer, rollFraction scales it into
 * [0, 1], and rollValue returns the value of the first bucket whose threshold is above that
 * fraction, or else the table's fallback. Each roll function pairs one table with the source and
 * takes exactly one draw. For a given seed, the order of calls therefore fixes which value each
 * roll gets.
 */
#include "world/attribute_roll.h"

#include <cmath>

namespace {

// Thresholds are cumulative, not chances per bucket: x below 0.0001 gives 91 and x in [0.0001,
// 0.0005) gives 84, a chance of 0.0004. From 0.85 up, the fallback 0.07 applies.
constexpr RollBucket kSevensRare[] = {
    {0.0001, 91}, {0.0005, 84}, {0.0015, 77}, {0.003, 70}, {0.007, 63}, {0.015, 56},
    {0.1, 49},    {0.25, 42},   {0.35, 35},   {0.55, 28},  {0.7, 21},   {0.85, 14},
};
constexpr RollBucket kSevens[] = {
    {0.002, 91}, {0.005, 84}, {0.015, 77}, {0.03, 70}, {0.07, 63}, {0.15, 56},
    {0.25, 49},  {0.35, 42},  {0.45, 35},  {0.55, 28}, {0.7, 21},  {0.85, 14},
};
constexpr RollBucket kSevensVeryRare[] = {
    {0.000001, 91}, {0.000003, 84}, {0.000006, 77}, {0.00001, 70}, {0.000015, 63}, {0.0001, 56},
    {0.0005, 49},   {0.002, 42},    {0.07, 35},     {0.17, 28},    {0.45, 21},     {0.85, 14},
};
constexpr RollBucket kThrees[] = {
    {0.002, 39}, {0.01, 36}, {0.03, 33}, {0.06, 30}, {0.1, 27}, {0.15, 24},
    {0.25, 21},  {0.35, 18}, {0.45, 15}, {0.55, 12}, {0.7, 9},  {0.85, 6},
};
constexpr RollBucket kFives[] = {
    {0.002, 70}, {0.01, 65}, {0.03, 60}, {0.06, 55}, {0.1, 50}, {0.15, 45}, {0.25, 40},
    {0.35, 35},  {0.45, 30}, {0.55, 25}, {0.7, 20},  {0.85, 15}, {0.95, 10},
};
constexpr RollBucket kOneToFour[] = {{0.1, 4}, {0.4, 3}, {0.8, 2}};
// With fallback 3, the chances are 5% for 11, 10% for 9, 30% for 7, 50% for 5 and 5% for 3.
constexpr RollBucket kOddThreeToEleven[] = {{0.05, 11}, {0.15, 9}, {0.45, 7}, {0.95, 5}};
constexpr RollBucket kThreesToEighteen[] = {{0.05, 18}, {0.1, 15}, {0.2, 12}, {0.5, 9}, {0.8, 6}};
constexpr RollBucket kOneToSeven[] = {{0.03, 7}, {0.08, 6}, {0.2, 5}, {0.4, 4}, {0.65, 3}, {0.9, 2}};
constexpr RollBucket kSevensToFortyNine[] = {{0.02, 49}, {0.05, 42}, {0.1, 35},
                                             {0.2, 28},  {0.5, 21},  {0.8, 14}};

double draw(const RollTable& table, RollSource& source) {
    return rollValue(table, rollFraction(source.next()));
}

// The integer rolls' values are whole numbers.
int32_t drawWhole(const RollTable& table, RollSource& source) {
    return static_cast<int32_t>(draw(table, source));
}

}  // namespace

const RollTable kSevensRareRoll{kSevensRare, 0.07};
const RollTable kSevensRoll{kSevens, 0.07};
const RollTable kSevensVeryRareRoll{kSevensVeryRare, 0.07};
const RollTable kThreesRoll{kThrees, 0.03};
const RollTable kFivesRoll{kFives, 5};
const RollTable kOneToFourRoll{kOneToFour, 1};
const RollTable kOddThreeToElevenRoll{kOddThreeToEleven, 3};
// The buckets step by 3 from 6 to 18, but x from 0.8 upward gives the fallback 0.03, a 20% chance.
const RollTable kThreesToEighteenRoll{kThreesToEighteen, 0.03};
const RollTable kOneToSevenRoll{kOneToSeven, 1};
const RollTable kSevensToFortyNineRoll{kSevensToFortyNine, 0.07};

// The distribution makes 64-bit values from the 32-bit engine, so one next() can use more than one
// engine output. With the same library, the same seed and bounds repeat the same sequence.
RollSource::RollSource(uint32_t seed, uint64_t lowest, uint64_t highest)
    : engine_(seed), distribution_(lowest, highest) {}

uint64_t RollSource::next() { return distribution_(engine_); }

double rollFraction(uint64_t value) { return std::ldexp(static_cast<double>(value), -64); }

// Comparison is strict, so an x equal to a threshold falls to the next bucket: x = 0.1 in
// kSevensRare gives 42, not 49. Every threshold is below 1, so x = 1.0 always gets the fallback.
double rollValue(const RollTable& table, double x) {
    for (const RollBucket& bucket : table.buckets) {
        if (x < bucket.below) {
            return bucket.value;
        }
    }
    return table.otherwise;
}

double rollSevensRare(RollSource& source) { return draw(kSevensRareRoll, source); }
double rollSevens(RollSource& source) { return draw(kSevensRoll, source); }
double rollSevensVeryRare(RollSource& source) { return draw(kSevensVeryRareRoll, source); }
double rollThrees(RollSource& source) { return draw(kThreesRoll, source); }
int32_t rollFives(RollSource& source) { return drawWhole(kFivesRoll, source); }
int32_t rollOneToFour(RollSource& source) { return drawWhole(kOneToFourRoll, source); }
int32_t rollOddThreeToEleven(RollSource& source) {
    return drawWhole(kOddThreeToElevenRoll, source);
}
double rollThreesToEighteen(RollSource& source) { return draw(kThreesToEighteenRoll, source); }
int32_t rollOneToSeven(RollSource& source) { return drawWhole(kOneToSevenRoll, source); }
double rollSevensToFortyNine(RollSource& source) { return draw(kSevensToFortyNineRoll, source); }
