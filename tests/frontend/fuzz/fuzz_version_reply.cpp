// The update check's reply reading on arbitrary bytes, as one receive of at
// most 2048 bytes hands them over: text up to the first zero byte.
//
// Input: the received bytes. A version found must also be found, unchanged,
// in the plain reply a server would send for it.
#include <cstdint>
#include <string>

#include "frontend/version_check.h"
#include "support/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) {
        return 0;
    }
    std::string reply(reinterpret_cast<const char*>(data), size);
    reply = reply.substr(0, reply.find('\0'));
    const auto version = findVersionInReply(reply);
    if (!version) {
        return 0;
    }
    (void)updateNeedFor(*version);
    const std::string body = std::to_string(version->major) + "." +
                             std::to_string(version->minor) + "." +
                             std::to_string(version->patch);
    const std::string plain = "HTTP/1.1 200 OK\r\nContent-Length: " +
                              std::to_string(body.size() + 1) + "\r\n\r\n" + body + "\n";
    FUZZ_CHECK(findVersionInReply(plain) == version);
    return 0;
}
