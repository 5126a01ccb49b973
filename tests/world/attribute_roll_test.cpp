/*
 * Checks the attribute roll tables and the draws made from them. A table is an ordered list of
 * buckets, each a below threshold and a value, plus an otherwise value. rollValue maps a fraction
 * to the value of the first bucket whose threshold it is below, and rollFraction turns a 64-bit
 * source output into that fraction. Each roll function must equal rollValue on its table applied
 * to the fraction of the source's next output.
 */
#include "world/attribute_roll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "item_fields.h"

namespace {

// A roll: its table, the function that draws it, and the thresholds and
// values it must hold, the value after the last threshold included.
struct RollCase {
    const char* name;
    const RollTable& table;
    std::function<double(RollSource&)> roll;
    std::vector<double> thresholds;
    std::vector<double> values;
};

// Values fall as thresholds rise, so the smallest fractions land on the largest value; most tables
// end with a small fractional otherwise value such as 0.07 or 0.03.
const std::vector<RollCase> kRolls = {
    {"sevensRare", kSevensRareRoll, rollSevensRare,
     {0.0001, 0.0005, 0.0015, 0.003, 0.007, 0.015, 0.1, 0.25, 0.35, 0.55, 0.7, 0.85},
     {91, 84, 77, 70, 63, 56, 49, 42, 35, 28, 21, 14, 0.07}},
    {"sevens", kSevensRoll, rollSevens,
     {0.002, 0.005, 0.015, 0.03, 0.07, 0.15, 0.25, 0.35, 0.45, 0.55, 0.7, 0.85},
     {91, 84, 77, 70, 63, 56, 49, 42, 35, 28, 21, 14, 0.07}},
    {"sevensVeryRare", kSevensVeryRareRoll, rollSevensVeryRare,
     {0.000001, 0.000003, 0.000006, 0.00001, 0.000015, 0.0001, 0.0005, 0.002, 0.07, 0.17, 0.45,
      0.85},
     {91, 84, 77, 70, 63, 56, 49, 42, 35, 28, 21, 14, 0.07}},
    {"threes", kThreesRoll, rollThrees,
     {0.002, 0.01, 0.03, 0.06, 0.1, 0.15, 0.25, 0.35, 0.45, 0.55, 0.7, 0.85},
     {39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 0.03}},
    {"fives", kFivesRoll, [](RollSource& s) { return rollFives(s); },
     {0.002, 0.01, 0.03, 0.06, 0.1, 0.15, 0.25, 0.35, 0.45, 0.55, 0.7, 0.85, 0.95},
     {70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5}},
    {"oneToFour", kOneToFourRoll, [](RollSource& s) { return rollOneToFour(s); },
     {0.1, 0.4, 0.8}, {4, 3, 2, 1}},
    {"oddThreeToEleven", kOddThreeToElevenRoll,
     [](RollSource& s) { return rollOddThreeToEleven(s); }, {0.05, 0.15, 0.45, 0.95},
     {11, 9, 7, 5, 3}},
    {"threesToEighteen", kThreesToEighteenRoll, rollThreesToEighteen,
     {0.05, 0.1, 0.2, 0.5, 0.8}, {18, 15, 12, 9, 6, 0.03}},
    {"oneToSeven", kOneToSevenRoll, [](RollSource& s) { return rollOneToSeven(s); },
     {0.03, 0.08, 0.2, 0.4, 0.65, 0.9}, {7, 6, 5, 4, 3, 2, 1}},
    {"sevensToFortyNine", kSevensToFortyNineRoll, rollSevensToFortyNine,
     {0.02, 0.05, 0.1, 0.2, 0.5, 0.8}, {49, 42, 35, 28, 21, 14, 0.07}},
};

class AttributeRoll : public ::testing::TestWithParam<RollCase> {};

TEST_P(AttributeRoll, holdsItsThresholdsAndValues) {
    const RollCase& c = GetParam();
    // A table holds one bucket per threshold, and its otherwise value takes the one extra value.
    ASSERT_EQ(c.table.buckets.size(), c.thresholds.size());
    ASSERT_EQ(c.values.size(), c.thresholds.size() + 1);
    for (size_t i = 0; i < c.thresholds.size(); ++i) {
        EXPECT_EQ(c.table.buckets[i].below, c.thresholds[i]) << i;
        EXPECT_EQ(c.table.buckets[i].value, c.values[i]) << i;
    }
    EXPECT_EQ(c.table.otherwise, c.values.back());
}

TEST_P(AttributeRoll, fallsIntoTheFirstBucketItsFractionIsBelow) {
    const RollCase& c = GetParam();
    EXPECT_EQ(rollValue(c.table, 0.0), c.values.front());
    EXPECT_EQ(rollValue(c.table, std::nextafter(1.0, 0.0)), c.values.back());
    for (size_t i = 0; i < c.thresholds.size(); ++i) {
        SCOPED_TRACE(c.thresholds[i]);
        // Thresholds are exclusive: a fraction just below threshold i gives bucket i, while the
        // threshold itself gives the next bucket or the otherwise value.
        EXPECT_EQ(rollValue(c.table, std::nextafter(c.thresholds[i], 0.0)), c.values[i]);
        EXPECT_EQ(rollValue(c.table, c.thresholds[i]), c.values[i + 1]);
    }
    // The top source values round to a fraction of exactly 1.
    EXPECT_EQ(rollValue(c.table, rollFraction(std::numeric_limits<uint64_t>::max())),
              c.values.back());
}

TEST_P(AttributeRoll, drawsFromTheSourceThroughItsTable) {
    const RollCase& c = GetParam();
    // Two sources with the same seed yield the same outputs, so the twin replays each draw through
    // rollFraction and rollValue, and the result must match the roll function.
    RollSource source(17);
    RollSource twin(17);
    for (int i = 0; i < 2000; ++i) {
        const double value = c.roll(source);
        EXPECT_EQ(value, rollValue(c.table, rollFraction(twin.next())));
        EXPECT_NE(std::find(c.values.begin(), c.values.end(), value), c.values.end()) << value;
    }
}

INSTANTIATE_TEST_SUITE_P(World, AttributeRoll, ::testing::ValuesIn(kRolls), caseName);

// The fraction is the output times 2^-64, rounded to a double. So 2^63 gives 0.5 and the top
// output rounds up to exactly 1.0, while max − 2048 still stays below 1.
TEST(RollFraction, scalesByTwoToTheMinusSixtyFour) {
    EXPECT_EQ(rollFraction(0), 0.0);
    EXPECT_EQ(rollFraction(uint64_t{1} << 63), 0.5);
    EXPECT_LT(rollFraction(std::numeric_limits<uint64_t>::max() - 2048), 1.0);
    EXPECT_EQ(rollFraction(std::numeric_limits<uint64_t>::max()), 1.0);
}

TEST(RollSource, staysWithinItsBounds) {
    // The last two arguments bound the outputs inclusively, and equal bounds give a constant.
    RollSource fixed(3, 42, 42);
    RollSource narrow(3, 10, 12);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(fixed.next(), 42u);
        const uint64_t v = narrow.next();
        EXPECT_GE(v, 10u);
        EXPECT_LE(v, 12u);
    }
}

}  // namespace
