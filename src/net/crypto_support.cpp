#include "net/crypto_support.h"

#include <memory>

#include <cryptopp/sha.h>

#include "core/config_mgr.h"
#include "net/socket_log.h"

bool cryptoPrints = true;

RandomPool& aesRandomPool() {
    static RandomPool* pool = new RandomPool;
    return *pool;
}

RandomPool& rsaPublicRandomPool() {
    static RandomPool* pool = new RandomPool;
    return *pool;
}

RandomPool& rsaPrivateRandomPool() {
    static RandomPool* pool = new RandomPool;
    return *pool;
}

void cryptoLine(const std::string& text) {
    if (cryptoPrints) {
        writeErrorLine(text);
    }
}

bool printOnDecryptFailure() {
    static const bool on =
        ConfigMgr::getInstance()->getValue(ConfigKey::PRINT_ON_DECRYPT_FAILURE) != "0";
    return on;
}

ByteArray sha256Bytes(const ByteArray& bytes) {
    if (bytes.size == 0) {
        return ByteArray();
    }
    return sha256Bytes(bytes.data, bytes.size);
}

void sha256Into(const uint8_t* bytes, uint64_t n, uint8_t* digest) {
    // One hash object per thread, reused: Final leaves it ready for the next
    // message, and making and wiping a fresh one costs a tenth of hashing a
    // short message.
    thread_local CryptoPP::SHA256 hash;
    // Update takes size_t lengths; a message is far below their limit.
    hash.Update(bytes, static_cast<size_t>(n));
    hash.Final(digest);
}

BinaryData recordFromPlaintext(ByteArray&& plain) {
    // The block came from new uint8_t[]; the record now owns it.
    std::unique_ptr<uint8_t[]> block(plain.data);
    const uint64_t n = plain.size;
    plain.data = nullptr;
    plain.size = 0;
    return BinaryData(std::move(block), n, n);
}
