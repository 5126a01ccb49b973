#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/binary_data.h"

// Builds expected record bytes by hand, big-endian, so the tests state the
// file format independently of the writers under test.
class Bytes {
public:
    Bytes& u8(uint8_t v) { return raw(&v, 1); }
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& u64(uint64_t v) { return raw(&v, 8); }
    Bytes& i32(int32_t v) { return raw(&v, 4); }
    Bytes& i64(int64_t v) { return raw(&v, 8); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& f64(double v) { return raw(&v, 8); }
    Bytes& identity() {
        for (int i = 0; i < 16; ++i) {
            f64(i % 5 == 0 ? 1.0 : 0.0);
        }
        return *this;
    }
    Bytes& text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    // A nested record: header of type and length, then the payload.
    Bytes& record(uint64_t type, const Bytes& payload) {
        u64(type);
        u64(payload.out.size());
        out.insert(out.end(), payload.out.begin(), payload.out.end());
        return *this;
    }
    Bytes& append(const Bytes& more) {
        out.insert(out.end(), more.out.begin(), more.out.end());
        return *this;
    }
    Bytes& zeros(size_t n) {
        out.insert(out.end(), n, 0);
        return *this;
    }
    // The first n bytes.
    [[nodiscard]] Bytes cut(size_t n) const {
        Bytes b;
        b.out.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
        return b;
    }
    [[nodiscard]] size_t size() const { return out.size(); }
    [[nodiscard]] BinaryData asRecord(uint32_t type) const {
        return BinaryData(type, out.size(), out.data());
    }

    std::vector<uint8_t> out;

private:
    // Appends the value's bytes most significant first (the host is little-endian).
    Bytes& raw(const void* p, size_t n) {
        const auto* bytes = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(bytes[n - 1 - i]);
        }
        return *this;
    }
};

// The payload bytes of a record.
inline std::vector<uint8_t> payloadOf(const BinaryData& b) {
    return std::vector<uint8_t>(b.payload(), b.payload() + b.size());
}
