#pragma once

#include <cstdint>

// The type numbers that travel as the type of a message's record, with the
// values the transport and the key records reserve beside them. The message
// classes add their own numbers here.
enum MsgType : uint32_t {
    TYPE_PRIVATE_KEY = 9,
    TYPE_PUBLIC_KEY = 10,
    TYPE_AES_KEY = 11,
    // Received bytes that are not one well-formed serialised record.
    TYPE_MALFORMED = 40,
    // A record whose payload is an RSA or AES ciphertext.
    TYPE_ENCRYPTED = 48,
    // Nothing complete arrived before a receive's time limit.
    TYPE_TIMEOUT = 63,
    // An RSA block whose signature did not verify.
    TYPE_RSA_FAILURE = 183,
    // A block that did not decrypt, or whose digest did not match.
    TYPE_DECRYPT_FAILURE = 184,
};
