#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/binary_data.h"
#include "world/item.h"
#include "world/item_record.h"
#include "world/quest.h"

// Checks the quest fuzz targets share: a quest that was accepted writes a
// record that reads back to an equal quest with the same bytes. Equality is
// only owed when every reward's own full record reads back equal (levels a
// setter stores are not always what a record normalises them to) and the
// experience share is not NaN (never equal to itself).

inline bool rewardsRoundTrip(const Quest& quest) {
    for (const Item* reward : {quest.itemOption1.get(), quest.itemOption2.get(),
                               quest.itemOption3.get(), quest.itemOption4.get()}) {
        if (reward == nullptr) {
            continue;
        }
        BinaryData record = reward->getFullBinary();
        bool ok = false;
        const std::unique_ptr<Item> copy = readItem(record, ok);
        if (!ok || !reward->equals(copy.get())) {
            return false;
        }
    }
    return true;
}

inline void expectRecordRoundTrip(const Quest& quest) {
    BinaryData record = quest.toBinary();
    bool ok = false;
    const Quest copy(record, ok);
    const bool textsFit =
        quest.title.size() <= kMaxQuestTitle && quest.description.size() <= kMaxQuestDescription;
    if (ok != textsFit) {
        std::abort();
    }
    if (!ok || !rewardsRoundTrip(quest)) {
        return;
    }
    if ((!std::isnan(quest.lvlMultExpReward) && !copy.equals(quest)) ||
        !(copy.toBinary() == record)) {
        std::abort();
    }
}
