#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <cryptopp/osrng.h>

#include "core/binary_data.h"
#include "core/byte_array.h"

// A process-wide random pool with its own lock: every draw from it, including
// the ones a library call makes on our behalf, happens under the lock.
struct RandomPool {
    std::mutex mutex;
    CryptoPP::AutoSeededRandomPool pool;
};

// AES keys and IVs.
RandomPool& aesRandomPool();
// OAEP padding of RSA encryption and the validation of derived public keys.
RandomPool& rsaPublicRandomPool();
// RSA decryption, signing, key generation and its validation.
RandomPool& rsaPrivateRandomPool();

// The crypto diagnostics switch: on from the start, never turned off.
extern bool cryptoPrints;

// One diagnostic line on standard error (no time stamp) while cryptoPrints is on.
void cryptoLine(const std::string& text);

// PRINT_ON_DECRYPT_FAILURE, read on first use: whether failed decryptions are
// reported.
[[nodiscard]] bool printOnDecryptFailure();

// SHA-256 of the bytes; an empty input gives an empty result (not the digest
// of zero bytes).
[[nodiscard]] ByteArray sha256Bytes(const ByteArray& bytes);

// The 32-byte SHA-256 digest of n bytes, written to digest.
void sha256Into(const uint8_t* bytes, uint64_t n, uint8_t* digest);

// The record whose serialised form a decryption gave (type 40 when it is not
// one), taking over the plaintext's block as its buffer: no copy, and no more
// room than the plaintext fills.
[[nodiscard]] BinaryData recordFromPlaintext(ByteArray&& plain);
