#include <cstring>
#include <mutex>
#include <string>

#include <cryptopp/filters.h>
#include <cryptopp/queue.h>

#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"

namespace {

constexpr unsigned kModulusBits = 2048;
constexpr int kGenerationTries = 3;

// The record of a key: a 32-bit DER length and the DER bytes.
BinaryData keyRecord(uint32_t type, const ByteArray& der) {
    BinaryData record(type);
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
    record.rewind();
    uint32_t n = 0;
    if (!record.readNumber(&n, sizeof n) || n == 0 || n > maxLength) {
        return LoadStep::Refused;
    }
    if (record.getType() != type) {
        cryptoLine(typeMessage + std::to_string(record.getType()));
        return LoadStep::Refused;
    }
    if (record.bytesLeft() < n) {
        return LoadStep::Truncated;
    }
    auto* bytes = new uint8_t[n];
    der->adopt(bytes, n);
    return record.readBytes(bytes, n) ? LoadStep::Read : LoadStep::Truncated;
}

ByteArray derOf(const CryptoPP::ByteQueue& queue) {
    ByteArray out;
    const auto n = static_cast<uint64_t>(queue.CurrentSize());
    auto* bytes = new uint8_t[n];
    queue.CopyTo(CryptoPP::ArraySink(bytes, n).Ref());
    out.adopt(bytes, n);
    return out;
}

bool defaultValidate(const CryptoPP::InvertibleRSAFunction& key,
                     CryptoPP::RandomNumberGenerator& rng) {
    return key.Validate(rng, 3);
}

}  // namespace

// ---- PublicRsaKey

PublicRsaKey::PublicRsaKey() = default;

PublicRsaKey::PublicRsaKey(BinaryData& record, bool* ok) {
    const bool loaded = load(record);
    if (ok != nullptr) {
        *ok = loaded;
    }
}

PublicRsaKey::PublicRsaKey(const uint8_t* payload, uint64_t length) {
    BinaryData record(TYPE_PUBLIC_KEY, length, payload);
    PublicRsaKey loaded;
    if (loaded.load(record)) {
        *this = loaded;
    }
}

PublicRsaKey::PublicRsaKey(const PublicRsaKey& other) {
    *this = other;
}

PublicRsaKey& PublicRsaKey::operator=(const PublicRsaKey& other) {
    if (this == &other) {
        return *this;
    }
    if (other.isEmpty()) {
        clear();
        return *this;
    }
    BinaryData record = other.getBinary();
    load(record);
    return *this;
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
    encryptor.reset();
    verifier.reset();
    try {
        CryptoPP::RSA::PublicKey key;
        CryptoPP::ArraySource source(der.data, der.size, true);
        key.BERDecode(source);
        encryptor = std::make_unique<Encryptor>(key);
        verifier = std::make_unique<Verifier>(key);
        return true;
    } catch (const std::exception&) {
        encryptor.reset();
        verifier.reset();
        cryptoLine("Crypto error: encrypt caught an exception in decode");
        return false;
    }
}

bool PublicRsaKey::load(BinaryData& record) {
    ByteArray bytes;
    switch (readKeyRecord(record, TYPE_PUBLIC_KEY, kMaxDerLength,
                          "PublicRsaKey error: load unknown type ", &bytes)) {
        case LoadStep::Refused:
            return false;
        case LoadStep::Truncated:
            clear();
            return false;
        case LoadStep::Read:
            break;
    }
    der = bytes;
    return rebuild();
}

ByteArray PublicRsaKey::encrypt(const uint8_t* bytes, uint64_t n) const {
    if (!encryptor) {
        cryptoLine("PublicRsaKey error: nothing to encrypt with");
        return ByteArray();
    }
    try {
        const uint64_t block = encryptor->FixedCiphertextLength();
        const uint64_t room = encryptor->FixedMaxPlaintextLength();
        if (room == 0) {
            // A modulus too small for OAEP padding cannot carry anything.
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "key too small");
        }
        const uint64_t chunks = n / room + (n % room != 0 ? 1 : 0);
        ByteArray out;
        if (chunks == 0) {
            return out;
        }
        auto* cipher = new uint8_t[chunks * block];
        out.adopt(cipher, chunks * block);
        RandomPool& rng = rsaPublicRandomPool();
        const std::lock_guard<std::mutex> lock(rng.mutex);
        for (uint64_t c = 0; c < chunks; ++c) {
            const uint64_t start = c * room;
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
    return encrypt(record.buffer(), record.fullSize());
}

BinaryData PublicRsaKey::encryptToBinary(const BinaryData& record) const {
    const ByteArray cipher = encrypt(record);
    return BinaryData(TYPE_ENCRYPTED, cipher.size, cipher.data);
}

bool PublicRsaKey::verify(const ByteArray& bytes) const {
    if (!verifier) {
        cryptoLine("PublicRsaKey error: nothing to verify with");
        return false;
    }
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
    if (bytes.size <= kSignatureSize) {
        cryptoLine("Crypto error: not big enough to strip sig");
        return;
    }
    bytes = ByteArray(bytes.data, bytes.size - kSignatureSize);
}

bool PublicRsaKey::operator==(const PublicRsaKey& other) const {
    return der == other.der;
}

// ---- PrivateRsaKey

PrivateRsaKey::PrivateRsaKey() = default;

PrivateRsaKey::PrivateRsaKey(BinaryData& record, bool* ok) {
    const bool loaded = load(record);
    if (ok != nullptr) {
        *ok = loaded;
    }
}

PrivateRsaKey::PrivateRsaKey(const PrivateRsaKey& other) {
    *this = other;
}

PrivateRsaKey& PrivateRsaKey::operator=(const PrivateRsaKey& other) {
    if (this == &other) {
        return *this;
    }
    if (other.isEmpty()) {
        clear();
        return *this;
    }
    BinaryData record = other.getBinary();
    load(record);
    return *this;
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
    decryptor.reset();
    signer.reset();
    try {
        CryptoPP::RSA::PrivateKey key;
        CryptoPP::ArraySource source(der.data, der.size, true);
        key.BERDecode(source);
        decryptor = std::make_unique<Decryptor>(key);
        signer = std::make_unique<Signer>(key);
        return true;
    } catch (const std::exception&) {
        decryptor.reset();
        signer.reset();
        cryptoLine("PrivateRsaKey error: load caught an exception in decode");
        return false;
    }
}

bool PrivateRsaKey::load(BinaryData& record) {
    ByteArray bytes;
    switch (readKeyRecord(record, TYPE_PRIVATE_KEY, kMaxDerLength,
                          "PrivateRsaKey error: load unknown type ", &bytes)) {
        case LoadStep::Refused:
            return false;
        case LoadStep::Truncated:
            clear();
            return false;
        case LoadStep::Read:
            break;
    }
    der = bytes;
    return rebuild();
}

ByteArray PrivateRsaKey::decrypt(const uint8_t* bytes, uint64_t n) const {
    if (!decryptor) {
        cryptoLine("PrivateRsaKey error: nothing to decrypt with");
        return ByteArray();
    }
    try {
        const uint64_t block = decryptor->FixedCiphertextLength();
        const uint64_t room = decryptor->FixedMaxPlaintextLength();
        if (block == 0) {
            throw CryptoPP::Exception(CryptoPP::Exception::INVALID_DATA_FORMAT, "no modulus");
        }
        std::string plain;
        std::string chunk(room, '\0');
        RandomPool& rng = rsaPrivateRandomPool();
        const std::lock_guard<std::mutex> lock(rng.mutex);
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
        return ByteArray(plain.data(), plain.size());
    } catch (const std::exception&) {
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
    const ByteArray plain = decrypt(record.payload(), record.size());
    return BinaryData(plain.data, plain.size);
}

bool PrivateRsaKey::sign(ByteArray& bytes) const {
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
        bytes = signedBytes;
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
            const std::lock_guard<std::mutex> lock(rng.mutex);
            params.GenerateRandomWithKeySize(rng.pool, kModulusBits);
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
        try {
            CryptoPP::ByteQueue queue;
            CryptoPP::RSA::PrivateKey(params).DEREncode(queue);
            key.der = derOf(queue);
        } catch (const std::exception&) {
            cryptoLine("PrivateRsaKey error: ctor caught exception creating raw priv");
            return PrivateRsaKey();
        }
        try {
            key.decryptor = std::make_unique<PrivateRsaKey::Decryptor>(params);
            key.signer = std::make_unique<PrivateRsaKey::Signer>(params);
        } catch (const std::exception&) {
            cryptoLine("PrivateRsaKey error: priv ctor caught an exception");
            return PrivateRsaKey();
        }
        return key;
    }
    return PrivateRsaKey();
}

PublicRsaKey getPub(const PrivateRsaKey& key) {
    CryptoPP::RSA::PrivateKey priv;
    try {
        CryptoPP::ArraySource source(key.der.data, key.der.size, true);
        priv.BERDecode(source);
    } catch (const std::exception&) {
        cryptoLine("PublicRsaKey error: getPub caught an exception in decode");
        return PublicRsaKey();
    }
    CryptoPP::RSA::PublicKey pub;
    pub.Initialize(priv.GetModulus(), priv.GetPublicExponent());
    bool valid = false;
    try {
        RandomPool& rng = rsaPublicRandomPool();
        const std::lock_guard<std::mutex> lock(rng.mutex);
        valid = pub.Validate(rng.pool, 3);
    } catch (const std::exception&) {
        valid = false;
    }
    if (!valid) {
        cryptoLine("PublicRsaKey error: getPub failed validate");
        return PublicRsaKey();
    }
    PublicRsaKey out;
    try {
        CryptoPP::ByteQueue queue;
        pub.DEREncode(queue);
        out.der = derOf(queue);
    } catch (const std::exception&) {
        cryptoLine("PublicRsaKey error: ctor caught exception creating raw pub");
        return PublicRsaKey();
    }
    try {
        out.encryptor = std::make_unique<PublicRsaKey::Encryptor>(pub);
        out.verifier = std::make_unique<PublicRsaKey::Verifier>(pub);
    } catch (const std::exception&) {
        cryptoLine("PublicRsaKey error: ctor caught an exception");
        return PublicRsaKey();
    }
    return out;
}
