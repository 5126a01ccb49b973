#include "net/aes_key.h"

#include <cstring>
#include <mutex>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include "net/crypto_support.h"
#include "net/msg_type.h"

AesKey::AesKey() : key(kKeySize) {
    std::memset(key.BytePtr(), 0, kKeySize);
    randomize();
}

AesKey::AesKey(BinaryData& record, bool* ok) : key(kKeySize) {
    std::memset(key.BytePtr(), 0, kKeySize);
    const bool loaded = load(record);
    if (ok != nullptr) {
        *ok = loaded;
    }
}

void AesKey::randomize() {
    try {
        RandomPool& rng = aesRandomPool();
        const std::lock_guard<std::mutex> lock(rng.mutex);
        rng.pool.GenerateBlock(key.BytePtr(), key.size());
    } catch (const std::exception&) {
        cryptoLine("AesKey error making random key");
    }
}

BinaryData AesKey::getBinary() const {
    BinaryData record(TYPE_AES_KEY);
    const uint64_t n = key.size();
    record.appendNumber(&n, sizeof n);
    record.appendBytes(key.BytePtr(), n);
    return record;
}

bool AesKey::load(BinaryData& record) {
    uint64_t n = 0;
    if (!record.readNumber(&n, sizeof n) || n != kKeySize) {
        return false;
    }
    if (key.size() != kKeySize) {
        key.CleanNew(kKeySize);
    }
    for (uint64_t i = 0; i < kKeySize; ++i) {
        if (!record.readNumber(key.BytePtr() + i, 1)) {
            return false;
        }
    }
    return true;
}

ByteArray AesKey::encrypt(const uint8_t* bytes, uint64_t n) const {
    // One named result on every path, so it is returned without a copy.
    ByteArray result;
    try {
        auto* out = new uint8_t[n + kIvSize];
        result.adopt(out, n + kIvSize);
        {
            RandomPool& rng = aesRandomPool();
            const std::lock_guard<std::mutex> lock(rng.mutex);
            rng.pool.GenerateBlock(out, kIvSize);
        }
        CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption cipher(key.BytePtr(), key.size(), out,
                                                             kIvSize);
        if (n > 0) {
            cipher.ProcessData(out + kIvSize, bytes, n);
        }
    } catch (const std::exception&) {
        cryptoLine("AesKey error: encrypt ProcessData threw an exception");
        result = ByteArray();
    }
    return result;
}

ByteArray AesKey::encrypt(const ByteArray& bytes) const {
    return encrypt(bytes.data, bytes.size);
}

ByteArray AesKey::encrypt(const BinaryData& record) const {
    return encrypt(record.buffer(), record.fullSize());
}

ByteArray AesKey::decrypt(const uint8_t* bytes, uint64_t n) const {
    ByteArray result;
    if (n <= kIvSize) {
        if (printOnDecryptFailure()) {
            cryptoLine("AesKey error: cannot decrypt, not big enough");
        }
        return result;
    }
    try {
        CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher(key.BytePtr(), key.size(), bytes,
                                                             kIvSize);
        auto* out = new uint8_t[n - kIvSize];
        result.adopt(out, n - kIvSize);
        cipher.ProcessData(out, bytes + kIvSize, n - kIvSize);
    } catch (const std::exception&) {
        if (printOnDecryptFailure()) {
            cryptoLine("AesKey error: decrypt threw exception");
        }
        result = ByteArray();
    }
    return result;
}

ByteArray AesKey::decrypt(const ByteArray& bytes) const {
    return decrypt(bytes.data, bytes.size);
}

BinaryData AesKey::encryptToBinary(const BinaryData& record) const {
    const ByteArray cipher = encrypt(record);
    return BinaryData(TYPE_ENCRYPTED, cipher.size, cipher.data);
}

BinaryData AesKey::decryptBinary(const BinaryData& record) const {
    const ByteArray plain = decrypt(record.payload(), record.size());
    return BinaryData(plain.data, plain.size);
}

bool AesKey::operator==(const AesKey& other) const {
    return key.size() == other.key.size() &&
           std::memcmp(key.BytePtr(), other.key.BytePtr(), key.size()) == 0;
}
