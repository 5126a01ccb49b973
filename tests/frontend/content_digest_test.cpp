/*
 * Checks that the combined content digest is 32 bytes, matches what the peer script computes from
 * the generated packs, and depends on both pack order and pack bytes. Each pack is loaded from
 * EQ_CONTENT_DIR in kPackOrder and hashed with sha256Binary, and contentDigestOf joins the hashes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "core/binary_data.h"
#include "frontend/content_digest.h"
#include "frontend/frontend_test_support.h"

namespace {

// The packs in the order the digest joins them.
const char* const kPackOrder[kContentPackCount] = {
    "pack1.zla", "pack8.zla", "pack7.zla", "pack4.zla", "pack5.zla",
    "pack6.zla", "pack2.zla", "pack9.zla", "pack3.zla",
};

std::string hex(const ByteArray& bytes) {
    std::string text;
    // Two hex digits plus the terminator that snprintf writes; byte 0x0a becomes "0a".
    char pair[3];
    for (uint64_t i = 0; i < bytes.size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes.data[i]);
        text += pair;
    }
    return text;
}

PackDigests digestsOfGeneratedPacks() {
    PackDigests digests;
    for (size_t i = 0; i < kContentPackCount; ++i) {
        BinaryData pack(0);
        // EXPECT rather than ASSERT, so a missing pack is named while the remaining slots are
        // still hashed.
        EXPECT_TRUE(pack.load(std::string(EQ_CONTENT_DIR) + kPackOrder[i])) << kPackOrder[i];
        digests[i] = sha256Binary(pack);
    }
    return digests;
}

TEST(ContentDigest, equalsThePeersDigestOfTheGeneratedPacks) {
    const ByteArray digest = contentDigestOf(digestsOfGeneratedPacks());
    ASSERT_EQ(digest.size, 32u);
    EXPECT_EQ(hex(digest), scriptContentDigest(EQ_CONTENT_DIR));
}

// The login server compares one value: the order of the packs and every
// byte of each one count.
TEST(ContentDigest, changesWithTheOrderAndWithAnyPackByte) {
    const PackDigests digests = digestsOfGeneratedPacks();
    const ByteArray digest = contentDigestOf(digests);

    PackDigests swapped = digests;
    // Slots 3 and 5 hold pack4 and pack6, so swapping them changes only the order.
    std::swap(swapped[3], swapped[5]);
    EXPECT_FALSE(contentDigestOf(swapped) == digest);

    BinaryData loginKey(0);
    ASSERT_TRUE(loginKey.load(std::string(EQ_CONTENT_DIR) + "pack4.zla"));
    ASSERT_GT(loginKey.size(), 30u);
    // Flips the low bit of payload byte 30 of pack4 (slot 3), which the size check above
    // guarantees exists.
    loginKey.payload()[30] ^= 1;
    PackDigests changed = digests;
    changed[3] = sha256Binary(loginKey);
    EXPECT_FALSE(contentDigestOf(changed) == digest);
    EXPECT_TRUE(contentDigestOf(digests) == digest) << "the same packs give the same value";
}

}  // namespace
