#pragma once

#include <cstdint>

class BinaryData;

// An owned byte buffer with deep copies: the data of the encryption layers
// and the digests of the content packs.
class ByteArray {
public:
    ByteArray() = default;
    // A copy of n bytes; n = 0 gives null data.
    ByteArray(const void* bytes, uint64_t n);
    ByteArray(const ByteArray& other);
    ByteArray& operator=(const ByteArray& other);
    // Takes the other's block without copying; the other is left empty.
    ByteArray(ByteArray&& other) noexcept;
    ByteArray& operator=(ByteArray&& other) noexcept;
    ~ByteArray();

    // Joins the other's bytes behind this one's in a new block.
    void append(const ByteArray& other);
    // Takes ownership of a block allocated with new uint8_t[n], no copy.
    void adopt(uint8_t* bytes, uint64_t n);
    [[nodiscard]] bool operator==(const ByteArray& other) const;

    uint8_t* data = nullptr;
    uint64_t size = 0;
};

// SHA-256 of n bytes: a 32-byte buffer.
[[nodiscard]] ByteArray sha256Bytes(const void* bytes, uint64_t n);

// SHA-256 of a record's serialised bytes, header included: the pack digest
// every content loader keeps.
[[nodiscard]] ByteArray sha256Binary(const BinaryData& data);
