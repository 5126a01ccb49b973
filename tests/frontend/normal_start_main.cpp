// The client started without a notice, so it checks for updates, loads the
// content and offers the login: the start every process test past the
// notice runs. At the finish it prints the content digest, the one value
// that shows which content the client loaded, for the test to compare.
#include <cstdio>

#include "core/byte_array.h"
#include "frontend/client_start.h"

int main() {
    return runClient("", [](const ByteArray& digest) {
        std::printf("content digest: ");
        for (uint64_t i = 0; i < digest.size; ++i) {
            std::printf("%02x", digest.data[i]);
        }
        std::printf("\n");
        // Standard output is a file in the tests, so it is block-buffered.
        std::fflush(stdout);
    });
}
