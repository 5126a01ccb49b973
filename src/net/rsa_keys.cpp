/*
 * Implements both RSA key classes around their DER bytes. load reads a type-9 or type-10 record
 * through readKeyRecord, keeps the DER, and rebuild decodes it into two Crypto++ objects. Copying
 * goes through getBinary and load, so each copy builds its own objects. Encrypting, decrypting,
 * signing and key generation lock the mutex of a shared random pool around its use.
 * generateRandomKeyPair and getPub validate a new key, then store its DER and objects through
 * adoptNewKey, and makePaddingObjectsOnce runs before any crypto object is built.
 */
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include <cryptopp/filters.h>
#include <cryptopp/queue.h>

#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"

namespace {

// A 2048-bit modulus gives 256-byte blocks and signatures, which matches kSignatureSize, and 256 -
// 2*20 - 2 = 214 bytes of OAEP-SHA1 plaintext room.
constexpr unsigned kModulusBits = 2048;
constexpr int kGenerationTries = 3;

// The record of a key: a 32-bit DER length and the DER bytes.
BinaryData keyRecord(uint32_t type, const ByteArray& der) {
    BinaryData record(type);
    // The length is narrowed to 32 bits, the width readKeyRecord reads back.
    const auto n = static_cast<uint32_t>(der.size);
    record.appendNumber(&n, sizeof n);
    record.appendBytes(der.data, der.size);
    return record;
}

enum class LoadStep { Refused, Truncated, Read };

// Reads a key record's length and DER bytes. Refused (nothing read into der)
// when the length is out of 1..maxLength or the type is wrong.
LoadStep readKeyRecord(BinaryData& record, uint32_t type, uint32_t maxLength,
                       const char* typeMessage, ByteArray* der) {
    // Rewinding makes load read from the start, however much of the record was already read.
    record.rewind();
    uint32_t n = 0;
    // The length is checked before the type, so a bad length is refused without printing the type
    // line, and a zero length is refused as well.
    if (!record.readNumber(&n, sizeof n) || n == 0 || n > maxLength) {
        return LoadStep::Refused;
    }
    if (record.getType() != type) {
        cryptoLine(typeMessage + std::to_string(record.getType()));
        return LoadStep::Refused;
    }
    // A length that passed the checks but runs past the record's end is Truncated, which the
    // caller turns into an emptied key.
    if (record.bytesLeft() < n) {
        return LoadStep::Truncated;
    }
    auto* bytes = new uint8_t[n];
    // der holds the buffer before the read, so a failed read still leaves it owned by the caller's
    // array, which the caller then drops.
    der->adopt(bytes, n);
    return record.readBytes(bytes, n) ? LoadStep::Read : LoadStep::Truncated;
}

ByteArray derOf(const CryptoPP::ByteQueue& queue) {
    ByteArray out;
    const auto n = static_cast<uint64_t>(queue.CurrentSize());
    auto* bytes = new uint8_t[n];
    // CopyTo leaves the queue's contents in place, and the sink is sized to exactly CurrentSize
    // bytes.
    queue.CopyTo(CryptoPP::ArraySink(bytes, n).Ref());
    out.adopt(bytes, n);
    return out;
}

// Crypto++ makes each padding scheme's object on its first use and publishes
// the pointer with a relaxed store before its release fence, so a thread that
// finds the pointer set may read the object while its maker still writes it
// (seen when four threads encrypt with one key at once). Every key's crypto
// objects are built after this ran, under a static's guard, so the padding
// objects exist before any key can reach a second thread.
void makePaddingObjectsOnce() {
    // A function-local static runs its initializer once even when several threads arrive together,
    // and every later call only reads the flag.
    static const bool made = [] {
        using OaepPadding = PublicRsaKey::Encryptor::SchemeOptions::MessageEncodingMethod;
        using SignaturePadding = PublicRsaKey::Verifier::SchemeOptions::MessageEncodingMethod;
        // These asserts hold the encryptor and decryptor, and the verifier and signer, to one
        // padding type each, so the two Singleton calls cover all four objects.
        static_assert(std::is_same_v<OaepPadding,
                                     PrivateRsaKey::Decryptor::SchemeOptions::MessageEncodingMethod>);
        static_assert(std::is_same_v<SignaturePadding,
                                     PrivateRsaKey::Signer::SchemeOptions::MessageEncodingMethod>);
        (void)CryptoPP::Singleton<OaepPadding>().Ref();
        (void)CryptoPP::Singleton<SignaturePadding>().Ref();
        return true;
    }();
    (void)made;
}

// Decodes the DER and builds a key's two crypto objects from it; false (both
// null) after printing the failure line when it does not decode.
template <class CryptoKey, class First, class Second>
bool buildFromDer(const ByteArray& der, std::unique_ptr<First>& first,
                  std::unique_ptr<Second>& second, const char* failure) {
    // Both are reset first so that any failure leaves them null, even if the key had objects
    // before.
    first.reset();
    second.reset();
    try {
        CryptoKey key;
        CryptoPP::ArraySource source(der.data, der.size, true);
        // BERDecode throws on malformed DER, and that is caught below.
        key.BERDecode(source);
        makePaddingObjectsOnce();
        first = std::make_unique<First>(key);
        second = std::make_unique<Second>(key);
        return true;
    } catch (const std::exception&) {
        // first may already be set when the second constructor throws, so both are reset again.
        first.reset();
        second.reset();
        cryptoLine(failure);
        return false;
    }
}

// Stores a freshly made key's DER and builds its two crypto objects; false
// after printing the line of the step that failed.
template <class CryptoKey, class First, class Second>
bool adoptNewKey(const CryptoKey& key, ByteArray& der, std::unique_ptr<First>& first,
                 std::unique_ptr<Second>& second, const char* encodeFailure,
                 const char* buildFailure) {
    try {
        CryptoPP::ByteQueue queue;
        key.DEREncode(queue);
        // der is assigned only after encoding succeeds, so an encoding failure leaves it
        // untouched.
        der = derOf(queue);
    } catch (const std::exception&) {
        cryptoLine(encodeFailure);
        return false;
    }
    try {
        makePaddingObjectsOnce();
        // If this step throws, der is already set and the objects may be half built; both callers
        // then discard the key and return an empty one.
        first = std::make_unique<First>(key);
        second = std::make_unique<Second>(key);
    } catch (const std::exception&) {
        cryptoLine(buildFailure);
        return false;
    }
    return true;
}

bool defaultValidate(const CryptoPP::InvertibleRSAFunction& key,
                     CryptoPP::RandomNumberGenerator& rng) {
    // Level 3 is Crypto++'s most thorough validation level.
    return key.Validate(rng, 3);
}

}  // namespace

// What the two key classes do alike: copying through the record, so a copy
// owns its crypto objects, and loading a record.
struct RsaKeyAccess {
    template <class Key>
    static void construct(Key& key, BinaryData& record, bool* ok) {
        // ok is optional; a null pointer just drops the result.
        const bool loaded = key.load(record);
        if (ok != nullptr) {
            *ok = loaded;
        }
    }

    template <class Key>
    static Key& assign(Key& key, const Key& other) {
        // Guarding self-assignment keeps the key from reloading from its own record.
        if (&key == &other) {
            return key;
        }
        if (other.isEmpty()) {
            key.clear();
            return key;
        }
        // Rebuilding from the record gives the copy its own decoded crypto objects. If the DER
        // does not decode, the copy keeps the DER with null objects, and the result is ignored
        // here.
        BinaryData record = other.getBinary();
        key.load(record);
        return key;
    }

    // A length or type refused leaves the key as it was; a record that ends
    // inside the DER leaves it empty.
    template <class Key>
    static bool load(Key& key, BinaryData& record, uint32_t type, const char* typeMessage) {
        ByteArray bytes;
        // For a public key, a length of 0 or 500 is Refused and leaves the key unchanged. A length
        // of 200 with only 100 bytes left is Truncated and clears the key.
        switch (readKeyRecord(record, type, Key::kMaxDerLength, typeMessage, &bytes)) {
            case LoadStep::Refused:
                return false;
            case LoadStep::Truncated:
                key.clear();
                return false;
            case LoadStep::Read:
                break;
        }
        // The DER is replaced before rebuild. If it does not decode, isEmpty is false while
        // canEncrypt or canDecrypt is false.
        key.der = std::move(bytes);
        return key.rebuild();
    }
};

// ---- PublicRsaKey

PublicRsaKey::PublicRsaKey() = default;

PublicRsaKey::PublicRsaKey(BinaryData& record, bool* ok) {
    RsaKeyAccess::construct(*this, record, ok);
}

PublicRsaKey::PublicRsaKey(const uint8_t* payload, uint64_t length) {
    // The payload is wrapped as a type-10 record and loaded into a temporary. Only a successful
    // load is assigned, which itself reloads through the record, so a failure leaves this key
    // empty.
    BinaryData record(TYPE_PUBLIC_KEY, length, payload);
    PublicRsaKey loaded;
    if (loaded.load(record)) {
        *this = loaded;
    }
}

// The members start empty, and assignment then loads through other's record.
PublicRsaKey::PublicRsaKey(const PublicRsaKey& other) {
    *this = other;
}

PublicRsaKey& PublicRsaKey::operator=(const PublicRsaKey& other) {
    return RsaKeyAccess::assign(*this, other);
}

PublicRsaKey::~PublicRsaKey() = default;

void PublicRsaKey::clear() {
    der = ByteArray();
    encryptor.reset();
    verifier.reset();
}

BinaryData PublicRsaKey::getBinary() const {
    return keyRecord(TYPE_PUBLIC_KEY, der);
}

bool PublicRsaKey::rebuild() {
    return buildFromDer<CryptoPP::RSA::PublicKey>(
        der, encryptor, verifier, "Crypto error: encrypt caught an exception in decode");
}

bool PublicRsaKey::load(BinaryData& record) {
    return RsaKeyAccess::load(*this, record, TYPE_PUBLIC_KEY,
                              "PublicRsaKey error: load unknown type ");
}

ByteArray PublicRsaKey::encrypt(const uint8_t* bytes, uint64_t n) const {
    if (!encryptor) {
        cryptoLine("PublicRsaKey error: nothing to encrypt with");
        return ByteArray();
    }
    try {
        const uint64_t block = encryptor->FixedCiphertextLength();
        const uint64_t room = encryptor->FixedMaxPlaintextLength();
        // With no room, the chunk count below would divide by zero.
        if (room == 0) {
            // A modulus too small for OAEP padding cannot carry anything.
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "key too small");
        }
        // This rounds up: 500 bytes with 214 of room gives 2 + 1 = 3 chunks and 768 bytes out.
        // Zero bytes returns an empty array before the pool is locked.
        const uint64_t chunks = n / room + (n % room != 0 ? 1 : 0);
        ByteArray out;
        if (chunks == 0) {
            return out;
        }
        auto* cipher = new uint8_t[chunks * block];
        // out owns the buffer before encryption starts, so a throw part way frees it with out.
        out.adopt(cipher, chunks * block);
        RandomPool& rng = rsaPublicRandomPool();
        // The pool is shared by every public-key user, so it stays locked across all chunks.
        const std::lock_guard<std::mutex> lock(rng.mutex);
        for (uint64_t c = 0; c < chunks; ++c) {
            const uint64_t start = c * room;
            // Only the last chunk can be shorter than room.
            const uint64_t len = n - start < room ? n - start : room;
            encryptor->Encrypt(rng.pool, bytes + start, len, cipher + c * block);
        }
        return out;
    } catch (const std::exception&) {
        cryptoLine("Crypto error: encrypt caught an exception");
        return ByteArray();
    }
}

ByteArray PublicRsaKey::encrypt(const ByteArray& bytes) const {
    return encrypt(bytes.data, bytes.size);
}

ByteArray PublicRsaKey::encrypt(const BinaryData& record) const {
    // The whole serialised record is encrypted, not just its payload, so decryptBinary can rebuild
    // the record from the plaintext alone.
    return encrypt(record.buffer(), record.fullSize());
}

BinaryData PublicRsaKey::encryptToBinary(const BinaryData& record) const {
    const ByteArray cipher = encrypt(record);
    // A failed encrypt yields a type-48 record with an empty payload.
    return BinaryData(TYPE_ENCRYPTED, cipher.size, cipher.data);
}

bool PublicRsaKey::verify(const ByteArray& bytes) const {
    if (!verifier) {
        cryptoLine("PublicRsaKey error: nothing to verify with");
        return false;
    }
    // The fixed size is checked first, then the verifier's own signature length. A 300-byte input
    // gives a 44-byte body and a 256-byte signature.
    if (bytes.size <= kSignatureSize) {
        return false;
    }
    try {
        const uint64_t sigLength = verifier->SignatureLength();
        if (bytes.size <= sigLength) {
            return false;
        }
        const uint64_t body = bytes.size - sigLength;
        return verifier->VerifyMessage(bytes.data, body, bytes.data + body, sigLength);
    } catch (const std::exception&) {
        cryptoLine("Crypto error: unable to verify");
        return false;
    }
}

void PublicRsaKey::stripSig(ByteArray& bytes) const {
    // This uses the fixed 256 and needs no verifier; an input of 256 bytes or fewer is left
    // unchanged after the line is printed.
    if (bytes.size <= kSignatureSize) {
        cryptoLine("Crypto error: not big enough to strip sig");
        return;
    }
    bytes = ByteArray(bytes.data, bytes.size - kSignatureSize);
}

// Equality compares only the DER, not whether the crypto objects were built.
bool PublicRsaKey::operator==(const PublicRsaKey& other) const {
    return der == other.der;
}

// ---- PrivateRsaKey

PrivateRsaKey::PrivateRsaKey() = default;

PrivateRsaKey::PrivateRsaKey(BinaryData& record, bool* ok) {
    RsaKeyAccess::construct(*this, record, ok);
}

PrivateRsaKey::PrivateRsaKey(const PrivateRsaKey& other) {
    *this = other;
}

PrivateRsaKey& PrivateRsaKey::operator=(const PrivateRsaKey& other) {
    return RsaKeyAccess::assign(*this, other);
}

PrivateRsaKey::~PrivateRsaKey() = default;

void PrivateRsaKey::clear() {
    der = ByteArray();
    decryptor.reset();
    signer.reset();
}

BinaryData PrivateRsaKey::getBinary() const {
    return keyRecord(TYPE_PRIVATE_KEY, der);
}

bool PrivateRsaKey::rebuild() {
    return buildFromDer<CryptoPP::RSA::PrivateKey>(
        der, decryptor, signer, "PrivateRsaKey error: load caught an exception in decode");
}

bool PrivateRsaKey::load(BinaryData& record) {
    return RsaKeyAccess::load(*this, record, TYPE_PRIVATE_KEY,
                              "PrivateRsaKey error: load unknown type ");
}

ByteArray PrivateRsaKey::decrypt(const uint8_t* bytes, uint64_t n) const {
    if (!decryptor) {
        cryptoLine("PrivateRsaKey error: nothing to decrypt with");
        return ByteArray();
    }
    try {
        const uint64_t block = decryptor->FixedCiphertextLength();
        const uint64_t room = decryptor->FixedMaxPlaintextLength();
        // A zero block would never advance the loop below.
        if (block == 0) {
            throw CryptoPP::Exception(CryptoPP::Exception::INVALID_DATA_FORMAT, "no modulus");
        }
        std::string plain;
        // One buffer of room bytes is reused for every block, and each decoded message fits in it.
        std::string chunk(room, '\0');
        RandomPool& rng = rsaPrivateRandomPool();
        const std::lock_guard<std::mutex> lock(rng.mutex);
        // With 256-byte blocks, 512 input bytes decrypt as two blocks. 300 bytes fail on the short
        // second block, and the whole result is empty.
        for (uint64_t start = 0; start < n; start += block) {
            // A short last block is no ciphertext of this key.
            if (n - start < block) {
                throw CryptoPP::Exception(CryptoPP::Exception::INVALID_DATA_FORMAT, "short");
            }
            const CryptoPP::DecodingResult r = decryptor->Decrypt(
                rng.pool, bytes + start, block, reinterpret_cast<uint8_t*>(chunk.data()));
            if (!r.isValidCoding) {
                throw CryptoPP::Exception(CryptoPP::Exception::INVALID_DATA_FORMAT, "coding");
            }
            plain.append(chunk.data(), r.messageLength);
        }
        // An empty input returns an empty array, which cannot be told apart from a failure.
        return ByteArray(plain.data(), plain.size());
    } catch (const std::exception&) {
        // The failure line is printed only when printOnDecryptFailure allows it.
        if (printOnDecryptFailure()) {
            cryptoLine("Crypto error: decrypt caught an exception");
        }
        return ByteArray();
    }
}

ByteArray PrivateRsaKey::decrypt(const ByteArray& bytes) const {
    return decrypt(bytes.data, bytes.size);
}

BinaryData PrivateRsaKey::decryptBinary(const BinaryData& record) const {
    // Only the payload is decrypted; the plaintext is a whole serialised record, as encrypt(const
    // BinaryData&) writes it.
    const ByteArray plain = decrypt(record.payload(), record.size());
    return BinaryData(plain.data, plain.size);
}

bool PrivateRsaKey::sign(ByteArray& bytes) const {
    // An empty message is refused along with a missing signer.
    if (!signer || bytes.size == 0) {
        cryptoLine("Crypto error: cannot sign");
        return false;
    }
    try {
        const uint64_t sigLength = signer->SignatureLength();
        auto* out = new uint8_t[bytes.size + sigLength];
        ByteArray signedBytes;
        signedBytes.adopt(out, bytes.size + sigLength);
        std::memcpy(out, bytes.data, bytes.size);
        RandomPool& rng = rsaPrivateRandomPool();
        const std::lock_guard<std::mutex> lock(rng.mutex);
        signer->SignMessage(rng.pool, bytes.data, bytes.size, out + bytes.size);
        // The signed copy replaces bytes only after SignMessage succeeds, so a throw leaves bytes
        // as they were.
        bytes = std::move(signedBytes);
        return true;
    } catch (const std::exception&) {
        cryptoLine("Crypto error: failed to sign");
        return false;
    }
}

bool PrivateRsaKey::operator==(const PrivateRsaKey& other) const {
    return der == other.der;
}

// ---- key pairs

PrivateRsaKey generateRandomKeyPair() {
    return generateRandomKeyPair(defaultValidate);
}

PrivateRsaKey generateRandomKeyPair(const KeyPairValidator& validate) {
    RandomPool& rng = rsaPrivateRandomPool();
    for (int attempt = 0; attempt < kGenerationTries; ++attempt) {
        CryptoPP::InvertibleRSAFunction params;
        bool valid = false;
        try {
            // The lock covers generation and validation only, and is released before the key's
            // objects are built.
            const std::lock_guard<std::mutex> lock(rng.mutex);
            params.GenerateRandomWithKeySize(rng.pool, kModulusBits);
            // A validator that throws counts as a failed check.
            valid = validate(params, rng.pool);
        } catch (const std::exception&) {
            valid = false;
        }
        if (!valid) {
            // A key that fails its check is never used: make another.
            cryptoLine("Crypto error: generateRandomKeyPair failed priv validate");
            continue;
        }
        PrivateRsaKey key;
        if (!adoptNewKey(params, key.der, key.decryptor, key.signer,
                         "PrivateRsaKey error: ctor caught exception creating raw priv",
                         "PrivateRsaKey error: priv ctor caught an exception")) {
            // A failure while storing a key that already validated ends the attempts at once and
            // returns an empty key.
            return PrivateRsaKey();
        }
        return key;
    }
    return PrivateRsaKey();
}

PublicRsaKey getPub(const PrivateRsaKey& key) {
    CryptoPP::RSA::PrivateKey priv;
    try {
        // An empty key's DER fails to decode, so its public half is empty.
        CryptoPP::ArraySource source(key.der.data, key.der.size, true);
        priv.BERDecode(source);
    } catch (const std::exception&) {
        cryptoLine("PublicRsaKey error: getPub caught an exception in decode");
        return PublicRsaKey();
    }
    CryptoPP::RSA::PublicKey pub;
    // The public half is just the private key's modulus and public exponent.
    pub.Initialize(priv.GetModulus(), priv.GetPublicExponent());
    bool valid = false;
    try {
        RandomPool& rng = rsaPublicRandomPool();
        const std::lock_guard<std::mutex> lock(rng.mutex);
        // The public-key pool is used here, not the private one that generation locks.
        valid = pub.Validate(rng.pool, 3);
    } catch (const std::exception&) {
        valid = false;
    }
    if (!valid) {
        cryptoLine("PublicRsaKey error: getPub failed validate");
        return PublicRsaKey();
    }
    PublicRsaKey out;
    if (!adoptNewKey(pub, out.der, out.encryptor, out.verifier,
                     "PublicRsaKey error: ctor caught exception creating raw pub",
                     "PublicRsaKey error: ctor caught an exception")) {
        return PublicRsaKey();
    }
    return out;
}
