#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Clock, text and command helpers. No state; any thread may call them. The
// clock readers take the time as an argument so it can be fixed; callers
// leave it out for now.

// UTC month, 1 to 12.
[[nodiscard]] int64_t utcMonth(std::time_t now = std::time(nullptr));
// UTC day of the month plus one, 2 to 32 (the stored quest stamps rely on it).
[[nodiscard]] int64_t utcDay(std::time_t now = std::time(nullptr));
// UTC weekday, 0 (Sunday) to 6.
[[nodiscard]] int64_t utcWeekday(std::time_t now = std::time(nullptr));
// UTC hour, 0 to 23.
[[nodiscard]] int64_t utcHour(std::time_t now = std::time(nullptr));
// "2026-03-07 09:05:01": UTC date and time, the year unpadded.
[[nodiscard]] std::string timestampText(std::time_t now = std::time(nullptr));

// "D days H hours M minutes S seconds" of a non-negative duration.
[[nodiscard]] std::string durationText(double seconds);
// Decimal with "," between groups of three digits.
[[nodiscard]] std::string groupedNumberText(uint64_t n);
// Fixed notation with the given number of decimals.
[[nodiscard]] std::string fixedText(double value, uint64_t decimals);
// Non-empty, digits only, the first character may also be '-'.
[[nodiscard]] bool isInteger(const std::string& text);
// Non-empty, digits only.
[[nodiscard]] bool isAllDigits(const std::string& text);
// Runs a fixed command line through the shell and prints its output to the
// error stream as "cmd result: ...". Never pass outside input.
void runCommand(const std::string& command);
