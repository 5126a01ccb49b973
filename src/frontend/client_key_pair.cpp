/*
 * Builds a client key pair from a key maker, deriving the public half from the private key.
 */
#include "frontend/client_key_pair.h"

ClientKeyPair makeClientKeyPair(const ClientKeyMaker& maker) {
    ClientKeyPair pair;
    pair.privateKey = maker();
    pair.publicKey = getPub(pair.privateKey);
    return pair;
}

ClientKeyPair makeClientKeyPair() {
    return makeClientKeyPair([] { return generateRandomKeyPair(); });
}
