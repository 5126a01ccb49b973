/*
 * Generates a fresh key pair and prints each key's record payload as a C array of hex bytes.
 */
#include "net/print_key_arrays.h"

#include <cstdio>

#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"

namespace {

void printArray(const char* name, const BinaryData& record) {
    std::printf("const uint8_t %s[] =\n{", name);
    const uint8_t* p = record.payload();
    for (uint64_t i = 0; i < record.size(); ++i) {
        if (i > 0) {
            std::printf(",");
        }
        // Each line holds 23 bytes: bytes 0, 23, 46 and so on start a new indented line, and the
        // other bytes follow a space.
        std::printf(i % 23 == 0 ? "\n  " : " ");
        std::printf("0x%02X", p[i]);
    }
    std::printf("\n};\n");
}

}  // namespace

void printKeyArrays() {
    const PrivateRsaKey priv = generateRandomKeyPair();
    const PublicRsaKey pub = getPub(priv);
    printArray("privData", priv.getBinary());
    printArray("pubData", pub.getBinary());
    std::fflush(stdout);
}
