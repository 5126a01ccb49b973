/*
 * Holds the AES key bytes and, in a separately allocated Ciphers, one keyed CFB cipher per
 * direction that is reused across messages. encrypt draws a 16-byte IV from the AES random pool,
 * writes it ahead of the ciphertext and feeds it to the encryption cipher. decrypt takes the IV
 * from the first 16 input bytes. randomize, load and assignment call keyChanged, so each cipher
 * runs its key setup again on its next use instead of only resynchronising.
 */
#include "net/aes_key.h"

#include <cstring>
#include <mutex>
#include <new>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include "net/crypto_support.h"
#include "net/msg_type.h"

// One direction's cipher with its own lock; keyed on first use and after the
// key changed, resynchronised for every message after that.
template <typename Mode>
struct KeyedCipher {
    std::mutex mutex;
    Mode cipher;
    bool keyed = false;

    // Sets the IV (the key too when it is not set yet) and runs n bytes
    // through. Throws what the library throws.
    void process(const CryptoPP::SecByteBlock& key, const uint8_t* iv, uint8_t* out,
                 const uint8_t* in, uint64_t n) {
        // The lock stops two calls on different threads from interleaving their IV setup and data
        // on the one shared cipher object.
        const std::lock_guard<std::mutex> lock(mutex);
        // After the first message only the IV is reset and the key schedule is reused; forget
        // sends the next call back through SetKeyWithIV.
        if (keyed) {
            cipher.Resynchronize(iv, static_cast<int>(AesKey::kIvSize));
        } else {
            cipher.SetKeyWithIV(key.BytePtr(), key.size(), iv, AesKey::kIvSize);
            keyed = true;
        }
        // With no data, only the IV (and possibly the key) is set.
        if (n > 0) {
            cipher.ProcessData(out, in, static_cast<size_t>(n));
        }
    }
    void forget() {
        const std::lock_guard<std::mutex> lock(mutex);
        keyed = false;
    }
};

struct AesKey::Ciphers {
    KeyedCipher<CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption> encryption;
    KeyedCipher<CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption> decryption;
};

// The block is zeroed, then randomize fills it; randomize prints a pool failure and does not throw
// it.
AesKey::AesKey() : key(kKeySize), ciphers(std::make_unique<Ciphers>()) {
    std::memset(key.BytePtr(), 0, kKeySize);
    randomize();
}

AesKey::AesKey(BinaryData& record, bool* ok)
    : key(kKeySize), ciphers(std::make_unique<Ciphers>()) {
    std::memset(key.BytePtr(), 0, kKeySize);
    const bool loaded = load(record);
    if (ok != nullptr) {
        *ok = loaded;
    }
}

// Fresh, unkeyed ciphers: the copy keys them on its own first use, so the two objects never share
// cipher state or its locks.
AesKey::AesKey(const AesKey& other) : key(other.key), ciphers(std::make_unique<Ciphers>()) {}

AesKey& AesKey::operator=(const AesKey& other) {
    if (this != &other) {
        // After the key bytes are copied, the ciphers are marked, since they may still hold the
        // old key schedule.
        key = other.key;
        keyChanged();
    }
    return *this;
}

AesKey::~AesKey() = default;

void AesKey::keyChanged() {
    ciphers->encryption.forget();
    ciphers->decryption.forget();
}

void AesKey::randomize() {
    // keyChanged comes first, so the next message keys the ciphers with the new bytes. The pool
    // lock is held only while drawing.
    keyChanged();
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
    // An 8-byte length, always 32 here, followed by the 32 key bytes: 40 bytes in all.
    record.appendNumber(&n, sizeof n);
    record.appendBytes(key.BytePtr(), n);
    return record;
}

bool AesKey::load(BinaryData& record) {
    // This runs before any reading, so even a refused record leaves the ciphers to be keyed again.
    // Any length other than 32 fails before a key byte is read.
    keyChanged();
    uint64_t n = 0;
    if (!record.readNumber(&n, sizeof n) || n != kKeySize) {
        return false;
    }
    if (key.size() != kKeySize) {
        // Restores a 32-byte zeroed block if the key ever holds another size.
        key.CleanNew(kKeySize);
    }
    for (uint64_t i = 0; i < kKeySize; ++i) {
        if (!record.readNumber(key.BytePtr() + i, 1)) {
            return false;
        }
    }
    return true;
}

namespace {

void reportEncryptFailure() {
    cryptoLine("AesKey error: encrypt ProcessData threw an exception");
}

// Decrypt failures are printed only when the PRINT_ON_DECRYPT_FAILURE setting allows it; encrypt
// failures always go to cryptoLine.
void reportDecryptFailure() {
    if (printOnDecryptFailure()) {
        cryptoLine("AesKey error: decrypt threw exception");
    }
}

// A result of n bytes that fill writes; empty when they cannot be allocated
// (reported like a failure of the library) or fill fails.
template <typename Fill>
ByteArray filledResult(uint64_t n, Fill fill, void (*reportFailure)()) {
    // One named result on every path, so it is returned without a copy.
    ByteArray result;
    try {
        result.adopt(new uint8_t[n], n);
    } catch (const std::bad_alloc&) {
        reportFailure();
        return result;
    }
    // fill has already reported its own failure; the result is replaced by an empty ByteArray.
    if (!fill(result.data)) {
        result = ByteArray();
    }
    return result;
}

}  // namespace

ByteArray AesKey::encrypt(const uint8_t* bytes, uint64_t n) const {
    // The result is n + 16 bytes with the IV first, so 100 input bytes give a 116-byte block.
    return filledResult(
        n + kIvSize, [&](uint8_t* block) { return encryptInto(bytes, n, block); },
        reportEncryptFailure);
}

bool AesKey::encryptInto(const uint8_t* bytes, uint64_t n, uint8_t* block) const {
    try {
        {
            RandomPool& rng = aesRandomPool();
            const std::lock_guard<std::mutex> lock(rng.mutex);
            // The pool lock is held only for the IV draw, not during encryption.
            rng.pool.GenerateBlock(block, kIvSize);
        }
        // The block's first 16 bytes serve as the IV, and the ciphertext goes directly behind
        // them.
        ciphers->encryption.process(key, block, block + kIvSize, bytes, n);
        return true;
    } catch (const std::exception&) {
        reportEncryptFailure();
        return false;
    }
}

ByteArray AesKey::encrypt(const ByteArray& bytes) const {
    return encrypt(bytes.data, bytes.size);
}

ByteArray AesKey::encrypt(const BinaryData& record) const {
    return encrypt(record.buffer(), record.fullSize());
}

ByteArray AesKey::decrypt(const uint8_t* bytes, uint64_t n) const {
    // 116 input bytes give 100 plaintext bytes; 16 or fewer give an empty result.
    if (n <= kIvSize) {
        (void)decryptInto(bytes, n, nullptr);  // reports the short input
        return ByteArray();
    }
    return filledResult(
        n - kIvSize, [&](uint8_t* out) { return decryptInto(bytes, n, out); },
        reportDecryptFailure);
}

bool AesKey::decryptInto(const uint8_t* bytes, uint64_t n, uint8_t* out) const {
    if (n <= kIvSize) {
        if (printOnDecryptFailure()) {
            cryptoLine("AesKey error: cannot decrypt, not big enough");
        }
        return false;
    }
    try {
        // The first 16 input bytes are the IV, and only the bytes after them are deciphered.
        ciphers->decryption.process(key, bytes, out, bytes + kIvSize, n - kIvSize);
        return true;
    } catch (const std::exception&) {
        reportDecryptFailure();
        return false;
    }
}

ByteArray AesKey::decrypt(const ByteArray& bytes) const {
    return decrypt(bytes.data, bytes.size);
}

BinaryData AesKey::encryptToBinary(const BinaryData& record) const {
    const ByteArray cipher = encrypt(record);
    // The ciphertext's size and bytes become the payload of a TYPE_ENCRYPTED record.
    return BinaryData(TYPE_ENCRYPTED, cipher.size, cipher.data);
}

BinaryData AesKey::decryptBinary(const BinaryData& record) const {
    // Only the payload is decrypted, not the header; recordFromPlaintext takes over the
    // plaintext's block.
    return recordFromPlaintext(decrypt(record.payload(), record.size()));
}

bool AesKey::operator==(const AesKey& other) const {
    // Compares the key bytes only; the cipher state is not part of equality.
    return key.size() == other.key.size() &&
           std::memcmp(key.BytePtr(), other.key.BytePtr(), key.size()) == 0;
}
