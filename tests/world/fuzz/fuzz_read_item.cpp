// readItem on arbitrary records of the twelve item types.
//
// Input: one byte choosing the record type (modulo 12), then the payload.
// A record that loads is written back in its own type and must read back to
// an equal item with the same bytes; every value the interface shows is
// computed on the way, with any armour or weapon id a record can carry.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>

#include "core/binary_data.h"
#include "world/item.h"
#include "world/item_record.h"

namespace {

constexpr uint32_t kTypes[] = {
    kItemIdRecord,   kItemRecord,   kItemFullRecord,   kGoldIdRecord,
    kGoldRecord,     kGoldFullRecord, kArmorIdRecord,  kArmorRecord,
    kArmorFullRecord, kWeaponIdRecord, kWeaponRecord,  kWeaponFullRecord,
};

BinaryData writeAs(const Item& item, uint32_t type) {
    switch (type) {
        case kItemIdRecord:
        case kGoldIdRecord:
        case kArmorIdRecord:
        case kWeaponIdRecord:
            return item.getIdBinary();
        case kItemFullRecord:
        case kGoldFullRecord:
        case kArmorFullRecord:
        case kWeaponFullRecord:
            return item.getFullBinary();
        default:
            return item.getBinary();
    }
}

void showEverything(const Item& item) {
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    item.getTint(rgb[0], rgb[1], rgb[2]);
    volatile uint64_t sink = item.getDescription().size() + item.getDisplayName().size() +
                             static_cast<uint64_t>(item.getPrice()) + item.getRepairCost() +
                             static_cast<uint64_t>(item.getWeight() > 0) +
                             static_cast<uint64_t>(item.getSellPrice()) + item.getMaxEndurance();
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // Lookups of ids outside the tables print a line each; keep the run quiet.
    static std::streambuf* const quiet = std::cerr.rdbuf(nullptr);
    (void)quiet;
    const uint32_t type = kTypes[data[0] % std::size(kTypes)];
    BinaryData record(type, size - 1, data + 1);
    bool ok = false;
    const std::unique_ptr<Item> item = readItem(record, ok);
    if (item == nullptr) {
        std::abort();
    }
    showEverything(*item);
    if (!ok) {
        return 0;
    }
    BinaryData written = writeAs(*item, type);
    bool okAgain = false;
    const std::unique_ptr<Item> again = readItem(written, okAgain);
    if (!okAgain || !again->equals(item.get()) || !(writeAs(*again, type) == written)) {
        std::abort();
    }
    return 0;
}
