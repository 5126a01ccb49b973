/*
 * Exercises the socket's AES and RSA layers and the deferred and typed receive paths built on
 * them. AES tests encode a record with encodeAes and hand the bytes to the static decodeAes. RSA
 * tests send through sendRsa on a ScriptedSocket, cut the block out of the single captured frame
 * and pass it to decodeRsa. Failure cases check the result type and that the caller's buffer is
 * left byte for byte as received. Deferred tests queue frames on the scripted socket, receive with
 * rxDeferredWithTimeout, and only then decode, passing a second record that catches replies sent
 * in the clear.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/aes_key.h"
#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/net_test_support.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"

namespace {

// Copies the wrapper's size bytes into a vector so tests can slice, index, edit and compare them.
Bytes toBytes(const ByteArray& a) {
    return Bytes(a.data, a.data + a.size);
}

// A record of n serialised bytes.
BinaryData recordOfSize(uint32_t type, size_t n) {
    // The serialised form is a 16-byte header plus this payload, so n must be at least 16; for n =
    // 100 the payload is 84 bytes.
    Bytes payload(n - 16);
    for (size_t i = 0; i < payload.size(); ++i) {
        // Fills with a varying pattern cut to a byte, e.g. i = 20 gives 261, stored as 5, so
        // reordered or corrupted bytes show up in comparisons.
        payload[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    return recordOf(type, payload);
}

TEST(AesLayer, roundTripsAndIsFortyEightBytesLonger) {
    ScriptedSocket socket;
    const AesKey key;
    const BinaryData record = recordOfSize(96, 100);
    Bytes block = toBytes(socket.encodeAes(record, key));
    // The 100 record bytes plus 48 bytes added by the AES layer give 148.
    ASSERT_EQ(block.size(), 148u);
    const BinaryData back = Socket::decodeAes(block.data(), block.size(), key);
    EXPECT_EQ(back, record);
}

// A decoded message holds no more memory than its plaintext (record and
// digest): a large message never drags twice its size along.
TEST(Layers, decodedRecordsAreSizedToWhatTheyHold) {
    ScriptedSocket socket;
    const AesKey key;
    const BinaryData large = recordOfSize(96, 60000);
    Bytes block = toBytes(socket.encodeAes(large, key));
    const BinaryData back = Socket::decodeAes(block.data(), block.size(), key);
    ASSERT_EQ(back, large);
    // The 32 bytes beyond the record match the sha256Bytes digest that the hand-built block below
    // appends to the plaintext before encrypting.
    EXPECT_EQ(back.getCapacity(), 60000u + 32);

    const BinaryData record = recordOfSize(13, 300);
    socket.sendRsa(record, testPublicKey(), nullptr);
    ASSERT_EQ(socket.frames.size(), 1u);
    // Drops the frame's first 10 and last 2 bytes, leaving only the block decodeRsa takes; every
    // RSA test below cuts the same slice.
    Bytes rsa(socket.frames[0].begin() + 10, socket.frames[0].end() - 2);
    const BinaryData r = Socket::decodeRsa(rsa.data(), rsa.size(), testPrivateKey(), nullptr);
    ASSERT_EQ(r, record);
    // On the RSA path the decoded record's capacity is exactly its 300 serialised bytes.
    EXPECT_EQ(r.getCapacity(), 300u);
}

// The name becomes the test's suffix; make builds the wire bytes, given the key the test will
// decode with.
struct AesFailureCase {
    const char* name;
    Bytes (*make)(const AesKey& key);
};

Bytes wrongKeyBlock(const AesKey&) {
    ScriptedSocket socket;
    // Encodes under a separately constructed key, which the test expects not to decode under its
    // own key.
    return toBytes(socket.encodeAes(recordOfSize(96, 70), AesKey()));
}
Bytes plainRecord(const AesKey&) {
    // A serialised record that never went through encodeAes.
    return bytesOf(recordOfSize(43, 60));
}
Bytes flippedByte(const AesKey& key) {
    ScriptedSocket socket;
    Bytes b = toBytes(socket.encodeAes(recordOfSize(96, 70), key));
    // Flips one bit inside the 118-byte block (70 + 48), so decoding it must be refused.
    b[40] ^= 1;
    return b;
}
Bytes tooShort(const AesKey&) {
    // Exactly the 48 bytes of layer overhead, with no room left for any record.
    return Bytes(48, 0x33);
}
Bytes nothing(const AesKey&) {
    return {};
}

class AesDecodeFailure : public ::testing::TestWithParam<AesFailureCase> {};

// A block that does not decode gives type 184 and the caller's bytes exactly
// as they were received.
TEST_P(AesDecodeFailure, givesTypeDecryptFailureWithTheBytesRestored) {
    const AesKey key;
    // The copy is taken before decoding; comparing afterwards proves decodeAes hands the buffer
    // back unchanged, whatever it does to it while working.
    Bytes block = GetParam().make(key);
    const Bytes received = block;
    const BinaryData r = Socket::decodeAes(block.data(), block.size(), key);
    EXPECT_EQ(r.getType(), TYPE_DECRYPT_FAILURE);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(block, received);
}

const AesFailureCase kAesFailures[] = {
    {"wrongKey", wrongKeyBlock},   {"plainRecord", plainRecord}, {"flippedByte", flippedByte},
    {"fortyEightBytes", tooShort}, {"empty", nothing},
};

// Each instance is named after its case, e.g.
// Net/AesDecodeFailure.givesTypeDecryptFailureWithTheBytesRestored/flippedByte.
INSTANTIATE_TEST_SUITE_P(Net, AesDecodeFailure, ::testing::ValuesIn(kAesFailures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AesLayer, plaintextThatIsNoRecordGivesMalformed) {
    // Build the wire block by hand around bytes that are not a record.
    const AesKey key;
    // 19 is the length of the literal, without its terminating zero.
    ByteArray plain("not a record at all", 19);
    // Digest, then encryption, then scrambling rebuild the wire form in the order decodeAes
    // undoes, so the digest check passes and only parsing the record can fail.
    plain.append(sha256Bytes(plain));
    ByteArray block = key.encrypt(plain);
    scrambleBytes(block.data, block.size);
    const BinaryData r = Socket::decodeAes(block.data, block.size, key);
    EXPECT_EQ(r.getType(), TYPE_MALFORMED);
}

TEST(RsaLayer, blockSizesFollowTheChunks) {
    ScriptedSocket socket;
    const BinaryData record = recordOfSize(12, 300);
    // A 300-byte record gives a 512-byte block unsigned; signing with the other private key adds
    // 256 bytes, for 768.
    ASSERT_EQ(socket.sendRsa(record, testPublicKey(), nullptr), 512u);
    ASSERT_EQ(socket.sendRsa(record, testPublicKey(), &otherPrivateKey()), 768u);
}

TEST(RsaLayer, signedBlockDecodesWithTheVerifyKey) {
    ScriptedSocket socket;
    const BinaryData record = recordOfSize(13, 300);
    socket.sendRsa(record, testPublicKey(), &otherPrivateKey());
    ASSERT_EQ(socket.frames.size(), 1u);
    Bytes block(socket.frames[0].begin() + 10, socket.frames[0].end() - 2);
    const BinaryData r =
        Socket::decodeRsa(block.data(), block.size(), testPrivateKey(), &otherPublicKey());
    EXPECT_EQ(r, record);
}

// sign makes the sender sign with otherPrivateKey, verify gives decodeRsa otherPublicKey, and
// useOtherPrivate decrypts with otherPrivateKey although the block was encrypted for
// testPublicKey.
struct RsaFailureCase {
    const char* name;
    bool sign;
    bool verify;
    bool useOtherPrivate;
    bool noBytes;  // decode zero bytes instead of a real block
    uint64_t type;
};

class RsaDecodeFailure : public ::testing::TestWithParam<RsaFailureCase> {};

TEST_P(RsaDecodeFailure, restoresTheBytes) {
    const RsaFailureCase& c = GetParam();
    Bytes block;
    // With noBytes the block stays empty, so decodeRsa is given zero bytes.
    if (!c.noBytes) {
        ScriptedSocket socket;
        socket.sendRsa(recordOfSize(13, 100), testPublicKey(),
                       c.sign ? &otherPrivateKey() : nullptr);
        block.assign(socket.frames[0].begin() + 10, socket.frames[0].end() - 2);
    }
    const Bytes received = block;
    const PrivateRsaKey& own = c.useOtherPrivate ? otherPrivateKey() : testPrivateKey();
    const BinaryData r =
        Socket::decodeRsa(block.data(), block.size(), own, c.verify ? &otherPublicKey() : nullptr);
    EXPECT_EQ(r.getType(), c.type);
    EXPECT_EQ(block, received);
}

// By this table, a verify key with an unsigned or empty block gives TYPE_RSA_FAILURE; the wrong
// private key, or an empty block with no verify key, gives TYPE_DECRYPT_FAILURE.
const RsaFailureCase kRsaFailures[] = {
    {"unsignedWithVerifyKey", false, true, false, false, TYPE_RSA_FAILURE},
    {"signedForAnotherKey", true, true, true, false, TYPE_DECRYPT_FAILURE},
    {"unsignedForAnotherKey", false, false, true, false, TYPE_DECRYPT_FAILURE},
    {"zeroBytesWithVerifyKey", false, true, false, true, TYPE_RSA_FAILURE},
    {"zeroBytesWithoutVerifyKey", false, false, false, true, TYPE_DECRYPT_FAILURE},
};

INSTANTIATE_TEST_SUITE_P(Net, RsaDecodeFailure, ::testing::ValuesIn(kRsaFailures),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RsaLayer, unsignedBlockDecodesWithoutAVerifyKey) {
    ScriptedSocket socket;
    const BinaryData record = recordOfSize(13, 100);
    socket.sendRsa(record, testPublicKey(), nullptr);
    Bytes block(socket.frames[0].begin() + 10, socket.frames[0].end() - 2);
    EXPECT_EQ(Socket::decodeRsa(block.data(), block.size(), testPrivateKey(), nullptr), record);
}

TEST(RsaLayer, signingFailureSendsNothing) {
    ScriptedSocket socket;
    // A default-constructed key is the signer; sendRsa returns 0, logs the error, and queues no
    // frame.
    const PrivateRsaKey empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(socket.sendRsa(recordOfSize(13, 100), testPublicKey(), &empty), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": socket error signing data"), std::string::npos) << log;
    EXPECT_TRUE(socket.frames.empty());
}

TEST(DeferredDecode, withoutAMessageGivesTypeZeroAndLeavesTheSecondRecord) {
    ScriptedSocket socket;
    BinaryData second = recordOf(5, {1});
    testing::internal::CaptureStderr();
    // Nothing has been received, so both deferred decodes log and give type 0 without touching
    // second.
    EXPECT_EQ(socket.decodeDeferredAes(AesKey(), &second).getType(), 0u);
    EXPECT_EQ(socket.decodeDeferredRsa(testPrivateKey(), nullptr, &second).getType(), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": socket aes error: no deferred msg"), std::string::npos);
    EXPECT_NE(log.find(": socket rsa error: no deferred msg"), std::string::npos);
    EXPECT_EQ(second.getType(), 5u);
}

TEST(DeferredDecode, plainMessageLandsInTheSecondRecord) {
    ScriptedSocket socket;
    const AesKey key;
    const BinaryData nak = recordOf(43, {0, 0, 0, 7});
    // frameBytes wraps the plain record as one frame that the scripted socket hands out on its
    // next receive.
    socket.queue(frameBytes(bytesOf(nak), 1, 0, 1));
    // The deferred receive returns the full serialised size of the record it holds.
    ASSERT_EQ(socket.rxDeferredWithTimeout(1.0), nak.fullSize());
    BinaryData second;
    // The plain record fails AES decoding, so the result is TYPE_DECRYPT_FAILURE and the record
    // itself is copied into second, where the caller can read a refusal sent in the clear.
    EXPECT_EQ(socket.decodeDeferredAes(key, &second).getType(), TYPE_DECRYPT_FAILURE);
    EXPECT_EQ(second, nak);

    const BinaryData record = recordOfSize(96, 80);
    socket.queue(frameBytes(toBytes(socket.encodeAes(record, key)), 2, 0, 1));
    // 80 record bytes plus 48 give 128.
    ASSERT_EQ(socket.rxDeferredWithTimeout(1.0), 128u);
    // second is passed again, but this block decodes, so the record comes back as the result.
    EXPECT_EQ(socket.decodeDeferredAes(key, &second), record);
}

TEST(TypedReceive, plainRefusalOnAnAesChannelGivesTheSecondRecord) {
    ScriptedSocket socket;
    const BinaryData nak = recordOf(43, {0, 0, 0, 7});
    socket.queue(frameBytes(bytesOf(nak), 1, 0, 1));
    BinaryData second;
    // rxAesWithTimeout receives and decodes in one call and follows the same rule for a plain
    // reply.
    EXPECT_EQ(socket.rxAesWithTimeout(AesKey(), 1.0, &second).getType(), TYPE_DECRYPT_FAILURE);
    EXPECT_EQ(second, nak);
    EXPECT_EQ(second.getType(), 43u);
}

TEST(AesLayer, largeBlocksAreSentWithAWarning) {
    ScriptedSocket socket;
    testing::internal::CaptureStderr();
    const ByteArray block = socket.encodeAes(recordOfSize(96, 40000), AesKey());
    const std::string log = testing::internal::GetCapturedStderr();
    // The 40000-byte record still goes out whole as a 40048-byte block; the warning line carries
    // its type 96 and that block size.
    EXPECT_EQ(block.size, 40048u);
    EXPECT_NE(log.find(": warning: sending data 2 (96) 40048"), std::string::npos) << log;
}

}  // namespace
