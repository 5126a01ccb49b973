/*
 * Converts a quest between its fields and the type-206 record, and compares two quests. options()
 * hands out pointers to the four reward-item slots, so the writer, reader, comparison and
 * dropItems all walk them in one fixed order. toBinary packs the booleans into two flag bytes, and
 * bits 4-7 of the first byte mark which slots hold an item. fromBinary reads those same bits to
 * decide which nested item records belong to which slot. Once the record type matches, fromBinary
 * clears the held items before reading, so items from an earlier quest do not survive a reload.
 */
#include "world/quest.h"

#include "world/field_reader.h"
#include "world/item_record.h"

// The type-206 record: id (4), title and description (strings), flags A (1),
// flags B (1), requirementType (4), requirementAmt, lvlMin, lvlMax (2 each),
// fixedExpReward (4), lvlMultExpReward (the float's 4 bytes), maxExpReward
// (4), contributionReward (1), goldReward (8), then the full record of each
// reward item present, nested whole.

namespace {

// Flags A: the requirement flags in bits 0-2 (bit 3 stays 0) and which of
// the four reward options follow in bits 4-7. Flags B: the towns in bits 0-2.
constexpr uint8_t kDailyBit = 0x01;
constexpr uint8_t kKillBit = 0x02;
constexpr uint8_t kItemBit = 0x04;
// Option i (from 0) uses this bit shifted left by i: option 1 is 0x10 and option 4 is 0x80.
constexpr uint8_t kFirstOptionBit = 0x10;
// Flags B reuses the bit values of flags A, but in its own byte.
constexpr uint8_t kNeutralBit = 0x01;
constexpr uint8_t kTown1Bit = 0x02;
constexpr uint8_t kTown2Bit = 0x04;

// Gives the bit when on and 0 otherwise, so the flags combine with plain ORs.
uint8_t bitIf(bool on, uint8_t bit) { return on ? bit : 0; }

}  // namespace

Quest::Quest() = default;

Quest::Quest(BinaryData& record, bool& ok) { ok = fromBinary(record); }

Quest::Quest(const std::string& fileName, bool& ok) { ok = loadFile(fileName); }

Quest::~Quest() = default;

// Pointers to the members rather than their values, so assigning through *held[i] replaces the
// item the quest owns.
std::array<std::unique_ptr<Item>*, 4> Quest::options() {
    return {&itemOption1, &itemOption2, &itemOption3, &itemOption4};
}

std::array<const std::unique_ptr<Item>*, 4> Quest::options() const {
    return {&itemOption1, &itemOption2, &itemOption3, &itemOption4};
}

// Each unique_ptr owns its item, so resetting it destroys that item and leaves the slot null.
void Quest::dropItems() {
    for (std::unique_ptr<Item>* option : options()) {
        option->reset();
    }
}

BinaryData Quest::toBinary() const {
    // For example, daily plus kill requirement gives 0x03.
    uint8_t flagsA = bitIf(isDaily, kDailyBit) | bitIf(isKillRequirement, kKillBit) |
                     bitIf(isItemRequirement, kItemBit);
    const auto held = options();
    for (size_t i = 0; i < held.size(); ++i) {
        // With items in options 1 and 3, this adds 0x10 | 0x40, giving 0x53 with the example
        // above.
        flagsA |= bitIf(*held[i] != nullptr, static_cast<uint8_t>(kFirstOptionBit << i));
    }
    const uint8_t flagsB =
        bitIf(TownNeutral, kNeutralBit) | bitIf(Town1, kTown1Bit) | bitIf(Town2, kTown2Bit);

    // The field order here must match fromBinary read for read, or every later field shifts.
    BinaryData record(kQuestRecord);
    record.append(id);
    record.appendString(title);
    record.appendString(description);
    record.append(flagsA);
    record.append(flagsB);
    record.append(requirementType);
    record.append(requirementAmt);
    record.append(lvlMin);
    record.append(lvlMax);
    record.append(fixedExpReward);
    record.append(lvlMultExpReward);
    record.append(maxExpReward);
    record.append(contributionReward);
    record.append(goldReward);
    // Only present items are written, so a reader learns the slots from flags A: with options 1
    // and 3 set, the second nested record belongs to option 3.
    for (const std::unique_ptr<Item>* option : held) {
        if (*option != nullptr) {
            record.appendData((*option)->getFullBinary());
        }
    }
    return record;
}

bool Quest::fromBinary(BinaryData& record) {
    record.rewind();
    // The type is checked before anything changes, so a wrong record leaves the quest as it was.
    if (static_cast<uint32_t>(record.getType()) != kQuestRecord) {
        return false;
    }
    dropItems();

    FieldReader in(record);
    in.read(id);
    in.readString(title, kMaxQuestTitle);
    in.readString(description, kMaxQuestDescription);
    uint8_t flagsA = 0;
    // The flags apply only when the byte was read. Otherwise the booleans keep their old values,
    // and flagsA stays 0 so no item records are read below.
    if (in.read(flagsA)) {
        isDaily = (flagsA & kDailyBit) != 0;
        isKillRequirement = (flagsA & kKillBit) != 0;
        isItemRequirement = (flagsA & kItemBit) != 0;
    }
    uint8_t flagsB = 0;
    if (in.read(flagsB)) {
        TownNeutral = (flagsB & kNeutralBit) != 0;
        Town1 = (flagsB & kTown1Bit) != 0;
        Town2 = (flagsB & kTown2Bit) != 0;
    }
    // These reads ignore their own results; the final in.ok() decides success for the whole
    // record.
    in.read(requirementType);
    in.read(requirementAmt);
    in.read(lvlMin);
    in.read(lvlMax);
    in.read(fixedExpReward);
    in.read(lvlMultExpReward);
    in.read(maxExpReward);
    in.read(contributionReward);
    in.read(goldReward);

    // An item whose own record fails to load is kept and fails the result,
    // but the records after it are whole and are read on.
    bool itemsLoaded = true;
    const auto held = options();
    for (size_t i = 0; i < held.size(); ++i) {
        BinaryData nested;
        // A slot whose bit is clear, or whose nested record cannot be read, stays null from
        // dropItems.
        if ((flagsA & (kFirstOptionBit << i)) == 0 || !in.readNested(nested)) {
            continue;
        }
        bool loaded = false;
        *held[i] = readItem(nested, loaded);
        itemsLoaded = itemsLoaded && loaded;
    }
    return in.ok() && itemsLoaded;
}

bool Quest::equals(const Quest& other) const {
    const bool fieldsEqual =
        id == other.id && title == other.title && description == other.description &&
        isDaily == other.isDaily && isKillRequirement == other.isKillRequirement &&
        isItemRequirement == other.isItemRequirement && TownNeutral == other.TownNeutral &&
        Town1 == other.Town1 && Town2 == other.Town2 && requirementType == other.requirementType &&
        requirementAmt == other.requirementAmt && lvlMin == other.lvlMin &&
        lvlMax == other.lvlMax && fixedExpReward == other.fixedExpReward &&
        lvlMultExpReward == other.lvlMultExpReward && maxExpReward == other.maxExpReward &&
        contributionReward == other.contributionReward && goldReward == other.goldReward;
    if (!fieldsEqual) {
        return false;
    }
    const auto mine = options();
    const auto theirs = other.options();
    for (size_t i = 0; i < mine.size(); ++i) {
        const Item* a = mine[i]->get();
        const Item* b = theirs[i]->get();
        // A mismatch when exactly one side holds an item; otherwise the first side's Item::equals
        // decides.
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->equals(b))) {
            return false;
        }
    }
    return true;
}
