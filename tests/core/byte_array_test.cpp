/*
 * Tests ByteArray, a buffer of size bytes at data, and the SHA-256 helpers that fill one.
 * sha256Bytes hashes raw bytes into a 32-byte ByteArray, while sha256Binary hashes a BinaryData
 * record together with its header, so the type alone changes the digest. The buffer tests pin down
 * ownership: copies are deep, moves hand over the block and empty the source, adopt takes a block
 * without copying, and each empty buffer tested has a null data pointer.
 */
#include "core/byte_array.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/binary_data.h"

namespace {

// Writes each byte as two lowercase hex digits; two holds both digits plus snprintf's terminating
// zero.
std::string hex(const ByteArray& bytes) {
    std::string out;
    char two[3];
    for (uint64_t i = 0; i < bytes.size; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes.data[i]);
        out += two;
    }
    return out;
}

struct DigestCase {
    const char* name;
    std::string input;
    const char* digest;
};

class Sha256 : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Sha256, matchesTheStandardVectors) {
    const DigestCase& c = GetParam();
    const ByteArray digest = sha256Bytes(c.input.data(), c.input.size());
    // Every digest is 32 bytes, so hex gives 64 characters.
    EXPECT_EQ(digest.size, 32U);
    EXPECT_EQ(hex(digest), c.digest);
}

INSTANTIATE_TEST_SUITE_P(
    ByteArray, Sha256,
    ::testing::Values(
        DigestCase{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"twoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PackDigest, hashesTheHeaderWithThePayload) {
    // Even a type-0 record with no payload has a digest unlike that of empty input, since its
    // header bytes are hashed.
    EXPECT_EQ(hex(sha256Binary(BinaryData(0))),
              "374708fff7719dd5979ec875d56cd2286f6d3cf7ec317a3b25632aab28ec37bb");
    BinaryData data(7);
    data.appendBytes("abc", 3);
    EXPECT_EQ(hex(sha256Binary(data)),
              "5775eacc16198d7378e265be5c07661d067c70f950e1ff4e1f28b07b05acb8c6");
}

TEST(PackDigest, differsWithTheTypeAlone) {
    // Same three payload bytes, different types: the digests can differ only through the header.
    const BinaryData a(1, 3, "abc");
    const BinaryData b(2, 3, "abc");
    EXPECT_FALSE(sha256Binary(a) == sha256Binary(b));
}

TEST(ByteArrayBuffer, emptyBuffersHaveNoData) {
    const ByteArray empty;
    // A zero-length source yields a null data pointer even when the source pointer is not null.
    const ByteArray fromNothing("x", 0);
    const ByteArray copy(empty);
    ByteArray assigned("abc", 3);
    // Assigning an empty buffer over three bytes must also leave data null.
    assigned = fromNothing;
    const ByteArray* all[] = {&empty, &fromNothing, &copy, &assigned};
    for (const ByteArray* b : all) {
        EXPECT_EQ(b->size, 0U);
        EXPECT_EQ(b->data, nullptr);
    }
    EXPECT_TRUE(empty == fromNothing);
}

TEST(ByteArrayBuffer, copiesAreDeepAndSelfAssignmentKeepsTheBytes) {
    ByteArray a("abc", 3);
    ByteArray b(a);
    // Writing through the copy must not reach the original.
    b.data[0] = 'x';
    EXPECT_EQ(a.data[0], 'a');
    const ByteArray& self = a;  // through a reference: compilers warn of a plain self-assignment
    a = self;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.data), a.size), "abc");
    b = a;
    EXPECT_TRUE(b == a);
    // After copy-assignment the bytes match but live in a separate block.
    EXPECT_NE(b.data, a.data);
}

TEST(ByteArrayBuffer, movingTakesTheBlockAndLeavesTheSourceEmpty) {
    ByteArray a("abc", 3);
    // Kept to check the block's address after each move, proving no copy was made.
    const uint8_t* block = a.data;
    ByteArray b(std::move(a));
    EXPECT_EQ(b.data, block);
    EXPECT_EQ(b.size, 3U);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.size, 0U);

    // Assigning over a buffer frees it (the sanitizer builds catch a leak).
    ByteArray c("defgh", 5);
    c = std::move(b);
    EXPECT_EQ(c.data, block);
    EXPECT_TRUE(c == ByteArray("abc", 3));
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.size, 0U);

    ByteArray& alias = c;
    // Self move-assignment through a reference must keep the bytes.
    c = std::move(alias);
    EXPECT_TRUE(c == ByteArray("abc", 3));

    // A moved-from buffer is usable again.
    a.append(ByteArray("z", 1));
    EXPECT_TRUE(a == ByteArray("z", 1));
}

TEST(ByteArrayBuffer, appendingNineDigestsJoinsThemInOrder) {
    ByteArray joined;
    std::vector<ByteArray> digests;
    for (int i = 0; i < 9; ++i) {
        const std::string text = "pack" + std::to_string(i);
        digests.push_back(sha256Bytes(text.data(), text.size()));
        joined.append(digests.back());
        // Each append adds 32 bytes at the end; after the ninth the buffer holds 288.
        EXPECT_EQ(joined.size, 32U * (i + 1));
    }
    for (int i = 0; i < 9; ++i) {
        // The slice at offset 32 * i matches the i-th digest, so appends keep their order.
        EXPECT_TRUE(ByteArray(joined.data + 32 * i, 32) == digests[i]) << i;
    }
    ByteArray withEmpty("ab", 2);
    withEmpty.append(ByteArray());
    EXPECT_EQ(withEmpty.size, 2U);
}

TEST(ByteArrayBuffer, adoptTakesTheBlockWithoutCopying) {
    ByteArray a("abc", 3);
    auto* block = new uint8_t[2]{'h', 'i'};
    // data now points at block itself, and nothing here deletes it, so the buffer owns it.
    a.adopt(block, 2);
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a.size, 2U);
    // "hj" differs from "hi" only in the second byte, so equality compares content, not just size.
    EXPECT_FALSE(a == ByteArray("hj", 2));
    EXPECT_TRUE(a == ByteArray("hi", 2));
}

}  // namespace
