/*
 * Builds the two NestedCodec tables for key records. Each table pairs a name with type-erased
 * write, read, equality and print functions, and each function casts the untyped object pointer
 * back to its key type. Writing appends the key's binary form, reading defers to the key's own
 * load, and printing shows at most the RSA key's DER size.
 */
#include "net/msg/key_codecs.h"

#include <ostream>

#include "net/aes_key.h"
#include "net/public_rsa_key.h"

namespace {

template <class Key>
const Key& keyAt(const void* object) {
    // The cast is unchecked, so the caller must pass a pointer to a live Key of exactly this type.
    return *static_cast<const Key*>(object);
}

template <class Key>
void writeKey(const void* object, BinaryData& out) {
    out.appendData(keyAt<Key>(object).getBinary());
}

template <class Key>
bool readKey(void* object, BinaryData& record) {
    return static_cast<Key*>(object)->load(record);
}

template <class Key>
bool equalKeys(const void* a, const void* b) {
    return keyAt<Key>(a) == keyAt<Key>(b);
}

}  // namespace

const NestedCodec kAesKeyCodec = {
    "AesKey",
    &writeKey<AesKey>,
    &readKey<AesKey>,
    &equalKeys<AesKey>,
    // The session key is a secret: its fields are always masked, and even
    // this prints no byte of it.
    [](std::ostream& out, const void*) { out << "AesKey"; },
};

const NestedCodec kPublicRsaKeyCodec = {
    "PublicRsaKey",
    &writeKey<PublicRsaKey>,
    &readKey<PublicRsaKey>,
    &equalKeys<PublicRsaKey>,
    [](std::ostream& out, const void* object) {
        out << "PublicRsaKey(" << keyAt<PublicRsaKey>(object).der.size << " DER bytes)";
    },
};
