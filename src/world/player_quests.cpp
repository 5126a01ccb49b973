/*
 * Keeps a player's quest state: two bit sets of completed and pending-complete ids (eight ids per
 * byte, 800 ids), active slots each paired with a progress counter, and a daily count stamped with
 * the UTC month and day it was reached. canActivateQuest and questActivationText apply the same
 * activation checks, and isQuestReadyToComplete and questCompletionText the same completion
 * checks. activateQuest, countKill, completeQuest and removeActiveQuest change the state;
 * updateQuests overwrites all of it from a QuestStateBlock. The daily count counts only while its
 * stamp equals today's date, which comes from a clock that setQuestDateClock can replace.
 */
#include "world/player.h"

#include <algorithm>
#include <atomic>
#include <iostream>

#include "core/utilities.h"
#include "world/quest.h"

namespace {

// Null: the system clock.
std::atomic<WallClock> questDateClock{nullptr};

// Ids below 800 fit the 100-byte bit sets, eight ids per byte.
constexpr uint32_t kQuestIds = 800;
// The daily count stops here rather than wrapping back to 0.
constexpr uint8_t kMaxDailyCount = 255;

bool validQuest(uint32_t id) { return id < kQuestIds; }

void reportBadQuest(uint32_t id, const char* what) {
    std::cerr << "error quest " << id << " too large to " << what << '\n';
}

// Byte id/8, bit id%8: id 13 is bit 5 of byte 1. The index is not checked here, so callers check
// validQuest first.
bool testBit(const std::array<uint8_t, 100>& set, uint32_t id) {
    return (set[id >> 3] & (1U << (id & 7))) != 0;
}

// Clearing uses the inverted mask, so the other seven ids in the byte keep their bits.
void setBit(std::array<uint8_t, 100>& set, uint32_t id, bool on) {
    const auto mask = static_cast<uint8_t>(1U << (id & 7));
    set[id >> 3] = on ? static_cast<uint8_t>(set[id >> 3] | mask)
                      : static_cast<uint8_t>(set[id >> 3] & ~mask);
}

// The UTC date as the daily stamp stores it: utcMonth and utcDay.
struct StampDate {
    uint8_t month;
    uint8_t day;
};

// Both parts come from questDateNow, so a clock set through setQuestDateClock moves the daily
// stamp as well.
StampDate today() {
    const std::time_t now = questDateNow();
    return {static_cast<uint8_t>(utcMonth(now)), static_cast<uint8_t>(utcDay(now))};
}

// A free slot never matches, even when asked about the free marker's own value.
bool isSlotOf(uint16_t slot, uint32_t id) {
    return slot != kFreeQuestSlot && slot == id;
}

}  // namespace

// The store is atomic, so a concurrent questDateNow sees either the old clock or the new one. Null
// goes back to std::time.
void setQuestDateClock(WallClock now) {
    questDateClock.store(now);
}

std::time_t questDateNow() {
    const WallClock clock = questDateClock.load();
    return clock != nullptr ? clock() : std::time(nullptr);
}

// Scans every active slot. Unlike the bit-set queries, this does not reject ids of 800 or more.
bool Player::isQuestActive(uint32_t id) const {
    return std::any_of(activeQuests.begin(), activeQuests.end(),
                       [id](uint16_t slot) { return isSlotOf(slot, id); });
}

// An out-of-range id prints an error and reads as not completed, rather than indexing past the
// set.
bool Player::isQuestCompleted(uint32_t id) const {
    if (!validQuest(id)) {
        reportBadQuest(id, "check for completed");
        return false;
    }
    return testBit(questsCompleted, id);
}

bool Player::isQuestPendingComplete(uint32_t id) const {
    if (!validQuest(id)) {
        reportBadQuest(id, "check for pending");
        return false;
    }
    return testBit(questsPendingComplete, id);
}

void Player::setQuestPendingComplete(uint32_t id, bool on) {
    if (!validQuest(id)) {
        reportBadQuest(id, "set pending complete");
        return;
    }
    setBit(questsPendingComplete, id, on);
}

// Gives the progress of the first slot holding the id. An inactive quest reads as 0, the same as
// one just activated.
int32_t Player::getQuestProgress(uint32_t id) const {
    for (size_t i = 0; i < activeQuests.size(); ++i) {
        if (isSlotOf(activeQuests[i], id)) {
            return questProgress[i];
        }
    }
    return 0;
}

// A count stamped on another date reads as 0, so the daily limit resets when the UTC date changes,
// with no write needed. Example: a count of 3 stamped today is 3 until the date moves, then 0.
uint8_t Player::dailyQuestsDoneToday() const {
    const StampDate date = today();
    return dailyQuestMonth == date.month && dailyQuestDay == date.day ? dailyQuestCount : 0;
}

namespace {

// Town 0 is neutral and towns 1 and 2 use their own flags. Any other town value allows no quest.
bool townAllows(const Quest& quest, Town town) {
    switch (town) {
        case 0: return quest.TownNeutral;
        case 1: return quest.Town1;
        case 2: return quest.Town2;
        default: return false;
    }
}

bool hasFreeSlot(const std::array<uint16_t, 5>& slots) {
    return std::find(slots.begin(), slots.end(), kFreeQuestSlot) != slots.end();
}

}  // namespace

// Checks run in this order: town, then the daily limit or an earlier completion, then the
// inclusive level range, then the slot limits. Daily quests may repeat, so only non-daily quests
// are barred by completion. Example: with maxDaily 3 and 3 dailies done today, every daily quest
// is refused until the date changes.
bool Player::canActivateQuest(const Quest& quest, uint64_t maxDaily) const {
    if (!townAllows(quest, town)) {
        return false;
    }
    if (quest.isDaily) {
        if (dailyQuestsDoneToday() >= maxDaily) {
            return false;
        }
    } else if (isQuestCompleted(quest.id)) {
        return false;
    }
    if (level < quest.lvlMin || level > quest.lvlMax) {
        return false;
    }
    // A slot cannot hold an id of 16 bits or more.
    return quest.id < kFreeQuestSlot && !isQuestActive(quest.id) && hasFreeSlot(activeQuests);
}

// Takes the first free slot and resets its progress. It does nothing for an id that no slot can
// hold or when all slots are full; canActivateQuest tests both beforehand. For a daily quest the
// pending bit is cleared, so a bit left set from an earlier run does not count for this one.
void Player::activateQuest(const Quest& quest) {
    if (quest.id >= kFreeQuestSlot) {
        return;
    }
    const auto free = std::find(activeQuests.begin(), activeQuests.end(), kFreeQuestSlot);
    if (free == activeQuests.end()) {
        return;
    }
    *free = static_cast<uint16_t>(quest.id);
    questProgress[static_cast<size_t>(free - activeQuests.begin())] = 0;
    if (quest.isDaily) {
        setQuestPendingComplete(quest.id, false);
    }
}

// Frees every slot that holds the id, not only the first, so an id repeated in a copied state
// block is cleared everywhere.
void Player::removeActiveQuest(const Quest& quest) {
    for (size_t i = 0; i < activeQuests.size(); ++i) {
        if (isSlotOf(activeQuests[i], quest.id)) {
            activeQuests[i] = kFreeQuestSlot;
            questProgress[i] = 0;
        }
    }
}

// A daily quest is ready on progress alone, as long as the daily limit still allows one more. A
// non-daily quest is ready on progress or on its pending bit, unless it is already completed. The
// first slot holding the quest that passes its test decides the result.
bool Player::isQuestReadyToComplete(const Quest& quest, uint64_t maxDaily) const {
    const bool pending = isQuestPendingComplete(quest.id);
    for (size_t i = 0; i < activeQuests.size(); ++i) {
        if (!isSlotOf(activeQuests[i], quest.id)) {
            continue;
        }
        const bool enoughProgress = questProgress[i] >= quest.requirementAmt;
        if (quest.isDaily && enoughProgress) {
            return dailyQuestsDoneToday() < maxDaily;
        }
        if (!quest.isDaily && (pending || enoughProgress)) {
            return !isQuestCompleted(quest.id);
        }
    }
    return false;
}

// Sets the completed bit and clears the pending bit, even for a daily quest. A daily quest then
// counts by its stamp: the same UTC date adds one (capped at 255), and any other date starts again
// at 1. Example: a count of 2 stamped today becomes 3; a count of 5 stamped yesterday becomes 1.
// The slot is freed last.
void Player::completeQuest(const Quest& quest) {
    if (!validQuest(quest.id)) {
        reportBadQuest(quest.id, "mark completed");
        return;
    }
    setBit(questsCompleted, quest.id, true);
    setBit(questsPendingComplete, quest.id, false);
    if (quest.isDaily) {
        const StampDate date = today();
        const bool stampedToday = dailyQuestMonth == date.month && dailyQuestDay == date.day;
        dailyQuestCount = stampedToday ? static_cast<uint8_t>(std::min<uint32_t>(
                                             dailyQuestCount + 1U, kMaxDailyCount))
                                       : 1;
        dailyQuestMonth = date.month;
        dailyQuestDay = date.day;
    }
    removeActiveQuest(quest);
}

namespace {

bool isKillQuestFor(const Quest& quest, uint32_t npcType) {
    return quest.isKillRequirement && static_cast<uint32_t>(quest.requirementType) == npcType;
}

}  // namespace

// Counts the kill toward at most one active quest: the first slot whose quest, looked up by slot
// id, is a kill quest for this npc type with progress still below its amount. Reaching the amount
// exactly sets the pending bit. Example: amount 3, progress 2: the kill makes 3 and marks the
// quest pending, and a second quest for the same type gets nothing from this kill.
bool Player::countKill(const std::map<uint32_t, const Quest*>& quests, uint32_t npcType) {
    bool counted = false;
    for (size_t i = 0; i < activeQuests.size() && !counted; ++i) {
        if (activeQuests[i] == kFreeQuestSlot) {
            continue;
        }
        const auto found = quests.find(activeQuests[i]);
        if (found == quests.end() || found->second == nullptr) {
            continue;
        }
        const Quest& quest = *found->second;
        if (!isKillQuestFor(quest, npcType) || questProgress[i] >= quest.requirementAmt) {
            continue;
        }
        ++questProgress[i];
        if (questProgress[i] == quest.requirementAmt) {
            setQuestPendingComplete(quest.id, true);
        }
        counted = true;
    }
    // A one-kill quest is done by any kill of its type, active or not.
    for (const auto& [id, quest] : quests) {
        // Runs whether or not a slot counted the kill. It sets pending without activation or
        // progress, and daily quests are left out.
        if (quest != nullptr && !quest->isDaily && isKillQuestFor(*quest, npcType) &&
            quest->requirementAmt == 1) {
            setQuestPendingComplete(quest->id, true);
        }
    }
    return counted;
}

// Records which slot positions were pending before the copy, then replaces every quest field with
// the block. Returns true when a position is pending now but was not before. The comparison is by
// slot position, not by id.
bool Player::updateQuests(const QuestStateBlock& block) {
    std::array<bool, 5> pendingBefore{};
    for (size_t i = 0; i < activeQuests.size(); ++i) {
        pendingBefore[i] =
            activeQuests[i] != kFreeQuestSlot && isQuestPendingComplete(activeQuests[i]);
    }
    questsCompleted = block.completed;
    questsPendingComplete = block.pending;
    activeQuests = block.activeIds;
    questProgress = block.progress;
    dailyQuestCount = block.dailyCount;
    // A non-zero count is taken as today's. A zero count keeps the old stamp, and it reads as 0
    // whatever the stamp is.
    if (dailyQuestCount != 0) {
        const StampDate date = today();
        dailyQuestMonth = date.month;
        dailyQuestDay = date.day;
    }
    bool becameReady = false;
    for (size_t i = 0; i < activeQuests.size(); ++i) {
        if (activeQuests[i] != kFreeQuestSlot && isQuestPendingComplete(activeQuests[i]) &&
            !pendingBefore[i]) {
            becameReady = true;
        }
    }
    return becameReady;
}

// Repeats canActivateQuest's checks in the same order and names the first one that fails. An
// out-of-range town gets its own message first. If a slot is still free, the only check left is
// whether the quest is already active; otherwise the slots are full.
std::string Player::questActivationText(const Quest& quest, uint64_t maxDaily) const {
    const std::string prefix = "Unable to activate quest: ";
    if (town > 2) {
        return prefix + "unknown town";
    }
    if (!townAllows(quest, town)) {
        return prefix + (town == 0 ? "not available without citizenship"
                                   : "not available in your town");
    }
    if (quest.isDaily && dailyQuestsDoneToday() >= maxDaily) {
        return prefix + "max daily quests (" + std::to_string(maxDaily) + ") already completed";
    }
    if (!quest.isDaily && isQuestCompleted(quest.id)) {
        return prefix + "quest has already been completed";
    }
    if (level < quest.lvlMin) {
        return prefix + "current lvl below minimum (" + std::to_string(quest.lvlMin) + ")";
    }
    if (level > quest.lvlMax) {
        return prefix + "current lvl above maximum (" + std::to_string(quest.lvlMax) + ")";
    }
    if (hasFreeSlot(activeQuests)) {
        return prefix + (isQuestActive(quest.id) ? "quest is already active" : "unknown failure");
    }
    return prefix + "max active quests (" + std::to_string(activeQuests.size()) +
           ") already full";
}

// Names why isQuestReadyToComplete would refuse. When no slot holds the quest, only the prefix is
// returned.
std::string Player::questCompletionText(const Quest& quest, uint64_t maxDaily) const {
    const std::string prefix = "Unable to complete quest: ";
    const auto slot = std::find_if(activeQuests.begin(), activeQuests.end(),
                                   [&quest](uint16_t s) { return isSlotOf(s, quest.id); });
    if (slot == activeQuests.end()) {
        return prefix;
    }
    const bool enoughProgress =
        questProgress[static_cast<size_t>(slot - activeQuests.begin())] >= quest.requirementAmt;
    if (quest.isDaily) {
        if (!enoughProgress) {
            return prefix + " unknown issue 2";
        }
        if (dailyQuestsDoneToday() >= maxDaily) {
            return prefix + " max daily quests (" + std::to_string(maxDaily) +
                   ") already completed today";
        }
        return prefix + " unknown issue 1";
    }
    if (!isQuestPendingComplete(quest.id) && !enoughProgress) {
        return prefix + " requirements not met";
    }
    return prefix + (isQuestCompleted(quest.id) ? "quest has previously been completed"
                                                : " unknown issue 3");
}
