#pragma once

#include <cstdint>

#include "core/binary_data.h"

// A reliable request that may still have to go out again: kept from its
// first send until the server acknowledges its sequence number or its
// resends are used up. Times are action-clock seconds.
struct ResendRecord {
    uint32_t id = 0;
    uint64_t retriesLeft = 0;
    // The request as packed at its first send, resent byte for byte.
    BinaryData packed;
    // AES layer with the session key; else plain.
    bool encrypted = true;
    double firstSendTime = 0.0;
    double lastSendTime = 0.0;
    double nextSendTime = 0.0;
};
