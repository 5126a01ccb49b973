// The message layer's readers on arbitrary payloads.
//
// Input: one byte naming the message type, then the payload. A payload that
// unpacks must pack into bytes that unpack again, into a message that packs
// into the same bytes and reads back equal: what a reader accepts, its
// writer reproduces. The first pack may normalise (a damage above its cap,
// sell lists beyond ten entries, an effect entry of 0 seconds), and so may
// the second: an NPC whose own record failed part-way is still taken, and
// the fields its reader skipped are read on the next pass. Every timer
// reads one fixed time, so the seconds left that player records carry
// travel unchanged, and standard error is silent (players without their
// model pack, refused records).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "net/crypto_support.h"
#include "net/msg/msg_factory.h"
#include "net/socket_log.h"
#include "support/fuzz/still_and_quiet.h"

namespace {

bool samePayload(const BinaryData& a, const BinaryData& b) {
    return a.size() == b.size() && std::memcmp(a.payload(), b.payload(), a.size()) == 0;
}

}  // namespace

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
    // Packs what was read and reads it back into a fresh message.
    const auto reread = [&](const Msg& from, BinaryData& packed) {
        packed = from.pack();
        auto next = createMsg(data[0]);
        if (!next->unpack(packed)) {
            std::fprintf(stderr, "a packed message did not read back: %s\n", printed.str().c_str());
            std::abort();
        }
        return next;
    };
    BinaryData first;
    auto again = reread(*msg, first);
    BinaryData second;
    auto third = reread(*again, second);
    if (!samePayload(first, second)) {
        first = std::move(second);
        again = std::move(third);
        third = reread(*again, second);
    }
    if (!samePayload(first, second) || !sameMsg(*again, *third)) {
        // std::cerr is silenced, stdio is not: the reproducer's log shows
        // how the reads differ.
        std::ostringstream later;
        later << "read: " << printed.str() << "\nread again: " << *again
              << "\nread a third time: " << *third << "\n";
        std::fputs(later.str().c_str(), stderr);
        std::abort();
    }
    return 0;
}
