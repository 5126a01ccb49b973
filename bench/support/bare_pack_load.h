#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/byte_array.h"

// The work a pack load cannot avoid, done with the bare libraries: one read
// of the whole file, one zlib uncompress into a buffer of exactly the size
// the header gives (none when the body is stored raw) and one SHA-256 of the
// serialised record, header included. The loaders are measured against it.
// False when the file cannot be read or does not inflate to its size.
inline bool bareReadUncompressAndHash(const std::string& path, ByteArray* digest) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 16) {
        std::fclose(file);
        return false;
    }
    const auto size = static_cast<uint64_t>(length);
    std::unique_ptr<uint8_t[]> raw(new uint8_t[size]);
    const size_t got = std::fread(raw.get(), 1, size, file);
    std::fclose(file);
    if (got != size) {
        return false;
    }
    uint64_t payload = 0;
    for (int i = 8; i < 16; ++i) {
        payload = payload << 8 | raw[static_cast<size_t>(i)];
    }
    if (size - 16 == payload) {
        *digest = sha256Bytes(raw.get(), size);
        return true;
    }
    std::unique_ptr<uint8_t[]> whole(new uint8_t[16 + payload]);
    std::copy(raw.get(), raw.get() + 16, whole.get());
    uLongf inflated = static_cast<uLongf>(payload);
    const int err =
        uncompress(whole.get() + 16, &inflated, raw.get() + 16, static_cast<uLong>(size - 16));
    *digest = sha256Bytes(whole.get(), 16 + payload);
    return err == Z_OK && inflated == payload;
}
