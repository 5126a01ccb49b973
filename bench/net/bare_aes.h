#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>

// The work the client's AES layer cannot avoid, done with bare Crypto++:
// AES-256-CFB of some bytes and their SHA-256 digest behind a fresh 16-byte
// IV, and back with the digest checked. The benchmarks of the network
// layers measure the client against it. Keyed once and resynchronised with
// each block's IV, as the client's AesKey keeps its ciphers, so neither side
// pays a key schedule per message. One thread at a time.
class BareAes {
public:
    static constexpr size_t kIvSize = 16;
    static constexpr size_t kDigestSize = 32;
    static constexpr size_t kKeySize = 32;

    // The size of the block that holds n bytes.
    static constexpr size_t blockSize(size_t n) { return kIvSize + n + kDigestSize; }

    BareAes() : key_(kKeySize) {
        rng_.GenerateBlock(key_, key_.size());
        uint8_t iv[kIvSize];
        rng_.GenerateBlock(iv, sizeof iv);
        enc_.SetKeyWithIV(key_, key_.size(), iv, sizeof iv);
        dec_.SetKeyWithIV(key_, key_.size(), iv, sizeof iv);
    }

    // Writes blockSize(n) bytes to block: a fresh IV, then the ciphertext of
    // the n bytes and their digest.
    void seal(const uint8_t* bytes, size_t n, uint8_t* block) {
        uint8_t* body = block + kIvSize;
        std::memcpy(body, bytes, n);
        sha_.CalculateDigest(body + n, body, n);
        rng_.GenerateBlock(block, kIvSize);
        enc_.Resynchronize(block, kIvSize);
        enc_.ProcessData(body, body, n + kDigestSize);
    }

    // Decrypts a block of size bytes into out, which takes size - kIvSize
    // bytes: the plaintext, then its digest. True when the block is long
    // enough and the digest matches.
    [[nodiscard]] bool open(const uint8_t* block, size_t size, uint8_t* out) {
        if (size < blockSize(0)) {
            return false;
        }
        const size_t plain = size - kIvSize;
        const size_t n = plain - kDigestSize;
        dec_.Resynchronize(block, kIvSize);
        dec_.ProcessData(out, block + kIvSize, plain);
        uint8_t digest[kDigestSize];
        sha_.CalculateDigest(digest, out, n);
        return std::memcmp(digest, out + n, kDigestSize) == 0;
    }

private:
    CryptoPP::AutoSeededRandomPool rng_;
    CryptoPP::SecByteBlock key_;
    CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption enc_;
    CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption dec_;
    CryptoPP::SHA256 sha_;
};
