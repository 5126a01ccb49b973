#pragma once

#include <cstdint>
#include <memory>

#include <cryptopp/secblock.h>

#include "core/binary_data.h"
#include "core/byte_array.h"

// The 32-byte session key of the AES layer (AES-256 in CFB mode). The key
// bytes live in a block that is zeroed before it is freed. Its record is type
// 11: a 64-bit length, always 32, then the key bytes.
// Encrypting and decrypting may run on two threads at once (a session's
// sending and receiving threads share its key); changing the key may not.
class AesKey {
public:
    static constexpr uint64_t kKeySize = 32;
    static constexpr uint64_t kIvSize = 16;

    // A fresh random key.
    AesKey();
    // Zero bytes, then load(record); ok receives its result.
    AesKey(BinaryData& record, bool* ok);
    // The same key bytes; the cipher state is the copy's own.
    AesKey(const AesKey& other);
    AesKey& operator=(const AesKey& other);
    ~AesKey();

    // Fills the key from the AES random pool.
    void randomize();
    // The type-11 record.
    [[nodiscard]] BinaryData getBinary() const;
    // Reads a length (must be 32) and the key bytes from the record's current
    // read position; the record type is not looked at.
    bool load(BinaryData& record);

    // A fresh 16-byte IV followed by the CFB ciphertext, as long as the input;
    // empty when the library failed.
    [[nodiscard]] ByteArray encrypt(const uint8_t* bytes, uint64_t n) const;
    // The same into block: a fresh IV into its first 16 bytes, the ciphertext
    // of the n bytes into the n behind them. bytes may be block + 16, to
    // encrypt where they lie. False, with encrypt's line, when the library
    // failed.
    [[nodiscard]] bool encryptInto(const uint8_t* bytes, uint64_t n, uint8_t* block) const;
    [[nodiscard]] ByteArray encrypt(const ByteArray& bytes) const;
    // The record's whole serialised form, header included.
    [[nodiscard]] ByteArray encrypt(const BinaryData& record) const;
    // The inverse; empty for 16 bytes or fewer.
    [[nodiscard]] ByteArray decrypt(const uint8_t* bytes, uint64_t n) const;
    // The same into out, which takes n - 16 bytes; false, with decrypt's
    // lines, where decrypt gives an empty result.
    [[nodiscard]] bool decryptInto(const uint8_t* bytes, uint64_t n, uint8_t* out) const;
    [[nodiscard]] ByteArray decrypt(const ByteArray& bytes) const;
    // A type-48 record holding encrypt(record) (no digest, no scramble).
    [[nodiscard]] BinaryData encryptToBinary(const BinaryData& record) const;
    // Decrypts a type-48 record's payload back into the record it wraps
    // (type 40 when the plaintext is not one).
    [[nodiscard]] BinaryData decryptBinary(const BinaryData& record) const;

    [[nodiscard]] bool operator==(const AesKey& other) const;
    [[nodiscard]] const uint8_t* bytes() const { return key.BytePtr(); }
    [[nodiscard]] uint64_t length() const { return key.size(); }

private:
    // The keyed cipher of each direction, kept between messages: setting up
    // the key schedule costs about as much as encrypting a short message, so
    // each message only resynchronises it with its IV.
    struct Ciphers;
    // The ciphers must be keyed again before their next use.
    void keyChanged();

    CryptoPP::SecByteBlock key;
    std::unique_ptr<Ciphers> ciphers;
};
