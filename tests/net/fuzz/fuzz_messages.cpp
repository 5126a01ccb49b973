// The message layer's readers on arbitrary payloads.
//
// Input: one byte naming the message type, then the payload. A payload that
// unpacks must pack into bytes that unpack again, into a message that packs
// into the same bytes and reads back equal: what a reader accepts, its
// writer reproduces. (The first pack may normalise: a damage above its cap,
// sell lists beyond ten entries, an effect entry of 0 seconds.) Every timer
// reads one fixed time, so the seconds left that player records carry
// travel unchanged, and standard error is silent (players without their
// model pack, refused records).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "net/crypto_support.h"
#include "net/msg/msg_factory.h"
#include "net/socket_log.h"
#include "support/fuzz/still_and_quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    standStillAndQuiet();
    socketPrints = false;
    cryptoPrints = false;
    const auto msg = createMsg(data[0]);
    if (msg == nullptr) {
        return 0;
    }
    BinaryData record(data[0], size - 1, data + 1);
    if (!msg->unpack(record)) {
        return 0;
    }
    std::ostringstream printed;
    printed << *msg;
    BinaryData first = msg->pack();
    const auto again = createMsg(data[0]);
    if (!again->unpack(first)) {
        std::abort();
    }
    BinaryData second = again->pack();
    const auto third = createMsg(data[0]);
    if (first.size() != second.size() ||
        std::memcmp(first.payload(), second.payload(), first.size()) != 0 ||
        !third->unpack(second) || !sameMsg(*again, *third)) {
        std::abort();
    }
    return 0;
}
