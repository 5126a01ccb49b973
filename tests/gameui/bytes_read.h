#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The bytes this process has read so far (the kernel's "rchar" count of
// /proc/self/io), to show a reader stops early in a large file; 0 where
// the count cannot be read.
inline uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}
