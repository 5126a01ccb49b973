#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/binary_data.h"
#include "net/msg/field_msg.h"
#include "world/player.h"
#include "world/quest.h"

// The party and quest messages. Each carries Msg::id first. A party member's
// health, mana and stamina travel as levels 0 to 255.

// A vital as a party level: current x 255 / maximum in double precision,
// truncated, held within 0 to 255; 0 when the maximum is not above 0.
[[nodiscard]] uint8_t partyVitalLevel(double current, double maximum);

// Party invitations and membership changes.
class AesPartyMsg : public FieldMsg<AesPartyMsg, TYPE_AES_PARTY> {
public:
    AesPartyMsg() = default;
    AesPartyMsg(bool inviting, bool accepting, bool withdrawing, bool kicking, std::string player)
        : invite(inviting),
          accept(accepting),
          withdraw(withdrawing),
          kick(kicking),
          playerName(std::move(player)) {}
    static FieldList fields();

    bool invite = false;
    bool accept = false;
    bool withdraw = false;
    bool kick = false;
    std::string playerName;
};

// A party member with its vital levels 0 to 255.
struct PartyMember {
    std::string memberName;
    uint8_t hpLevel = 0;
    uint8_t mpLevel = 0;
    uint8_t spLevel = 0;
};

// The player's name and vital levels: each the current value times 255 over
// the maximum, truncated (0 for a maximum of 0).
[[nodiscard]] PartyMember partyMemberOf(const Player& player);

// The party's members and their vital levels, and a line to show. Members
// are held whole, so names and levels never come apart: a member cut short
// on reading is not kept, and the count travels as the number of members
// held in 8 bits, exactly that many following.
class AesPartyListMsg : public FieldMsg<AesPartyListMsg, TYPE_AES_PARTY_LIST> {
public:
    AesPartyListMsg() = default;
    // Each player in order, by its name and its three vital levels.
    AesPartyListMsg(uint32_t party, std::string line, const std::vector<const Player*>& players);
    static FieldList fields();

    // 0 when the player is in no party.
    uint32_t partyId = 0;
    // Shown as a system message; may be empty.
    std::string text;
    std::vector<PartyMember> members;
};

// New vital levels of one member, the entry of that name in the party list
// the client keeps.
class AesPartyVitalMsg : public FieldMsg<AesPartyVitalMsg, TYPE_AES_PARTY_VITAL>,
                         public PartyMember {
public:
    AesPartyVitalMsg() = default;
    explicit AesPartyVitalMsg(const Player& player) : PartyMember(partyMemberOf(player)) {}
    static FieldList fields();
};

// The quest definitions available to the player: quest records held whole,
// in the server's order. The count is not capped; the reading stops at the
// first record that cannot be read.
class AesQuestListMsg : public FieldMsg<AesQuestListMsg, TYPE_AES_QUEST_LIST> {
public:
    static FieldList fields();
    // Appends the quest's record.
    void addQuest(const Quest& quest) { quests.push_back(quest.toBinary()); }

    std::vector<BinaryData> quests;
};

// Accepts, completes or abandons a quest, and the server's confirmation.
// The reward choice is 1 to 4 with takeRewards, else 255.
class AesQuestRequestMsg : public FieldMsg<AesQuestRequestMsg, TYPE_AES_QUEST_REQUEST> {
public:
    AesQuestRequestMsg() = default;
    AesQuestRequestMsg(uint32_t quest, bool accepting, bool taking, bool abandoning, uint8_t choice)
        : questId(quest),
          accept(accepting),
          takeRewards(taking),
          abandon(abandoning),
          rewardChoice(choice) {}
    static FieldList fields();

    uint32_t questId = 0;
    bool accept = false;
    bool takeRewards = false;
    bool abandon = false;
    uint8_t rewardChoice = 0;
};

// The player's whole quest state. Quest q is bit q mod 8 of byte q div 8
// of the two sets. On the wire the two sets travel byte by byte in turn,
// then the slot ids and progress entry by entry in turn: 225 payload bytes.
class AesQuestsUpdateMsg : public FieldMsg<AesQuestsUpdateMsg, TYPE_AES_QUESTS_UPDATE> {
public:
    static constexpr uint16_t kEmptySlot = 0xFFFF;

    AesQuestsUpdateMsg() = default;
    // The player's whole quest state.
    explicit AesQuestsUpdateMsg(const Player& player);
    static FieldList fields();
    // The state as Player::updateQuests takes it over.
    [[nodiscard]] QuestStateBlock questState() const;

    std::array<uint8_t, 100> completedQuests{};
    // Quests whose requirements are met and that wait to be completed.
    std::array<uint8_t, 100> pendingQuests{};
    // The five active-quest slots: quest id (kEmptySlot when empty) and its
    // progress counter.
    std::array<uint16_t, 5> activeQuestIds{};
    std::array<uint16_t, 5> activeQuestProgress{};
    // Daily quests done, as the server counts them.
    uint8_t dailyQuestCount = 0;
};
