#include "net/crypto_support.h"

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
