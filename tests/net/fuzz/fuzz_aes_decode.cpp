// The AES layer's decoder and the AES key record on arbitrary bytes.
//
// Input: one mode byte, then the bytes. Mode 0 decodes them as a received
// block; mode 1 encodes them as a record's payload and decodes the block
// again; mode 2 loads them as a key record; mode 3 unwraps them as a type-48
// record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/aes_key.h"
#include "net/crypto_support.h"
#include "net/msg_type.h"
#include "net/socket.h"
#include "net/socket_log.h"

namespace {

class NullSocket : public Socket {
public:
    uint64_t sendRaw(const uint8_t*, uint64_t length) override { return length; }
    uint64_t recvRaw(uint8_t*, uint64_t) override { return 0; }
};

const AesKey& fixedKey() {
    static const AesKey key = [] {
        BinaryData record(TYPE_AES_KEY);
        const uint64_t n = 32;
        record.appendNumber(&n, 8);
        for (uint8_t i = 1; i <= 32; ++i) {
            record.appendBytes(&i, 1);
        }
        record.rewind();
        bool ok = false;
        return AesKey(record, &ok);
    }();
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    socketPrints = false;
    cryptoPrints = false;
    const uint8_t mode = data[0] % 4;
    const uint8_t* bytes = data + 1;
    const size_t n = size - 1;
    const AesKey& key = fixedKey();
    if (mode == 0) {
        std::vector<uint8_t> block(bytes, bytes + n);
        const BinaryData r = Socket::decodeAes(block.data(), block.size(), key);
        // A failed decode hands the caller's bytes back exactly as received.
        const bool failed = r.getType() == TYPE_DECRYPT_FAILURE;
        if (failed && n > 0 && std::memcmp(block.data(), bytes, n) != 0) {
            std::abort();
        }
    } else if (mode == 1) {
        NullSocket socket;
        const BinaryData record(96, n, bytes);
        ByteArray block = socket.encodeAes(record, key);
        if (block.size != record.fullSize() + 48) {
            std::abort();
        }
        const BinaryData back = Socket::decodeAes(block.data, block.size, key);
        if (!(back == record)) {
            std::abort();
        }
    } else if (mode == 2) {
        BinaryData record(TYPE_AES_KEY, n, bytes);
        bool ok = false;
        const AesKey loaded(record, &ok);
        if (ok && loaded.length() != 32) {
            std::abort();
        }
    } else {
        const BinaryData record(bytes, n);
        (void)key.decryptBinary(record);
    }
    return 0;
}
