/*
 * Checks that ArrayArena hands out typed MeshArray slices of one block, each padded to 16 bytes,
 * and that a request larger than the room left gets separate zero-filled memory. Arrays keep the
 * block alive after the arena is destroyed. A Mesh loading through an arena places its arrays
 * there and still equals, and serialises like, one loaded without it.
 */
#include "models/array_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/binary_data.h"
#include "models/mesh.h"

namespace {

// True when p lies in the half-open byte range [first, first + bytes), compared as integer
// addresses.
bool inside(const void* p, const void* first, uint64_t bytes) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto start = reinterpret_cast<uintptr_t>(first);
    return at >= start && at < start + bytes;
}

TEST(ArrayArena, carvesAlignedArraysAndGivesThoseThatDoNotFitTheirOwnZeroedMemory) {
    MeshArray<float> first;
    MeshArray<uint32_t> second;
    MeshArray<float> tooBig;
    {
        ArrayArena arena(100);
        first = arena.take<float>(3);
        second = arena.take<uint32_t>(5);
        tooBig = arena.take<float>(100);
        // 3 floats take 12 bytes, padded to 16; 5 uint32s take 20, padded to 32; the 400-byte
        // request does not fit in the rest of 100 and is not counted.
        EXPECT_EQ(arena.bytesUsed(), 16u + 32u);  // each array rounded up to 16 bytes
    }
    // The arena is gone; its block lives on in the arrays taken from it.
    ASSERT_TRUE(first && second && tooBig);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second.data()) % 16, 0u);
    // Four 4-byte elements: the second array starts right at the padded end of the first.
    EXPECT_EQ(second.data() - reinterpret_cast<uint32_t*>(first.data()), 4);
    EXPECT_FALSE(inside(tooBig.data(), first.data(), 100));
    EXPECT_EQ(tooBig.size(), 100u);
    for (uint64_t i = 0; i < tooBig.size(); ++i) {
        EXPECT_EQ(tooBig[i], 0.0f);
    }
    for (uint32_t i = 0; i < 5; ++i) {
        second[i] = i;  // still writable: the block was not freed
    }
    first.reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(second[4], 4u);
}

// With no room at all, even a 2-float request falls back to zeroed memory; a zero-length take is
// still present, unlike a default-constructed array.
TEST(ArrayArena, anEmptyArrayIsPresentAndAnArenaWithoutRoomStillServes) {
    ArrayArena none(0);
    const MeshArray<float> empty = none.take<float>(0);
    EXPECT_TRUE(empty);
    EXPECT_EQ(empty.size(), 0u);
    const MeshArray<float> some = none.take<float>(2);
    ASSERT_TRUE(some);
    EXPECT_EQ(some[1], 0.0f);
    EXPECT_FALSE(MeshArray<float>());
}

TEST(ArrayArena, aMeshLoadedIntoAnArenaEqualsOneLoadedAloneAndWritesTheSameRecord) {
    Mesh built(true);
    float* v = built.allocateVertices(2);
    float* n = built.allocateNormals(2);
    float* t = built.allocateTexCoords(2);
    for (int i = 0; i < 6; ++i) {
        v[i] = static_cast<float>(i) + 0.5f;
        n[i] = static_cast<float>(-i);
    }
    for (int i = 0; i < 4; ++i) {
        t[i] = static_cast<float>(i) / 4;
    }
    uint32_t* idx = built.allocateIndices(3);
    idx[0] = 0;
    idx[1] = 1;
    idx[2] = 1;
    BinaryData record = built.getBinary();

    ArrayArena arena(record.size());
    Mesh fromArena(true);
    fromArena.setArrayArena(&arena);
    ASSERT_TRUE(fromArena.load(record));
    fromArena.setArrayArena(nullptr);
    // Indices lying inside the block that starts at the vertices show both arrays were carved from
    // the arena.
    EXPECT_TRUE(inside(fromArena.getIndices(), fromArena.getVertices(), record.size()));
    EXPECT_GT(arena.bytesUsed(), 0u);
    Mesh alone(true);
    ASSERT_TRUE(alone.load(record));
    EXPECT_TRUE(fromArena.equals(alone));
    EXPECT_TRUE(fromArena.getBinary().sameBytes(record));
}

}  // namespace
