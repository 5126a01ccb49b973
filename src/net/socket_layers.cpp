#include <cstring>
#include <vector>

#include "net/aes_key.h"
#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/socket.h"
#include "net/socket_log.h"

namespace {

// Blocks above this size are sent all the same, with a warning.
constexpr uint64_t kLargeBlock = 40000;
constexpr uint64_t kDigestSize = 32;

}  // namespace

ByteArray Socket::encodeAes(const BinaryData& record, const AesKey& key) {
    // The record followed by its digest, built in one block.
    const uint64_t n = record.fullSize();
    ByteArray plain;
    plain.adopt(new uint8_t[n + kDigestSize], n + kDigestSize);
    std::memcpy(plain.data, record.buffer(), n);
    const ByteArray digest = sha256Bytes(record.buffer(), n);
    std::memcpy(plain.data + n, digest.data, kDigestSize);
    ByteArray block = key.encrypt(plain);
    scrambleBytes(block.data, block.size);
    if (block.size > kLargeBlock) {
        socketLog(": warning: sending data 2 (", record.getType(), ") ", block.size);
    }
    return block;
}

uint64_t Socket::sendAes(const BinaryData& record, const AesKey& key) {
    const ByteArray block = encodeAes(record, key);
    return sendData(block.data, block.size);
}

uint64_t Socket::sendRsa(const BinaryData& record, const PublicRsaKey& receiver,
                         const PrivateRsaKey* signer) {
    ByteArray block = receiver.encrypt(record);
    if (signer != nullptr && !signer->sign(block)) {
        socketLog(": socket error signing data");
        return 0;
    }
    scrambleBytes(block.data, block.size);
    if (block.size > kLargeBlock) {
        socketLog(": warning: sending data 1 (", record.getType(), ") ", block.size);
    }
    return sendData(block.data, block.size);
}

BinaryData Socket::decodeRsa(uint8_t* bytes, uint64_t n, const PrivateRsaKey& own,
                             const PublicRsaKey* verify) {
    scrambleBytes(bytes, n);
    ByteArray work(bytes, n);
    if (verify != nullptr) {
        if (!verify->verify(work)) {
            scrambleBytes(bytes, n);
            return BinaryData(TYPE_RSA_FAILURE);
        }
        verify->stripSig(work);
    }
    const ByteArray plain = own.decrypt(work);
    if (plain.size == 0) {
        scrambleBytes(bytes, n);
        return BinaryData(TYPE_DECRYPT_FAILURE);
    }
    return BinaryData(plain.data, plain.size);
}

BinaryData Socket::decodeAes(uint8_t* bytes, uint64_t n, const AesKey& key) {
    scrambleBytes(bytes, n);
    const ByteArray plain = key.decrypt(bytes, n);
    if (plain.size > kDigestSize) {
        const uint64_t body = plain.size - kDigestSize;
        const ByteArray digest = sha256Bytes(plain.data, body);
        if (std::memcmp(digest.data, plain.data + body, kDigestSize) == 0) {
            return BinaryData(plain.data, body);
        }
    }
    scrambleBytes(bytes, n);
    return BinaryData(TYPE_DECRYPT_FAILURE);
}

BinaryData Socket::decodeDeferredRsa(const PrivateRsaKey& own, const PublicRsaKey* verify,
                                     BinaryData* second) {
    if (deferredLength == 0) {
        socketLog(": socket rsa error: no deferred msg");
    }
    BinaryData result = deferredLength == 0
                            ? BinaryData()
                            : decodeRsa(deferredBuffer.get(), deferredLength, own, verify);
    if (second != nullptr &&
        (result.getType() == TYPE_RSA_FAILURE || result.getType() == TYPE_DECRYPT_FAILURE)) {
        *second = BinaryData(deferredBuffer.get(), deferredLength);
    }
    return result;
}

BinaryData Socket::decodeDeferredAes(const AesKey& key, BinaryData* second) {
    if (deferredLength == 0) {
        socketLog(": socket aes error: no deferred msg");
    }
    BinaryData result =
        deferredLength == 0 ? BinaryData() : decodeAes(deferredBuffer.get(), deferredLength, key);
    if (second != nullptr && result.getType() == TYPE_DECRYPT_FAILURE) {
        *second = BinaryData(deferredBuffer.get(), deferredLength);
    }
    return result;
}
