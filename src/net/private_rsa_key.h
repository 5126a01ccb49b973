#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "net/public_rsa_key.h"

// The client's own private RSA key: PKCS#8 PrivateKeyInfo DER with the
// OAEP-SHA1 decryptor and the PKCS#1 v1.5 SHA-1 signer built from it. Its
// record is type 9: a 32-bit DER length (1 to 3000) and the DER bytes.
class PrivateRsaKey {
public:
    using Decryptor = CryptoPP::RSAES_OAEP_SHA_Decryptor;
    using Signer = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Signer;
    static constexpr uint32_t kMaxDerLength = 3000;

    PrivateRsaKey();
    PrivateRsaKey(BinaryData& record, bool* ok);
    PrivateRsaKey(const PrivateRsaKey& other);
    // Copying an empty key gives an empty key.
    PrivateRsaKey& operator=(const PrivateRsaKey& other);
    ~PrivateRsaKey();

    [[nodiscard]] BinaryData getBinary() const;
    // Rewinds and reads a type-9 record, rebuilding the decryptor and signer.
    bool load(BinaryData& record);

    // RSAES-OAEP-SHA1 decryption block by block; empty when any block fails.
    [[nodiscard]] ByteArray decrypt(const uint8_t* bytes, uint64_t n) const;
    [[nodiscard]] ByteArray decrypt(const ByteArray& bytes) const;
    // Decrypts a type-48 record's payload back into the record it wraps.
    [[nodiscard]] BinaryData decryptBinary(const BinaryData& record) const;
    // Appends the signature of the bytes; false (bytes unchanged) on failure.
    bool sign(ByteArray& bytes) const;

    [[nodiscard]] bool operator==(const PrivateRsaKey& other) const;
    [[nodiscard]] bool isEmpty() const { return der.size == 0; }
    [[nodiscard]] bool canDecrypt() const { return decryptor != nullptr; }

    ByteArray der;

private:
    friend struct RsaKeyAccess;
    friend PrivateRsaKey generateRandomKeyPair(
        const std::function<bool(const CryptoPP::InvertibleRSAFunction&,
                                 CryptoPP::RandomNumberGenerator&)>& validate);
    void clear();
    bool rebuild();

    std::unique_ptr<Decryptor> decryptor;
    std::unique_ptr<Signer> signer;
};

// The check a freshly generated key must pass before it is used.
using KeyPairValidator =
    std::function<bool(const CryptoPP::InvertibleRSAFunction&, CryptoPP::RandomNumberGenerator&)>;

// A new 2048-bit key, validated (level 3) before use: a key that fails is
// replaced by a new one, up to three tries; after that the result is empty.
[[nodiscard]] PrivateRsaKey generateRandomKeyPair();
[[nodiscard]] PrivateRsaKey generateRandomKeyPair(const KeyPairValidator& validate);
// The public half of a key, validated; empty when the key does not decode or
// the half fails validation.
[[nodiscard]] PublicRsaKey getPub(const PrivateRsaKey& key);
