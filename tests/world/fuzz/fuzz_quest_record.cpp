// Quest::fromBinary on arbitrary type-206 payloads.
//
// Input: the payload of a quest record. A record that is accepted is written
// back and must read back to an equal quest with the same bytes.
#include <cstdint>
#include <iostream>
#include <streambuf>

#include "quest_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Reward records of unknown types print a line each; keep the run quiet.
    static std::streambuf* const quiet = std::cerr.rdbuf(nullptr);
    (void)quiet;
    BinaryData record(kQuestRecord, size, data);
    Quest quest;
    if (quest.fromBinary(record)) {
        expectRecordRoundTrip(quest);
    }
    return 0;
}
