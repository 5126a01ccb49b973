/*
 * Formats UTC dates, durations and numbers as text, checks digit strings, and runs shell commands
 * with their output reported on the error stream. Date fields come from gmtime_r into a local
 * struct, so concurrent calls do not share the C library's static buffer.
 */
#include "core/utilities.h"

#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/process.h"

namespace {

// Thread-safe UTC breakdown: each call has its own storage.
std::tm utcParts(std::time_t now) {
    std::tm parts{};
    gmtime_r(&now, &parts);
    return parts;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int64_t utcMonth(std::time_t now) {
    // tm_mon counts from 0.
    return utcParts(now).tm_mon + 1;
}

int64_t utcDay(std::time_t now) {
    return utcParts(now).tm_mday + 1;
}

int64_t utcWeekday(std::time_t now) {
    return utcParts(now).tm_wday;
}

int64_t utcHour(std::time_t now) {
    return utcParts(now).tm_hour;
}

std::string timestampText(std::time_t now) {
    const std::tm t = utcParts(now);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string durationText(double seconds) {
    // A negative duration reads as zero.
    double x = seconds > 0.0 ? seconds : 0.0;
    // Takes as many whole units as fit and keeps the rest: 90061 s gives 1 day, 1 hour, 1 minute,
    // 1 second.
    auto take = [&x](double unit) -> unsigned long long {
        if (x < unit) {
            return 0;
        }
        const auto count = static_cast<unsigned long long>(x / unit);
        x -= static_cast<double>(count) * unit;
        return count;
    };
    const unsigned long long days = take(86400.0);
    const unsigned long long hours = take(3600.0);
    const unsigned long long minutes = take(60.0);
    // Fractions of a second are dropped, not rounded.
    const auto secs = static_cast<unsigned long long>(x);
    char text[160];
    std::snprintf(text, sizeof text, "%llu days %llu hours %llu minutes %llu seconds", days, hours,
                  minutes, secs);
    return text;
}

std::string groupedNumberText(uint64_t n) {
    char digits[32];
    // %llu needs an unsigned long long; 32 bytes fit the 20 digits of the largest uint64_t.
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
    const std::string plain(digits);
    std::string grouped;
    const size_t count = plain.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t fromRight = count - i;
        // A comma goes before each digit whose position counted from the right end is a multiple
        // of three: 1234567 gives 1,234,567.
        if (i > 0 && fromRight % 3 == 0) {
            grouped += ',';
        }
        grouped += plain[i];
    }
    return grouped;
}

std::string fixedText(double value, uint64_t decimals) {
    std::ostringstream out;
    out.setf(std::ios::fixed, std::ios::floatfield);
    // Fixed notation with this precision prints exactly that many digits after the point: 3.14159
    // with 2 gives 3.14.
    out.precision(static_cast<std::streamsize>(decimals));
    out << value;
    return out.str();
}

bool isInteger(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone "-" passes, as does "-" followed by digits; a minus anywhere else fails.
        if (!isDigit(text[i]) && !(i == 0 && text[i] == '-')) {
            return false;
        }
    }
    return true;
}

bool isAllDigits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

void runCommand(const std::string& command) {
    std::string output;
    // NotStarted returns without printing any output; ReadFailed still prints whatever output was
    // read.
    switch (platform::runShellCommand(command, output)) {
        case platform::CommandStatus::NotStarted:
            std::cerr << "error executing OS command" << '\n';
            return;
        case platform::CommandStatus::ReadFailed:
            std::cerr << "error piping command" << '\n';
            break;
        case platform::CommandStatus::Ok:
            break;
    }
    if (!output.empty()) {
        std::cerr << "cmd result: " << output << '\n';
    }
}
