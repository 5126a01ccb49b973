/*
 * Implements the AES and RSA payload layers. encodeAes places the record and its SHA-256 digest
 * behind room for the IV, encrypts them in one buffer, and scrambles the result. sendRsa encrypts
 * for the receiver, optionally signs, and scrambles. The decoders unscramble in place, then verify
 * and decrypt. On failure they scramble again, since applying scrambleBytes twice restores the
 * bytes as received, and the callers then pass those bytes to second. The deferred decoders apply
 * the same steps to deferredBuffer.
 */
#include <cstring>
#include <memory>
#include <new>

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
    // The whole wire block is built in one buffer of its final size: the
    // record and its digest behind room for the IV, encrypted where they lie.
    const uint64_t n = record.fullSize();
    const uint64_t plain = n + kDigestSize;
    ByteArray block;
    // For example, a 100-byte record gives plain 132, and the block is kIvSize + 132 bytes.
    block.adopt(new uint8_t[AesKey::kIvSize + plain], AesKey::kIvSize + plain);
    uint8_t* body = block.data + AesKey::kIvSize;
    std::memcpy(body, record.buffer(), n);
    sha256Into(body, n, body + n);
    if (!key.encryptInto(body, plain, block.data)) {
        // An empty block makes sendAes send nothing and return 0, because sendData rejects size 0.
        block = ByteArray();
    }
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
    // The signature is made over the already encrypted block.
    if (signer != nullptr && !signer->sign(block)) {
        socketLog(": socket error signing data");
        // A signing failure returns before anything is sent.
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
    // This unscrambles the bytes in place; every failure path below scrambles them again.
    scrambleBytes(bytes, n);
    ByteArray work(bytes, n);
    if (verify != nullptr) {
        if (!verify->verify(work)) {
            scrambleBytes(bytes, n);
            return BinaryData(TYPE_RSA_FAILURE);
        }
        verify->stripSig(work);
    }
    ByteArray plain = own.decrypt(work);
    if (plain.size == 0) {
        scrambleBytes(bytes, n);
        return BinaryData(TYPE_DECRYPT_FAILURE);
    }
    return recordFromPlaintext(std::move(plain));
}

BinaryData Socket::decodeAes(uint8_t* bytes, uint64_t n, const AesKey& key) {
    scrambleBytes(bytes, n);
    // The plaintext (record and digest) is decrypted straight into the
    // buffer the record keeps: one block of what it holds, no copy.
    const uint64_t plain = n > AesKey::kIvSize ? n - AesKey::kIvSize : 0;
    // The allocation takes at least one byte, and an allocation failure takes the failure path
    // instead of throwing.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[plain > 0 ? plain : 1]);
    if (block && key.decryptInto(bytes, n, block.get()) && plain > kDigestSize) {
        // For example, n = kIvSize + 132 gives plain 132: a 100-byte body followed by its 32-byte
        // digest.
        const uint64_t body = plain - kDigestSize;
        uint8_t digest[kDigestSize];
        sha256Into(block.get(), body, digest);
        if (std::memcmp(digest, block.get() + body, kDigestSize) == 0) {
            // The record keeps the whole plaintext buffer, using only its first body bytes.
            return BinaryData(std::move(block), plain, body);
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
    // With no deferred message the result is a default record, and no decode is attempted.
    BinaryData result = deferredLength == 0
                            ? BinaryData()
                            : decodeRsa(deferredBuffer.get(), deferredLength, own, verify);
    // The failed decoders have already restored the deferred bytes, so second gets them exactly as
    // received.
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
