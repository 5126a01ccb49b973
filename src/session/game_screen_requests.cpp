// The requests the in-game interface makes of the game server: the gates
// that space them, the chat line and the social commands, and the own
// character's skills, stats, equipment, drops, trades, upgrades, special
// skill and revival, with the fishing bar's two queries. The server answers
// later through the message pump; nothing here waits for it.
#include <array>
#include <cstddef>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "net/msg/activity_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/msg_fields.h"
#include "session/game_screen.h"
#include "world/item.h"

namespace {

// One gate with a last-pass time: which clock it reads and how long it
// holds after a pass. Rows in RequestGate order.
struct GateRow {
    bool worldClock;
    double interval;
};
constexpr std::array<GateRow, 5> kGateRows{{
    {true, 0.2},   // cancel trade
    {true, 0.2},   // accept trade
    {true, 0.2},   // unequip
    {false, 0.1},  // the four party requests
    {false, 0.1},  // the three quest requests
}};
static_assert(kGateRows.size() == static_cast<size_t>(GameScreen::RequestGate::Quest) + 1 &&
              kGateRows.size() == std::tuple_size_v<decltype(GameScreen::gateTimes)>);

// Retries of the reliable sends, by what the request is worth resending.
constexpr uint64_t kChatRetries = 2;
constexpr uint64_t kSummonRetries = 1;
constexpr uint64_t kCharacterRetries = 2;
constexpr uint64_t kReviveRetries = 5;

// A cast's progress bar fills over this many seconds, though the wait
// itself lasts longer.
constexpr double kFishingBarSeconds = 10.0;

enum class Channel { Local, Global, Town, Guild, Party };

// A chat line's first character and the channel it picks; the global and
// town prefixes need the shouts setting on in the ordinary chat line.
struct ChannelPrefix {
    char prefix;
    Channel channel;
    bool needsShouts;
};
constexpr std::array<ChannelPrefix, 6> kChannelPrefixes{{
    {'!', Channel::Global, true},
    {'~', Channel::Town, true},
    {'@', Channel::Guild, false},
    {'^', Channel::Guild, false},
    {'$', Channel::Party, false},
    {'#', Channel::Local, false},
}};

// The prefix row of a non-empty line's first character, or null.
const ChannelPrefix* channelPrefixOf(const std::string& line) {
    for (const ChannelPrefix& row : kChannelPrefixes) {
        if (line.front() == row.prefix) {
            return &row;
        }
    }
    return nullptr;
}

AesChatRequestMsg chatRequest(std::string text, std::string target, Channel channel) {
    return AesChatRequestMsg(std::move(text), std::move(target), channel == Channel::Global,
                             channel == Channel::Town, channel == Channel::Guild,
                             channel == Channel::Party);
}

// A copy of the bag item holding the amount, or null when the slot is empty,
// the amount is 0 or the stack holds fewer.
std::unique_ptr<Item> portionOf(const Item* item, uint64_t amount) {
    if (item == nullptr || amount == 0 || item->getCount() < amount) {
        return nullptr;
    }
    std::unique_ptr<Item> portion = item->clone();
    portion->setCount(amount);
    return portion;
}

}  // namespace

bool GameScreen::passGate(RequestGate gate) {
    const auto index = static_cast<size_t>(gate);
    const GateRow& row = kGateRows[index];
    const double now = row.worldClock ? worldClock.getSeconds() : actionClock.getSeconds();
    if (now - gateTimes[index] <= row.interval) {
        return false;
    }
    gateTimes[index] = now;
    return true;
}

// --- Chat and social ---

void GameScreen::sendChat(const std::string& line) {
    if (line.empty()) {
        return;
    }
    const ChannelPrefix* row = channelPrefixOf(line);
    // Without shouts a "!" or "~" line is an ordinary local line, prefix kept.
    if (row != nullptr && row->needsShouts && !ui->shoutsEnabled()) {
        row = nullptr;
    }
    AesChatRequestMsg request = row != nullptr ? chatRequest(line.substr(1), "", row->channel)
                                               : chatRequest(line, "", Channel::Local);
    sendMsg(request, kChatRetries, true);
}

void GameScreen::sendWhisper(const std::string& line, const std::string& target) {
    if (line.empty()) {
        return;
    }
    // A channel prefix sends to that channel instead, shouts or not.
    const ChannelPrefix* row = channelPrefixOf(line);
    AesChatRequestMsg request = row != nullptr ? chatRequest(line.substr(1), "", row->channel)
                                               : chatRequest(line, target, Channel::Local);
    sendMsg(request, kChatRetries, true);
}

void GameScreen::voteRep(const std::string& playerName, bool up) {
    // The answer's text names the vote, also one never sent.
    repVoteName = playerName;
    repVoteUp = up;
    AesRepVoteMsg vote(playerName, up ? 1 : 0);
    sendMsg(vote, kChatRetries, true);
}

void GameScreen::checkRep() {
    AesCheckRepMsg ask;
    sendMsg(ask, kChatRetries, true);
}

void GameScreen::checkForPlayer(const std::string& playerName) {
    AesCheckForPlayerMsg ask(playerName);
    sendMsg(ask, kChatRetries, true);
}

void GameScreen::setPf(const std::string& text) {
    AesSetPfMsg pf(text);
    sendMsg(pf, kChatRetries, true);
}

void GameScreen::getPf(const std::string& playerName) {
    AesGetPfMsg ask(playerName);
    sendMsg(ask, kChatRetries, true);
}

void GameScreen::summonFree() {
    AesSummonCmdMsg command(true, false, false, false, false, "");
    sendMsg(command, kSummonRetries, true);
}

void GameScreen::summonFollow() {
    AesSummonCmdMsg command(false, true, false, false, false, "");
    sendMsg(command, kSummonRetries, true);
}

void GameScreen::summonHold() {
    AesSummonCmdMsg command(false, false, true, false, false, "");
    sendMsg(command, kSummonRetries, true);
}

void GameScreen::summonTarget(const std::string& targetName) {
    AesSummonCmdMsg command(false, false, false, true, false, targetName);
    sendMsg(command, kSummonRetries, true);
}

void GameScreen::summonKill() {
    AesSummonCmdMsg command(false, false, false, false, true, "");
    sendMsg(command, kSummonRetries, true);
}

// --- The own character, its items and trades ---

void GameScreen::requestSkillDown(uint8_t skill) {
    AesSkillDownRequestMsg request(skill);
    sendMsg(request, kCharacterRetries, true);
}

void GameScreen::requestRestat(uint8_t strength, uint8_t vitality, uint8_t dexterity,
                               uint8_t intelligence, uint8_t magic, uint8_t charisma) {
    AesRestatRequestMsg request(strength, vitality, dexterity, intelligence, magic, charisma);
    sendMsg(request, kCharacterRetries, true);
}

bool GameScreen::equipItem(uint8_t bagSlot) {
    const Item* item = player.getBagItem(bagSlot);
    if (item == nullptr) {
        ui->addSystemMessage("Unable to equip unknown item");
        return false;
    }
    if (!player.canEquipChecked(bagSlot)) {
        ui->addSystemMessage("Unable to equip " + item->getName());
        return false;
    }
    AesRequestEquipMsg request(bagSlot);
    sendMsg(request, kCharacterRetries, true);
    return true;
}

void GameScreen::unequipItem(uint32_t equipSlot) {
    if (!passGate(RequestGate::Unequip) || equipSlot < 1 || equipSlot > 8) {
        return;
    }
    AesUnequipMsg request(equipSlot);
    sendMsg(request, kCharacterRetries, true);
}

void GameScreen::dropItem(uint8_t bagSlot, uint64_t amount) {
    const std::unique_ptr<Item> portion = portionOf(player.getBagItem(bagSlot), amount);
    if (!portion) {
        return;
    }
    AesDropRequestMsg request(bagSlot, *portion);
    sendMsg(request, kCharacterRetries, true);
}

void GameScreen::requestTrade(const std::string& partnerName, uint8_t bagSlot, uint64_t amount) {
    const Item* item = player.getBagItem(bagSlot);
    if (partnerName.empty() || item == nullptr) {
        std::ostringstream line;
        line << "error requesting trade ";
        printEscaped(line, partnerName);
        line << " " << unsigned{bagSlot};
        std::cerr << line.str() << std::endl;
        return;
    }
    const std::unique_ptr<Item> portion = portionOf(item, amount);
    if (!portion) {
        return;
    }
    AesTradeRequestMsg request(partnerName, bagSlot, *portion);
    sendOnce(request);
}

void GameScreen::addTradeItem(uint8_t bagSlot, uint64_t amount) {
    const Item* item = player.getBagItem(bagSlot);
    if (item == nullptr) {
        std::cerr << "error requesting trade add " << unsigned{bagSlot} << std::endl;
        return;
    }
    const std::unique_ptr<Item> portion = portionOf(item, amount);
    if (!portion) {
        return;
    }
    AesTradeRequestMsg offer(bagSlot, *portion);
    sendOnce(offer);
}

void GameScreen::acceptTrade() {
    if (!passGate(RequestGate::AcceptTrade)) {
        return;
    }
    AesTradeRequestMsg answer(true, false);
    sendOnce(answer);
}

void GameScreen::cancelTrade() {
    if (!passGate(RequestGate::CancelTrade)) {
        return;
    }
    AesTradeRequestMsg answer(false, true);
    sendOnce(answer);
}

void GameScreen::requestUpgrade(uint8_t bagSlot) {
    AesReqUpgradeMsg request(bagSlot);
    sendMsg(request, kCharacterRetries, true);
}

void GameScreen::useSpecial() {
    const int32_t cooldown = player.specialSkillCooldown();
    if (cooldown != 0) {
        ui->addSystemMessage("Unable to use special skill for " + std::to_string(cooldown / 60) +
                             " minutes");
        return;
    }
    if (!player.canUseSpecialSkill()) {
        ui->addSystemMessage("No special skill to use");
        return;
    }
    AesSpecialUseMsg request;
    sendMsg(request, kCharacterRetries, true);
}

void GameScreen::revive(bool accept) {
    AesReviveMsg answer(accept);
    sendMsg(answer, kReviveRetries, true);
}

bool GameScreen::isFishingAborted() const {
    return fishingInterrupted && actionClock.getSeconds() < nextCraftTime;
}

double GameScreen::fishingProgress() const {
    const double elapsed = actionClock.getSeconds() - fishingStartTime;
    return elapsed >= kFishingBarSeconds ? 1.0 : elapsed / kFishingBarSeconds;
}
