/*
 * Tests the UTC clock texts, the number formatting, the digit predicates and runCommand. utcDay
 * returns the calendar day plus one, while utcWeekday counts from Sunday as 0, so the Saturday
 * constant gives 6. The number texts truncate durations, group digits with commas up to the uint64
 * maximum, and print fixed decimals without an exponent.
 */
#include "core/utilities.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// 2026-03-07 09:05:01 UTC, a Saturday.
constexpr std::time_t kMarch7 = 1772874301;

TEST(ClockText, readsUtcFields) {
    EXPECT_EQ(timestampText(kMarch7), "2026-03-07 09:05:01");
    EXPECT_EQ(utcMonth(kMarch7), 3);
    EXPECT_EQ(utcDay(kMarch7), 8);  // the day plus one
    EXPECT_EQ(utcWeekday(kMarch7), 6);
    EXPECT_EQ(utcHour(kMarch7), 9);
}

TEST(ClockText, dayIsOneMoreThanTheCalendarDay) {
    const std::time_t first = 1767225600;  // 2026-01-01 00:00:00
    const std::time_t last = 1769817599;   // 2026-01-30 23:59:59 + 1 day - 1 s
    EXPECT_EQ(utcDay(first), 2);
    EXPECT_EQ(utcDay(last + 86400), 32);  // 2026-01-31 23:59:59
    EXPECT_EQ(timestampText(first), "2026-01-01 00:00:00");
    EXPECT_EQ(timestampText(last + 86400), "2026-01-31 23:59:59");
    // Weekday 4 follows from counting Sunday as 0.
    EXPECT_EQ(utcWeekday(first), 4);
}

TEST(ClockText, currentTimeHasTheTimestampShape) {
    const std::string now = timestampText();
    ASSERT_EQ(now.size(), 19U);
    EXPECT_EQ(now[4], '-');
    EXPECT_EQ(now[10], ' ');
    EXPECT_EQ(now[16], ':');
    // With the extra one, the day always falls between 2 and 32.
    EXPECT_GE(utcDay(), 2);
    EXPECT_LE(utcDay(), 32);
}

struct TextCase {
    std::string actual;
    const char* expected;
};

TEST(NumberText, formatsDurationsGroupsAndFixedDecimals) {
    // 90061 is 86400 + 3600 + 60 + 1; 59.9 shows as 59 seconds because fractions are cut, not
    // rounded.
    const TextCase cases[] = {
        {durationText(0), "0 days 0 hours 0 minutes 0 seconds"},
        {durationText(60), "0 days 0 hours 1 minutes 0 seconds"},
        {durationText(3600), "0 days 1 hours 0 minutes 0 seconds"},
        {durationText(86400), "1 days 0 hours 0 minutes 0 seconds"},
        {durationText(90061), "1 days 1 hours 1 minutes 1 seconds"},
        {durationText(59.9), "0 days 0 hours 0 minutes 59 seconds"},
        {groupedNumberText(0), "0"},
        {groupedNumberText(100), "100"},
        {groupedNumberText(999), "999"},
        {groupedNumberText(1000), "1,000"},
        {groupedNumberText(100000), "100,000"},
        {groupedNumberText(1234567), "1,234,567"},
        {groupedNumberText(18446744073709551615ULL), "18,446,744,073,709,551,615"},
        {fixedText(3.14159, 2), "3.14"},
        {fixedText(2, 0), "2"},
        {fixedText(0.5, 3), "0.500"},
        {fixedText(-1.5, 2), "-1.50"},
        {fixedText(1e20, 1), "100000000000000000000.0"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

// isInteger allows one leading minus, even "-" alone, while isAllDigits takes digits only; both
// reject empty text, a plus sign, spaces and a trailing minus.
TEST(DigitText, integersMayStartWithMinusDigitsMayNot) {
    const struct {
        const char* text;
        bool integer;
        bool digits;
    } cases[] = {
        {"0", true, true},     {"-12", true, false},  {"007", true, true}, {"1.5", false, false},
        {"+3", false, false},  {"12-", false, false}, {"", false, false},  {"-", true, false},
        {"1 2", false, false}, {"--1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInteger(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(isAllDigits(c.text), c.digits) << '"' << c.text << '"';
    }
}

TEST(Command, printsTheOutputOrNothing) {
    testing::internal::CaptureStderr();
    // The command's output goes to stderr after "cmd result: " with a newline added; a command
    // with no output prints nothing.
    runCommand("printf 'hello\\nworld'");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cmd result: hello\nworld\n");
    testing::internal::CaptureStderr();
    runCommand("true");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
