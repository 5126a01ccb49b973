/*
 * Keeps ByteArray's bytes in a block of its own and computes SHA-256 digests with Crypto++. A copy
 * fills a new block before the old one is freed. A move hands the pointer over and leaves the
 * source null with size zero. sha256Binary hashes a record's whole serialised form through
 * sha256Bytes, which feeds the hash in slices of at most 1 GiB.
 */
#include "core/byte_array.h"

#include <crypto++/sha.h>

#include <cstring>

#include "core/binary_data.h"

ByteArray::ByteArray(const void* bytes, uint64_t n) : size(n) {
    if (n > 0) {
        data = new uint8_t[n];
        std::memcpy(data, bytes, n);
    }
}

ByteArray::ByteArray(const ByteArray& other) : ByteArray(other.data, other.size) {}

ByteArray& ByteArray::operator=(const ByteArray& other) {
    if (&other == this) {
        return *this;
    }
    // The new block is filled before delete[], so if new throws, this array keeps its old bytes.
    uint8_t* fresh = nullptr;
    if (other.size > 0) {
        fresh = new uint8_t[other.size];
        std::memcpy(fresh, other.data, other.size);
    }
    delete[] data;
    data = fresh;
    size = other.size;
    return *this;
}

ByteArray::ByteArray(ByteArray&& other) noexcept : data(other.data), size(other.size) {
    other.data = nullptr;
    other.size = 0;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept {
    if (&other == this) {
        return *this;
    }
    delete[] data;
    data = other.data;
    size = other.size;
    other.data = nullptr;
    other.size = 0;
    return *this;
}

ByteArray::~ByteArray() {
    delete[] data;
}

void ByteArray::append(const ByteArray& other) {
    // With both sizes zero this still allocates a zero-length block, so data becomes non-null
    // while size stays 0. Example: 3 bytes joined with 2 give a 5-byte block, with the other's
    // bytes at offsets 3 and 4.
    auto* joined = new uint8_t[size + other.size];
    if (size > 0) {
        std::memcpy(joined, data, size);
    }
    if (other.size > 0) {
        std::memcpy(joined + size, other.data, other.size);
    }
    const uint64_t joinedSize = size + other.size;
    delete[] data;
    data = joined;
    size = joinedSize;
}

void ByteArray::adopt(uint8_t* bytes, uint64_t n) {
    // Adopting its own block only changes the size; freeing it first would leave data pointing at
    // freed memory.
    if (bytes == data) {
        size = n;
        return;
    }
    delete[] data;
    data = bytes;
    size = n;
}

bool ByteArray::operator==(const ByteArray& other) const {
    // memcmp is skipped for two empty arrays, because their data may be null.
    return size == other.size && (size == 0 || std::memcmp(data, other.data, size) == 0);
}

ByteArray sha256Bytes(const void* bytes, uint64_t n) {
    CryptoPP::SHA256 hash;
    const auto* input = static_cast<const CryptoPP::byte*>(bytes);
    // Update takes size_t lengths; feed large inputs in slices all the same
    // so the digest never depends on the platform's size_t.
    constexpr uint64_t kSlice = 1ULL << 30;
    while (n > 0) {
        const uint64_t part = n < kSlice ? n : kSlice;
        hash.Update(input, static_cast<size_t>(part));
        input += part;
        n -= part;
    }
    ByteArray digest;
    digest.adopt(new uint8_t[CryptoPP::SHA256::DIGESTSIZE], CryptoPP::SHA256::DIGESTSIZE);
    hash.Final(digest.data);
    return digest;
}

ByteArray sha256Binary(const BinaryData& data) {
    // fullSize covers the 16-byte header as well, so records with equal payloads but different
    // types give different digests.
    return sha256Bytes(data.buffer(), data.fullSize());
}
