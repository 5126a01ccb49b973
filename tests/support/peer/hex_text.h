#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "net/aes_key.h"

// Bytes as the Python peers take them on their command lines: two
// lower-case hex digits a byte.
inline std::string hexText(const uint8_t* bytes, uint64_t n) {
    std::string out;
    char two[3];
    for (uint64_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// The bytes of hex digits as hexText writes them (and the peers print).
inline ByteArray bytesOfHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return ByteArray(bytes.data(), bytes.size());
}

// A session key's 32 bytes, as the game server's command line takes them.
inline std::string keyHex(const AesKey& key) {
    const BinaryData record = key.getBinary();
    // The record's payload: the 64-bit length, then the key bytes.
    return hexText(record.payload() + 8, AesKey::kKeySize);
}
