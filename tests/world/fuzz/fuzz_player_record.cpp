// Player::loadRecord on arbitrary player records of the four types.
//
// Input: one byte choosing the record type (visible 15, visible with
// protection 118, owner 51 or full 16, modulo 4), then the payload. Every
// record leaves a usable player whose four records can be written. One that
// reads is written back in its own type; that record must read back, into a
// new player and into a copy, and write again to the same bytes. Timers
// stand still, so times travel unchanged.
#include <cstdint>
#include <iterator>

#include "core/binary_data.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/still_and_quiet.h"
#include "world/player.h"
#include "world/player_record_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unknown item types, duplicate indexes and missing models print a line
    // each.
    standStillAndQuiet();
    if (size < 1) {
        return 0;
    }
    const uint64_t type = kPlayerRecordTypes[data[0] % std::size(kPlayerRecordTypes)];
    BinaryData record(static_cast<uint32_t>(type), size - 1, data + 1);
    bool ok = false;
    Player read(record, ok);
    for (const uint64_t other : kPlayerRecordTypes) {
        volatile uint64_t sink = writePlayerRecord(read, other).size();
        (void)sink;
    }
    if (!ok) {
        return 0;
    }
    BinaryData written = writePlayerRecord(read, type);
    bool okAgain = false;
    Player again(written, okAgain);
    FUZZ_CHECK(okAgain);
    FUZZ_CHECK(writePlayerRecord(again, type) == written);
    Player copy(again);
    FUZZ_CHECK(writePlayerRecord(copy, type) == written);
    FUZZ_CHECK(copy.loadRecord(written));
    FUZZ_CHECK(writePlayerRecord(copy, type) == written);
    return 0;
}
