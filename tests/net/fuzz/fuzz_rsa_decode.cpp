// The RSA layer's decoder and the RSA key records on arbitrary bytes.
//
// Input: one mode byte, then the bytes. Mode 0 decodes them as a received
// block, mode 1 the same with a verify key; mode 2 loads them as a public key
// record payload, mode 3 as a private key record payload; mode 4 encodes them
// as a record's payload, signed, and decodes the block again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/socket.h"
#include "net/socket_log.h"

namespace {

class CaptureSocket : public Socket {
public:
    CaptureSocket() { isOpen = true; }
    ~CaptureSocket() override { isOpen = false; }
    uint64_t sendRaw(const uint8_t* frame, uint64_t length) override {
        payload.assign(frame + 10, frame + length - 2);
        return length;
    }
    uint64_t recvRaw(uint8_t*, uint64_t) override { return 0; }
    std::vector<uint8_t> payload;
};

const PrivateRsaKey* own = nullptr;
const PublicRsaKey* ownPublic = nullptr;

// Decryption costs a private-key operation per 256 bytes: keep inputs short.
constexpr size_t kMaxInput = 1300;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    own = new PrivateRsaKey(generateRandomKeyPair());
    ownPublic = new PublicRsaKey(getPub(*own));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) {
        return 0;
    }
    socketPrints = false;
    cryptoPrints = false;
    const uint8_t mode = data[0] % 5;
    const uint8_t* bytes = data + 1;
    const size_t n = size - 1;
    if (mode <= 1) {
        std::vector<uint8_t> block(bytes, bytes + n);
        const BinaryData r =
            Socket::decodeRsa(block.data(), block.size(), *own, mode == 1 ? ownPublic : nullptr);
        const bool failed = r.getType() == TYPE_RSA_FAILURE || r.getType() == TYPE_DECRYPT_FAILURE;
        if (failed && n > 0 && std::memcmp(block.data(), bytes, n) != 0) {
            std::abort();
        }
    } else if (mode == 2) {
        const PublicRsaKey key(bytes, n);
        if (key.canEncrypt()) {
            (void)key.encrypt(bytes, n < 64 ? n : 64);
        }
    } else if (mode == 3) {
        BinaryData record(TYPE_PRIVATE_KEY, n, bytes);
        bool ok = false;
        const PrivateRsaKey key(record, &ok);
        if (key.canDecrypt()) {
            (void)key.decrypt(bytes, n);
        }
    } else {
        CaptureSocket socket;
        const BinaryData record(12, n < 500 ? n : 500, bytes);
        if (socket.sendRsa(record, *ownPublic, own) == 0) {
            std::abort();
        }
        const BinaryData back =
            Socket::decodeRsa(socket.payload.data(), socket.payload.size(), *own, ownPublic);
        if (!(back == record)) {
            std::abort();
        }
    }
    return 0;
}
