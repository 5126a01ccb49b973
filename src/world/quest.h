#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/binary_data.h"
#include "world/item.h"

// Record type of a quest definition, carried nested in the quest list message.
inline constexpr uint32_t kQuestRecord = 206;

// Longest title and description a quest record may carry, in bytes.
inline constexpr uint64_t kMaxQuestTitle = 100;
inline constexpr uint64_t kMaxQuestDescription = 20000;

// One quest definition as the game server hands it over: what it asks
// (kills of an NPC type, or items), who may take it (citizenship, level
// range) and what it rewards (experience, contribution, gold and up to four
// items). Built from a type-206 record or from a quest definition file.
// Owns its reward items, so it is never copied: quests are held by pointer.
// No locking: a quest belongs to the thread that holds it.
class Quest {
public:
    // Id 0, empty texts, every flag false, every number 0, no items.
    Quest();
    // The default state, then fromBinary(record); ok receives its result.
    Quest(BinaryData& record, bool& ok);
    // The default state, then loadFile(fileName); ok receives its result.
    Quest(const std::string& fileName, bool& ok);
    virtual ~Quest();
    Quest(const Quest&) = delete;
    Quest& operator=(const Quest&) = delete;

    // The type-206 record: the fields, then the full record of each reward
    // item present, in option order.
    [[nodiscard]] BinaryData toBinary() const;
    // Reads a type-206 record from its start. Another type changes nothing
    // and gives false. Otherwise the held items go first; a short record or
    // an over-long text gives false, with the fields before the fault holding
    // what was read and the rest as they were, and the reward items read
    // before it held (an item whose own record fails to load is held too).
    [[nodiscard]] bool fromBinary(BinaryData& record);
    // Reads a quest definition file (21 lines, see quest_file.cpp). Every
    // faulty line is reported on standard error where it stands and again at
    // the end; true only when all 21 lines were accepted. The reward items
    // go first; the other fields keep their values until a line sets them.
    [[nodiscard]] bool loadFile(const std::string& fileName);

    // Every field equal, lvlMultExpReward compared as a float (NaN never
    // equal, 0 equal to -0); each option absent in both or equal by the
    // first one's Item::equals.
    [[nodiscard]] bool equals(const Quest& other) const;

    // Bit index in the player's completed and pending sets (0..799).
    uint32_t id = 0;
    std::string title;
    std::string description;
    // Completing it before does not bar taking it again; limited per day.
    bool isDaily = false;
    // Kills of NPCs of requirementType count towards it.
    bool isKillRequirement = false;
    // Items rather than kills; carried, read by no client rule.
    bool isItemRequirement = false;
    // Who may take it: no citizenship, or citizens of the first or second town.
    bool TownNeutral = false;
    bool Town1 = false;
    bool Town2 = false;
    // For a kill quest, the NPC type whose kills count.
    int32_t requirementType = 0;
    // Progress (kills) needed to complete.
    uint16_t requirementAmt = 0;
    // Player levels that may take it; a maximum above 180 is shown as none.
    uint16_t lvlMin = 0;
    uint16_t lvlMax = 0;
    // Experience: fixedExpReward plus lvlMultExpReward times the experience
    // from the player's level to the next, at most maxExpReward.
    uint32_t fixedExpReward = 0;
    float lvlMultExpReward = 0.0f;
    uint32_t maxExpReward = 0;
    uint8_t contributionReward = 0;
    uint64_t goldReward = 0;
    // Reward items, null when absent.
    std::unique_ptr<Item> itemOption1;
    std::unique_ptr<Item> itemOption2;
    std::unique_ptr<Item> itemOption3;
    std::unique_ptr<Item> itemOption4;

private:
    // The four options in order, for the readers and writers.
    [[nodiscard]] std::array<std::unique_ptr<Item>*, 4> options();
    [[nodiscard]] std::array<const std::unique_ptr<Item>*, 4> options() const;
    void dropItems();
};
