#pragma once

#include <functional>

#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"

// The client's own RSA pair for the first exchanges with one server: a
// fresh 2048-bit key and its public half.
struct ClientKeyPair {
    PrivateRsaKey privateKey;
    PublicRsaKey publicKey;
};

// Makes one fresh 2048-bit key: tens to hundreds of milliseconds of CPU, so
// never on the main thread while frames wait. Any thread.
using ClientKeyMaker = std::function<PrivateRsaKey()>;

// The maker's key and its public half. Any thread.
[[nodiscard]] ClientKeyPair makeClientKeyPair(const ClientKeyMaker& maker);
// A fresh key (generateRandomKeyPair) and its public half. Any thread.
[[nodiscard]] ClientKeyPair makeClientKeyPair();
