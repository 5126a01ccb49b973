// The requests behind the shop dialog's panels and the drop dialog's
// prompts (shop lists, purchases, repairs, sales, the warehouse, spells,
// citizenship and the hero gear), the guild, party and quest requests, and
// the administrator's commands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/msg/admin_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "session/game_screen.h"
#include "world/item.h"

namespace {

// How long a passing shop request holds the shop gate (and item use).
constexpr double kShopInterval = 0.5;
// Warehouse moves and spell requests hold the shop gate for this long, a fifth of the shop
// interval, so they can follow each other faster than purchases or sales.
constexpr double kWarehouseInterval = 0.1;

// Resend counts handed to sendMsg; shop lists get one more than the shop actions that change the
// bag or gold.
constexpr uint64_t kShopListRetries = 2;
constexpr uint64_t kShopRetries = 1;
constexpr uint64_t kGuildPartyQuestRetries = 1;
constexpr uint64_t kAdminRetries = 2;
// Commands on other players are worth more resends.
constexpr uint64_t kAdminOnPlayerRetries = 10;

// Sent as the warehouse index when depositing; withdrawals refuse any index at or above it, so
// only indexes 0 to 99 are withdrawn from.
constexpr uint8_t kNewWarehouseEntry = 100;
// Sent as the reward choice by accepting and abandoning a quest; only takeQuestRewards passes a
// choice of the caller's.
constexpr uint8_t kNoRewardChoice = 255;

// A shop list request of one kind (1..4) at the gate's time.
AesShopListRequestMsg shopListOfKind(int kind, double now) {
    // Exactly one flag is set for kinds 1 to 4, e.g. kind 3 gives false, false, true, false; any
    // other kind sets none.
    return AesShopListRequestMsg(kind == 1, kind == 2, kind == 3, kind == 4, now);
}

// The shop gate in front of one request: when open, sends what build makes
// of the gate's time and holds the gate for the interval from then, also
// when the send was dropped for want of a connection.
template <typename Build>
void sendThroughShopGate(GameScreen& game, double interval, uint64_t retries, Build build) {
    // The clock is read once, so the gate test, the time inside the message and the new hold all
    // use the same value.
    const double now = game.actionClock.getSeconds();
    // A closed gate returns before build runs, so nothing is built, sent or held.
    if (!game.shopGateOpen(now)) {
        return;
    }
    auto request = build(now);
    game.sendMsg(request, retries, true);
    // With now at 12.0 and the shop interval, the gate stays held until 12.5.
    game.nextConsumeTime = now + interval;
}

}  // namespace

// --- Shops, repairs, sales, the warehouse, spells and towns ---

void GameScreen::requestShopListKind1() {
    // The four list requests differ only in the kind passed to shopListOfKind.
    sendThroughShopGate(*this, kShopInterval, kShopListRetries,
                        [](double now) { return shopListOfKind(1, now); });
}

void GameScreen::requestShopListKind2() {
    sendThroughShopGate(*this, kShopInterval, kShopListRetries,
                        [](double now) { return shopListOfKind(2, now); });
}

void GameScreen::requestShopListKind3() {
    sendThroughShopGate(*this, kShopInterval, kShopListRetries,
                        [](double now) { return shopListOfKind(3, now); });
}

void GameScreen::requestShopListKind4() {
    sendThroughShopGate(*this, kShopInterval, kShopListRetries,
                        [](double now) { return shopListOfKind(4, now); });
}

// The count travels as 16 bits, the width of the message's field.
void GameScreen::purchaseItem(const Item& item, uint16_t count) {
    // The lambda captures item and count by reference; it runs inside this call, while both are
    // still alive.
    sendThroughShopGate(*this, kShopInterval, kShopRetries, [&](double now) {
        return AesPurchaseRequestMsg(item, count, now);
    });
}

void GameScreen::repairItem(uint8_t bagSlot) {
    // The gate is written out here because refused repairs must not hold it: each check below
    // returns before nextConsumeTime is set.
    const double now = actionClock.getSeconds();
    if (!shopGateOpen(now)) {
        return;
    }
    // The interface offers only slots that hold an item; an empty one asks
    // for nothing and leaves the gate.
    const Item* item = player.getBagItem(bagSlot);
    if (item == nullptr) {
        return;
    }
    // Only equippable items are treated as repairable.
    if (!item->isEquippable()) {
        ui->addSystemMessage("Item is not repairable");
        return;
    }
    // A cost equal to the bag's gold still passes.
    if (item->getRepairCost() > player.getBagGold()) {
        ui->addSystemMessage("Insufficient funds to pay for repair");
        return;
    }
    // Endurance is widened to 32 bits before the comparison; an item at full endurance is refused
    // with a message.
    if (uint32_t{item->getEndurance()} == item->getMaxEndurance()) {
        ui->addSystemMessage(item->getName() + " is already in good condition");
        return;
    }
    // The first argument is false with a real bag slot here; repairAll sends true with kNoBagSlot.
    AesRepairRequestMsg request(false, bagSlot, now);
    sendMsg(request, kShopRetries, true);
    nextConsumeTime = now + kShopInterval;
}

void GameScreen::repairAll() {
    const double now = actionClock.getSeconds();
    if (!shopGateOpen(now)) {
        return;
    }
    // A total of zero means there is nothing to pay for, so nothing is sent and the gate is not
    // held.
    const uint64_t total = player.getRepairTotal();
    if (total == 0) {
        ui->addSystemMessage("Nothing to repair");
        return;
    }
    if (total > player.getBagGold()) {
        ui->addSystemMessage("Insufficient funds to pay for repair");
        return;
    }
    // No single slot applies, so kNoBagSlot takes its place.
    AesRepairRequestMsg request(true, kNoBagSlot, now);
    sendMsg(request, kShopRetries, true);
    nextConsumeTime = now + kShopInterval;
}

void GameScreen::sellItems(const std::vector<uint8_t>& bagSlots) {
    if (bagSlots.empty()) {
        return;
    }
    // Past AesSellRequestMsg::kMaxSent the remaining slots are not sent, and no message tells the
    // player.
    const auto sent = std::min<size_t>(bagSlots.size(), AesSellRequestMsg::kMaxSent);
    const std::vector<uint8_t> slots(bagSlots.begin(),
                                     bagSlots.begin() + static_cast<std::ptrdiff_t>(sent));
    // An empty list returned earlier, before the gate, so it never holds the gate.
    sendThroughShopGate(*this, kShopInterval, kShopRetries,
                        [&](double now) { return AesSellRequestMsg(slots, now); });
}

void GameScreen::sellItem(uint8_t bagSlot) {
    // Only this single-slot path checks that the slot holds an item; sellItems passes its slots on
    // unchecked.
    if (player.getBagItem(bagSlot) == nullptr) {
        return;
    }
    sellItems({bagSlot});
}

void GameScreen::depositItem(uint8_t bagSlot, uint64_t amount) {
    // kNoBagSlot and any value above it are refused, since withdrawals use kNoBagSlot to mean no
    // bag slot.
    if (bagSlot >= kNoBagSlot) {
        return;
    }
    // A deposit pairs kNewWarehouseEntry with a real bag slot, while a withdrawal pairs a real
    // warehouse index with kNoBagSlot; which side holds the marker tells the two moves apart.
    sendThroughShopGate(*this, kWarehouseInterval, kShopRetries, [&](double now) {
        return AesWhTransactionMsg(kNewWarehouseEntry, bagSlot, amount, now);
    });
}

void GameScreen::withdrawItem(uint8_t warehouseIndex, uint64_t amount) {
    if (warehouseIndex >= kNewWarehouseEntry) {
        return;
    }
    sendThroughShopGate(*this, kWarehouseInterval, kShopRetries, [&](double now) {
        return AesWhTransactionMsg(warehouseIndex, kNoBagSlot, amount, now);
    });
}

// Spell requests share the warehouse's shorter hold on the shop gate.
void GameScreen::requestSpell(uint16_t spellId) {
    sendThroughShopGate(*this, kWarehouseInterval, kShopRetries,
                        [&](double now) { return AesSpellRequestMsg(spellId, now); });
}

void GameScreen::requestCitizenship(Town town) {
    // Only a character whose town is 0 may ask; any other returns without a message.
    if (player.town != 0) {
        return;
    }
    AesCitizenshipRequestMsg request(town);
    sendMsg(request, kShopRetries, true);
}

// No gate and no check here; the request always goes out.
void GameScreen::purchaseHeroGear() {
    AesPurchaseHeroGearMsg request(true);
    sendMsg(request, kShopRetries, true);
}

// --- Guilds, parties and quests. The server refuses what the player may
// not do; guild requests test nothing here. ---

void GameScreen::createGuild(const std::string& guildName) {
    AesCreateGuildMsg request(guildName);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::requestGuildMembers() {
    AesGetGuildMembersMsg request;
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::disbandGuild() {
    // No name: the player's own guild.
    AesDisbandGuildMsg request;
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::leaveGuild() {
    // Leaving is expelling oneself.
    AesKickGuildMemberMsg request("", player.name);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::kickGuildMember(const std::string& memberName) {
    // The first string is left empty, as in every guild request here that names a player.
    AesKickGuildMemberMsg request("", memberName);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::acceptGuildJoin(const std::string& requesterName) {
    AesJoinGuildResponseMsg answer("", requesterName, true, "");
    sendMsg(answer, kGuildPartyQuestRetries, true);
}

void GameScreen::declineGuildJoin(const std::string& requesterName) {
    AesJoinGuildResponseMsg answer("", requesterName, false, "");
    sendMsg(answer, kGuildPartyQuestRetries, true);
}

void GameScreen::inviteToParty(const std::string& playerName) {
    // The four party requests share one gate on the action clock: an invite at 5.00 followed by an
    // accept at 5.08 is 0.08 apart, not more than 0.1, so the accept is dropped silently.
    if (!passGate(RequestGate::Party)) {
        return;
    }
    AesPartyMsg request(true, false, false, false, playerName);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::acceptPartyInvite(const std::string& inviterName) {
    if (!passGate(RequestGate::Party)) {
        return;
    }
    AesPartyMsg request(false, true, false, false, inviterName);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::withdrawFromParty() {
    if (!passGate(RequestGate::Party)) {
        return;
    }
    // Withdrawing names the player's own character, as leaveGuild does.
    AesPartyMsg request(false, false, true, false, player.name);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::kickFromParty(const std::string& playerName) {
    if (!passGate(RequestGate::Party)) {
        return;
    }
    AesPartyMsg request(false, false, false, true, playerName);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::acceptQuest(uint32_t questId) {
    // The three quest requests share one gate, so a second one within 0.1 seconds of the last pass
    // is dropped.
    if (!passGate(RequestGate::Quest)) {
        return;
    }
    // The three flags follow the methods' order: accept, take rewards, abandon; exactly one is set
    // in each request.
    AesQuestRequestMsg request(questId, true, false, false, kNoRewardChoice);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::abandonQuest(uint32_t questId) {
    if (!passGate(RequestGate::Quest)) {
        return;
    }
    AesQuestRequestMsg request(questId, false, false, true, kNoRewardChoice);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

void GameScreen::takeQuestRewards(uint32_t questId, uint8_t rewardChoice) {
    if (!passGate(RequestGate::Quest)) {
        return;
    }
    AesQuestRequestMsg request(questId, false, true, false, rewardChoice);
    sendMsg(request, kGuildPartyQuestRetries, true);
}

// --- The administrator's commands. The server decides what an
// administrator may do; for anyone else nothing is built or sent. ---

void GameScreen::adminUnlock(uint64_t targetId) {
    // Every admin command returns here first for a character whose isAdmin is false.
    if (!player.isAdmin) {
        return;
    }
    AesAdminUnlockMsg request(targetId);
    sendMsg(request, kAdminRetries, true);
}

void GameScreen::adminSet(bool hp, bool mp, bool sp, bool invisible, bool critical) {
    if (!player.isAdmin) {
        return;
    }
    AesAdminMsg request(hp, mp, sp, invisible, critical);
    sendMsg(request, kAdminRetries, true);
}

void GameScreen::adminCreate(uint64_t number1, uint8_t number2, uint16_t number3,
                             uint8_t number4, float number5, uint8_t number6, float number7,
                             uint8_t number8) {
    if (!player.isAdmin) {
        return;
    }
    // Built field by field rather than through a constructor; each parameter goes to the field
    // with the same number.
    AesAdminCreateMsg request;
    request.number1 = number1;
    request.number2 = number2;
    request.number3 = number3;
    request.number4 = number4;
    request.number5 = number5;
    request.number6 = number6;
    request.number7 = number7;
    request.number8 = number8;
    sendMsg(request, kAdminRetries, true);
}

void GameScreen::adminKick(const std::string& playerName) {
    if (!player.isAdmin) {
        return;
    }
    AesAdminKickMsg request(playerName);
    // The commands that name another player all use the larger resend count.
    sendMsg(request, kAdminOnPlayerRetries, true);
}

void GameScreen::adminBan(const std::string& playerName) {
    if (!player.isAdmin) {
        return;
    }
    // Ban and unban share one message, and the flag chooses between them.
    AesAdminBanMsg request(playerName, true);
    sendMsg(request, kAdminOnPlayerRetries, true);
}

void GameScreen::adminUnban(const std::string& playerName) {
    if (!player.isAdmin) {
        return;
    }
    AesAdminBanMsg request(playerName, false);
    sendMsg(request, kAdminOnPlayerRetries, true);
}

void GameScreen::adminNameChange(const std::string& oldName, const std::string& newName) {
    if (!player.isAdmin) {
        return;
    }
    // Both names are passed in the order given, old one first.
    AesAdminNameChangeMsg request(oldName, newName);
    sendMsg(request, kAdminOnPlayerRetries, true);
}

void GameScreen::adminTrack(const std::string& playerName) {
    if (!player.isAdmin) {
        return;
    }
    AesAdminTrackMsg request(playerName);
    sendMsg(request, kAdminOnPlayerRetries, true);
}
