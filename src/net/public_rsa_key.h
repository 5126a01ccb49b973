#pragma once

#include <cstdint>
#include <memory>

#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "core/binary_data.h"
#include "core/byte_array.h"

class PrivateRsaKey;

// A server's public RSA key, or the public half of the client's own pair: the
// key as X.509 SubjectPublicKeyInfo DER with the OAEP-SHA1 encryptor and the
// PKCS#1 v1.5 SHA-1 verifier built from it. Its record is type 10: a 32-bit
// DER length (1 to 300) and the DER bytes. An empty key has no DER and no
// encryptor or verifier; every operation checks what it needs.
class PublicRsaKey {
public:
    using Encryptor = CryptoPP::RSAES_OAEP_SHA_Encryptor;
    using Verifier = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Verifier;
    static constexpr uint32_t kMaxDerLength = 300;
    // The signature field behind a signed block (a 2048-bit key's signature).
    static constexpr uint64_t kSignatureSize = 256;

    PublicRsaKey();
    // An empty key, then load(record); ok receives its result.
    PublicRsaKey(BinaryData& record, bool* ok);
    // A key from a record payload (the 32-bit length and the DER bytes); empty
    // when the payload does not load.
    PublicRsaKey(const uint8_t* payload, uint64_t length);
    PublicRsaKey(const PublicRsaKey& other);
    // Copying an empty key gives an empty key.
    PublicRsaKey& operator=(const PublicRsaKey& other);
    ~PublicRsaKey();

    [[nodiscard]] BinaryData getBinary() const;
    // Rewinds and reads a type-10 record, rebuilding the encryptor and the
    // verifier. A length or type refused leaves the key as it was; a record
    // that ends inside the DER leaves it empty.
    bool load(BinaryData& record);

    // RSAES-OAEP-SHA1 in chunks of the largest plaintext (214 bytes for a
    // 2048-bit key), one ciphertext block each; empty on failure.
    [[nodiscard]] ByteArray encrypt(const uint8_t* bytes, uint64_t n) const;
    [[nodiscard]] ByteArray encrypt(const ByteArray& bytes) const;
    [[nodiscard]] ByteArray encrypt(const BinaryData& record) const;
    // A type-48 record holding encrypt(record) (no signature, no scramble).
    [[nodiscard]] BinaryData encryptToBinary(const BinaryData& record) const;
    // True when the bytes end in a valid signature of the bytes before it.
    [[nodiscard]] bool verify(const ByteArray& bytes) const;
    // Removes the signature field from the end.
    void stripSig(ByteArray& bytes) const;

    [[nodiscard]] bool operator==(const PublicRsaKey& other) const;
    [[nodiscard]] bool isEmpty() const { return der.size == 0; }
    [[nodiscard]] bool canEncrypt() const { return encryptor != nullptr; }

    ByteArray der;

private:
    friend struct RsaKeyAccess;
    friend PublicRsaKey getPub(const PrivateRsaKey& key);
    void clear();
    // Decodes der and builds the encryptor and verifier; false (both null)
    // when it does not decode.
    bool rebuild();

    std::unique_ptr<Encryptor> encryptor;
    std::unique_ptr<Verifier> verifier;
};
