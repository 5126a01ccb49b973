#pragma once

#include <atomic>
#include <sstream>
#include <string>

// The socket-print switch: on from the start of the process; the program
// entry sets it once from CLIENT_SOCKET_PRINTS. Every socket log line is
// printed only while it is on, except the few written whatever it says.
extern std::atomic<bool> socketPrints;

// Writes one line to standard error with one write, flushed.
void writeErrorLine(const std::string& line);
// The current UTC date and time that begins every socket log line.
std::string socketLogTimestamp();
// A socket log line: the UTC date and time, then the values in order (the
// first is a text beginning with ": "). Written only while socketPrints
// is on, unless always is set.
template <typename... Values>
void socketLogLine(bool always, const Values&... values) {
    if (!always && !socketPrints.load(std::memory_order_relaxed)) {
        return;
    }
    std::ostringstream line;
    line << socketLogTimestamp();
    (line << ... << values);
    writeErrorLine(line.str());
}

template <typename... Values>
void socketLog(const Values&... values) {
    socketLogLine(false, values...);
}
