/*
 * Defines the socket-print switch, on from the start, and writes each log line to standard error
 * in one flushed write.
 */
#include "net/socket_log.h"

#include <cstdio>

#include "core/utilities.h"

std::atomic<bool> socketPrints{true};

std::string socketLogTimestamp() {
    return timestampText();
}

void writeErrorLine(const std::string& line) {
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}
