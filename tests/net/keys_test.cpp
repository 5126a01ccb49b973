/*
 * Checks the key classes' records, ciphers and signatures against fixed expectations. Key records
 * are built byte by byte so that each type and length limit can be hit exactly, and each load is
 * judged three ways: the constructor's flag, whether the key is usable, and the exact text written
 * to standard error. The AES tests compare the key's kept ciphers with a CFB decryption built
 * afresh from its bytes, after each way of changing the key. The RSA tests pin chunk and signature
 * sizes, refusal by empty or wrong keys, the retry count of key generation under a rejecting
 * validator, and use of the shared test keys from four threads at once.
 */
#include <gtest/gtest.h>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/aes_key.h"
#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/net_test_support.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"

namespace {

// A key record: a 32-bit DER length and the DER bytes, or (without a DER)
// that many bytes that are no key.
BinaryData keyRecord(uint32_t type, uint32_t length, const ByteArray* der) {
    BinaryData r(type);
    r.appendNumber(&length, 4);
    // With a DER, length must not exceed der->size, since the loop reads that many bytes from it.
    // Without one, the 0xA5 filler lets a declared length be tested independently of any real key.
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t b = der != nullptr ? der->data[i] : 0xA5;
        r.appendBytes(&b, 1);
    }
    return r;
}

// One key-record load: privateKey picks the class that loads it, type and length are what the
// record declares, realDer replaces length with the test key's DER size, loads is the expected
// flag and usability, and message is the exact expected standard error output.
struct RecordCase {
    const char* name;
    bool privateKey;
    uint32_t type;
    uint32_t length;
    bool realDer;
    bool loads;
    const char* message;
};

class KeyRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(KeyRecord, enforcesTypeAndLengthLimits) {
    const RecordCase& c = GetParam();
    const ByteArray& der = c.privateKey ? testPrivateKey().der : testPublicKey().der;
    // For a real DER the declared length always matches the bytes appended, so only the type can
    // make such a case fail.
    const uint32_t length = c.realDer ? static_cast<uint32_t>(der.size) : c.length;
    BinaryData record = keyRecord(c.type, length, c.realDer ? &der : nullptr);
    testing::internal::CaptureStderr();
    bool ok = false;
    bool usable = false;
    if (c.privateKey) {
        PrivateRsaKey key(record, &ok);
        usable = key.canDecrypt();
    } else {
        PublicRsaKey key(record, &ok);
        usable = key.canEncrypt();
    }
    // Capturing the log makes a silent refusal and a reported one distinguishable: the over-limit
    // lengths (301, 3001) and the zero length must fail without output.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.loads);
    EXPECT_EQ(usable, c.loads);
    EXPECT_EQ(log, c.message);
}

const RecordCase kRecordCases[] = {
    {"publicLoads", false, 10, 0, true, true, ""},
    {"privateLoads", true, 9, 0, true, true, ""},
    {"publicZeroLength", false, 10, 0, false, false, ""},
    {"publicLength301", false, 10, 301, false, false, ""},
    // 300 is read; those bytes are no key, so the decode reports it.
    {"publicLength300", false, 10, 300, false, false,
     "Crypto error: encrypt caught an exception in decode\n"},
    {"privateLength3001", true, 9, 3001, false, false, ""},
    {"privateLength3000", true, 9, 3000, false, false,
     "PrivateRsaKey error: load caught an exception in decode\n"},
    {"publicRecordAsPrivate", true, 10, 0, true, false,
     "PrivateRsaKey error: load unknown type 10\n"},
    {"privateRecordAsPublic", false, 9, 0, true, false,
     "PublicRsaKey error: load unknown type 9\n"},
};

INSTANTIATE_TEST_SUITE_P(Net, KeyRecord, ::testing::ValuesIn(kRecordCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(KeyRecord, recordsRoundTrip) {
    BinaryData pubRecord = testPublicKey().getBinary();
    EXPECT_EQ(pubRecord.getType(), TYPE_PUBLIC_KEY);
    // A 16-byte record header, the 4-byte DER length, then the DER itself.
    EXPECT_EQ(pubRecord.fullSize(), 16 + 4 + testPublicKey().der.size);
    bool ok = false;
    EXPECT_TRUE(PublicRsaKey(pubRecord, &ok) == testPublicKey());
    EXPECT_TRUE(ok);
    BinaryData privRecord = testPrivateKey().getBinary();
    EXPECT_TRUE(PrivateRsaKey(privRecord, &ok) == testPrivateKey());
    EXPECT_TRUE(ok);
    // The public key also loads from the bare payload (length and DER, without the header), giving
    // the same key.
    const PublicRsaKey fromPayload(pubRecord.payload(), pubRecord.size());
    EXPECT_TRUE(fromPayload == testPublicKey());
}

TEST(KeyRecord, recordEndingInsideTheDerLeavesTheKeyEmpty) {
    PublicRsaKey key = testPublicKey();
    BinaryData record(TYPE_PUBLIC_KEY);
    const uint32_t length = 200;
    record.appendNumber(&length, 4);
    record.appendBytes(testPublicKey().der.data, 100);
    // The key started as the test key, so a failed load must clear it rather than leave the old
    // key usable.
    EXPECT_FALSE(key.load(record));
    EXPECT_TRUE(key.isEmpty());
    EXPECT_FALSE(key.canEncrypt());
}

// One AES record: the type, an 8-byte declared key length, and how many key bytes actually follow;
// only length 32 followed by at least 32 bytes loads, whatever the type.
struct AesRecordCase {
    const char* name;
    uint32_t type;
    uint64_t length;
    uint64_t bytes;
    bool loads;
};

class AesKeyRecord : public ::testing::TestWithParam<AesRecordCase> {};

TEST_P(AesKeyRecord, needsLengthThirtyTwoAndIgnoresTheType) {
    const AesRecordCase& c = GetParam();
    BinaryData record(c.type);
    record.appendNumber(&c.length, 8);
    for (uint64_t i = 0; i < c.bytes; ++i) {
        const auto b = static_cast<uint8_t>(i + 1);
        record.appendBytes(&b, 1);
    }
    bool ok = false;
    const AesKey key(record, &ok);
    EXPECT_EQ(ok, c.loads);
    if (c.loads) {
        // Byte i is i + 1, so the last of 32 bytes is 32; this confirms the key is taken, in
        // order, from the bytes after the length.
        EXPECT_EQ(key.bytes()[31], 32);
    }
}

const AesRecordCase kAesRecordCases[] = {
    {"exact", 11, 32, 32, true},      {"otherType", 99, 32, 32, true},
    {"length31", 11, 31, 32, false},  {"length33", 11, 33, 33, false},
    {"truncated", 11, 32, 20, false},
};

INSTANTIATE_TEST_SUITE_P(Net, AesKeyRecord, ::testing::ValuesIn(kAesRecordCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AesKey, recordIsFiftySixBytesAndRoundTrips) {
    const AesKey key;
    BinaryData record = key.getBinary();
    // 16 header bytes, the 8-byte length and the 32 key bytes.
    EXPECT_EQ(record.fullSize(), 56u);
    bool ok = false;
    EXPECT_TRUE(AesKey(record, &ok) == key);
    EXPECT_TRUE(ok);
    // A default-constructed key is random, so two of them differ.
    EXPECT_FALSE(AesKey() == key);
}

TEST(AesKey, encryptsBehindAFreshIv) {
    const AesKey key;
    const Bytes text = {1, 2, 3, 4, 5};
    const ByteArray a = key.encrypt(text.data(), text.size());
    const ByteArray b = key.encrypt(text.data(), text.size());
    // 16 IV bytes followed by 5 ciphertext bytes: the ciphertext is exactly as long as the text,
    // so there is no padding.
    ASSERT_EQ(a.size, 21u);
    EXPECT_FALSE(a == b);
    const ByteArray back = key.decrypt(a);
    EXPECT_EQ(Bytes(back.data, back.data + back.size), text);
    // Empty text still gives a full IV; decrypting an IV with no ciphertext after it yields
    // nothing, and does so without logging.
    EXPECT_EQ(key.encrypt(nullptr, 0).size, 16u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(key.decrypt(a.data, 16).size, 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The plaintext of an IV-and-ciphertext block, decrypted by a cipher made
// from the key bytes alone.
Bytes freshlyDecrypted(const AesKey& key, const ByteArray& block) {
    // The first kIvSize bytes of the block are the IV; the rest is decrypted with a new cipher
    // that shares no state with the key.
    CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher(key.bytes(), key.length(), block.data,
                                                         AesKey::kIvSize);
    Bytes out(block.size - AesKey::kIvSize);
    cipher.ProcessData(out.data(), block.data + AesKey::kIvSize, out.size());
    return out;
}

// The key keeps its ciphers between messages: every message must still come
// out as a cipher made afresh for it would make it, lengths that end inside a
// cipher block included, and every way of changing the key must reach them.
TEST(AesKey, keptCiphersGiveWhatFreshOnesGiveAndFollowTheKey) {
    AesKey key;
    const AesKey other;
    // No change, loading another key's record, randomizing, and assigning a new key: after each,
    // encryption must use the current key bytes, not ciphers kept from before.
    const std::function<void(AesKey&)> changes[] = {
        [](AesKey&) {},
        [&](AesKey& k) {
            BinaryData record = other.getBinary();
            ASSERT_TRUE(k.load(record));
            ASSERT_TRUE(k == other);
        },
        [](AesKey& k) { k.randomize(); },
        [](AesKey& k) { k = AesKey(); },
    };
    for (const auto& change : changes) {
        change(key);
        // The copy is taken before these messages, so it must decrypt them from the key bytes
        // alone, without the encrypting key's cipher state.
        const AesKey copy = key;
        // 5 and 33 end inside a 16-byte cipher block, 16 ends exactly on one, and 1000 spans many
        // blocks; each later message then starts from whatever the previous one left behind.
        for (const uint64_t n : {uint64_t{5}, uint64_t{33}, uint64_t{16}, uint64_t{1000}}) {
            Bytes text(n);
            for (uint64_t i = 0; i < n; ++i) {
                text[i] = static_cast<uint8_t>(i * 7 + n);
            }
            const ByteArray block = key.encrypt(text.data(), text.size());
            ASSERT_EQ(block.size, n + AesKey::kIvSize);
            EXPECT_EQ(freshlyDecrypted(key, block), text) << n;
            const ByteArray back = copy.decrypt(block);
            EXPECT_EQ(Bytes(back.data, back.data + back.size), text) << n;
            const ByteArray again = key.decrypt(block);
            EXPECT_EQ(Bytes(again.data, again.data + again.size), text) << n;
        }
    }
    // The last change assigned a new random key, so the key no longer equals the one it loaded
    // earlier.
    EXPECT_FALSE(key == other);
}

TEST(AesKey, wrapperRecordRoundTrips) {
    const AesKey key;
    const BinaryData record = recordOf(77, {9, 8, 7});
    const BinaryData wrapped = key.encryptToBinary(record);
    EXPECT_EQ(wrapped.getType(), TYPE_ENCRYPTED);
    // The wrapped payload is a 16-byte IV and the whole inner record, header included.
    EXPECT_EQ(wrapped.size(), 16 + record.fullSize());
    EXPECT_EQ(key.decryptBinary(wrapped), record);
}

TEST(Sha256Bytes, emptyInputGivesAnEmptyDigest) {
    // Empty input gives an empty result, not the digest of zero bytes; the hex below is the
    // SHA-256 digest of "abc".
    EXPECT_EQ(sha256Bytes(ByteArray()).size, 0u);
    const ByteArray digest = sha256Bytes(ByteArray("abc", 3));
    EXPECT_EQ(toHex(digest.data, digest.size),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(RsaKeys, encryptionChunksAndRoundTrips) {
    const PublicRsaKey& pub = testPublicKey();
    EXPECT_EQ(pub.encrypt(nullptr, 0).size, 0u);
    const Bytes m214(214, 1);
    // 214 bytes fill one 256-byte block; one more byte (215) needs a second block, and 500 bytes
    // take three.
    EXPECT_EQ(pub.encrypt(m214.data(), m214.size()).size, 256u);
    Bytes m500(500);
    for (size_t i = 0; i < m500.size(); ++i) {
        m500[i] = static_cast<uint8_t>(i);
    }
    const ByteArray cipher = pub.encrypt(m500.data(), 215);
    EXPECT_EQ(cipher.size, 512u);
    const ByteArray all = pub.encrypt(m500.data(), m500.size());
    const ByteArray plain = testPrivateKey().decrypt(all);
    EXPECT_EQ(Bytes(plain.data, plain.data + plain.size), m500);
    // A short last block is no ciphertext.
    EXPECT_EQ(testPrivateKey().decrypt(all.data, all.size - 1).size, 0u);
    EXPECT_EQ(otherPrivateKey().decrypt(all).size, 0u);
}

TEST(RsaKeys, signaturesVerifyOnlyWithTheMatchingKey) {
    ByteArray bytes(std::string(300, 'x').data(), 300);
    ASSERT_TRUE(testPrivateKey().sign(bytes));
    // Signing appends a 256-byte signature: 300 + 256 = 556.
    ASSERT_EQ(bytes.size, 556u);
    EXPECT_TRUE(testPublicKey().verify(bytes));
    EXPECT_FALSE(otherPublicKey().verify(bytes));
    bytes.data[3] ^= 1;
    EXPECT_FALSE(testPublicKey().verify(bytes));
    testPublicKey().stripSig(bytes);
    EXPECT_EQ(bytes.size, 300u);

    ByteArray exact(std::string(256, 'y').data(), 256);
    testing::internal::CaptureStderr();
    // 256 bytes is a signature with no data after it: verify refuses it silently, while stripSig
    // reports it and leaves the size unchanged.
    EXPECT_FALSE(testPublicKey().verify(exact));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    testPublicKey().stripSig(exact);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Crypto error: not big enough to strip sig\n");
    EXPECT_EQ(exact.size, 256u);
}

TEST(RsaKeys, emptyKeysRefuseEveryOperation) {
    const PublicRsaKey pub;
    const PrivateRsaKey priv;
    ByteArray bytes("abc", 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pub.encrypt(bytes).size, 0u);
    EXPECT_FALSE(pub.verify(bytes));
    EXPECT_EQ(priv.decrypt(bytes).size, 0u);
    EXPECT_FALSE(priv.sign(bytes));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PublicRsaKey error: nothing to encrypt with\n"
              "PublicRsaKey error: nothing to verify with\n"
              "PrivateRsaKey error: nothing to decrypt with\n"
              "Crypto error: cannot sign\n");
    // The failed sign appended nothing.
    EXPECT_EQ(bytes.size, 3u);
}

TEST(RsaKeys, assigningAnEmptyKeyEmptiesTheTarget) {
    PublicRsaKey pub = testPublicKey();
    PrivateRsaKey priv = testPrivateKey();
    ASSERT_TRUE(pub.canEncrypt());
    ASSERT_TRUE(priv.canDecrypt());
    pub = PublicRsaKey();
    priv = PrivateRsaKey();
    EXPECT_TRUE(pub.isEmpty());
    EXPECT_FALSE(pub.canEncrypt());
    EXPECT_TRUE(priv.isEmpty());
    EXPECT_FALSE(priv.canDecrypt());
    // Copying an emptied key also gives an empty key.
    const PublicRsaKey copy(pub);
    EXPECT_TRUE(copy.isEmpty());
}

TEST(RsaKeys, aKeyFailingValidationIsNeverUsed) {
    int calls = 0;
    testing::internal::CaptureStderr();
    const PrivateRsaKey key = generateRandomKeyPair(
        [&](const CryptoPP::InvertibleRSAFunction& k, CryptoPP::RandomNumberGenerator& rng) {
            // The first attempt is rejected outright and the second is checked with the library's
            // own Validate at level 3, so exactly one failure is logged and the key from the
            // second attempt is the one returned.
            return ++calls >= 2 && k.Validate(rng, 3);
        });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Crypto error: generateRandomKeyPair failed priv validate\n");
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(key.canDecrypt());
    const PublicRsaKey pub = getPub(key);
    const ByteArray plain = key.decrypt(pub.encrypt(ByteArray("hi", 2)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data), plain.size), "hi");
}

TEST(RsaKeys, generationThatNeverValidatesGivesAnEmptyKey) {
    int calls = 0;
    testing::internal::CaptureStderr();
    const PrivateRsaKey key = generateRandomKeyPair(
        [&](const CryptoPP::InvertibleRSAFunction&, CryptoPP::RandomNumberGenerator&) {
            ++calls;
            return false;
        });
    testing::internal::GetCapturedStderr();
    // Generation gives up after three rejected attempts and returns an empty key rather than an
    // unvalidated one.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_FALSE(key.canDecrypt());
    testing::internal::CaptureStderr();
    // Deriving a public key from an empty private key fails inside the decode, is reported, and
    // gives an empty key.
    EXPECT_TRUE(getPub(key).isEmpty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PublicRsaKey error: getPub caught an exception in decode\n");
}

// Each pool is drawn from under its own lock: threads that encrypt, sign and
// make keys at once stay correct (and clean under the thread sanitizer).
TEST(RandomPools, serveSeveralThreadsAtOnce) {
    const PublicRsaKey& pub = testPublicKey();
    const PrivateRsaKey& priv = testPrivateKey();
    std::vector<std::thread> threads;
    // Each thread writes only its own slot good[t], so the counters are not shared between
    // threads; every thread must succeed in all 20 rounds.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const AesKey aes;
            for (int i = 0; i < 20; ++i) {
                ByteArray bytes("payload", 7);
                const ByteArray c = aes.encrypt(bytes);
                const ByteArray r = pub.encrypt(bytes);
                ByteArray s = r;
                const bool signedOk = priv.sign(s);
                if (aes.decrypt(c) == bytes && priv.decrypt(r) == bytes && signedOk &&
                    pub.verify(s)) {
                    ++good[t];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(good, std::vector<int>(4, 20));
}

}  // namespace
