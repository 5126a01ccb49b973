#pragma once

// Small typed wrappers over BinaryData's number, matrix and record calls, so the
// model readers and writers read as field lists and every read reports success.

#include <cstdint>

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

// Matrix element by row and column.
inline double& at(Matrix4x4& m, int row, int col) {
    return m.values[col * 4 + row];
}
inline double at(const Matrix4x4& m, int row, int col) {
    return m.values[col * 4 + row];
}

}  // namespace recordio
