// createNpcFromBinary on arbitrary NPC records (type 86).
//
// Input: the record's payload. Every record with an id and a type gives an
// NPC; one that loads is written back, and that record must read back and
// write again to the same bytes. Timers stand still, so the seconds left
// travel unchanged.
#include <cstdint>
#include <memory>

#include "core/binary_data.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/still_and_quiet.h"
#include "world/npc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unknown types print a line each.
    standStillAndQuiet();
    BinaryData record(86, size, data);
    const std::unique_ptr<Npc> npc(createNpcFromBinary(record));
    FUZZ_CHECK((npc != nullptr) == (size >= 6));
    if (npc == nullptr) {
        return 0;
    }
    volatile uint64_t sink = npc->getSideName().size() + npc->getAttributeName().size() +
                             static_cast<uint64_t>(npc->getProtectionKind()) +
                             static_cast<uint64_t>(npc->getLabelHeight() > 0.0);
    (void)sink;
    if (!npc->load(record)) {
        return 0;
    }
    BinaryData written = npc->getBaseBinary();
    const std::unique_ptr<Npc> again(createNpcFromBinary(written));
    FUZZ_CHECK(again != nullptr && again->load(written));
    const std::unique_ptr<Npc> copy(again->clone());
    FUZZ_CHECK(again->getBaseBinary() == written);
    FUZZ_CHECK(copy->getBaseBinary() == written);
    return 0;
}
