#pragma once

// Small typed wrappers over BinaryData's number, matrix and record calls, so the
// model readers and writers read as field lists and every read reports success.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/binary_data.h"
#include "core/matrix4x4.h"

namespace recordio {

template <typename T>
inline void put(BinaryData& b, T value) {
    b.appendNumber(&value, sizeof(T));
}

// Reads one big-endian number into `out`; false (out untouched) when too few bytes remain.
template <typename T>
[[nodiscard]] inline bool get(BinaryData& b, T& out) {
    return b.readNumber(&out, sizeof(T));
}

inline void putMatrix(BinaryData& b, const Matrix4x4& m) {
    b.appendMatrix(m.values);
}
[[nodiscard]] inline bool getMatrix(BinaryData& b, Matrix4x4& m) {
    return b.readMatrix(m.values);
}

// True when `count` items of `itemBytes` each can still be read: a count taken
// from a record is checked this way before anything is allocated or looped over.
[[nodiscard]] inline bool fits(const BinaryData& b, uint64_t count, uint64_t itemBytes) {
    return itemBytes == 0 || count <= b.bytesLeft() / itemBytes;
}

// Reads `count` blocks of `perBlock` 4-byte values straight into out, in one
// pass over the record's bytes. Each block was written in one call and so is
// stored reversed as a whole: the values in reverse order, each big-endian (a
// position of three floats travels z, y, x). False, consuming nothing, when
// fewer bytes are left.
template <typename T>
[[nodiscard]] inline bool getBlocks(BinaryData& b, T* out, uint64_t count, uint64_t perBlock) {
    static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
    const uint64_t blockBytes = perBlock * sizeof(T);
    if (blockBytes == 0 || !fits(b, count, blockBytes)) {
        return false;
    }
    const uint8_t* in = b.readInPlace(count * blockBytes);
    for (uint64_t i = 0; i < count; ++i, in += blockBytes, out += perBlock) {
        for (uint64_t k = 0; k < perBlock; ++k) {
            uint32_t value = 0;
            std::memcpy(&value, in + (perBlock - 1 - k) * sizeof(T), sizeof(T));
            value = __builtin_bswap32(value);
            std::memcpy(out + k, &value, sizeof(T));
        }
    }
    return true;
}

// Matrix element by row and column.
inline double& at(Matrix4x4& m, int row, int col) {
    return m.values[col * 4 + row];
}
inline double at(const Matrix4x4& m, int row, int col) {
    return m.values[col * 4 + row];
}

}  // namespace recordio
