/*
 * Installs the factory that builds the game interface and supplies RecordingGameUi, which is used
 * when no factory is installed. makeGameUi copies the installed factory under factoryMutex and
 * calls the copy after releasing the lock; setGameUiFactory may replace it at any time.
 * RecordingGameUi turns each interface call it implements into a line of text. It stores that line
 * with the calling thread's id in two parallel queues, so callers can read the calls back and
 * check which thread made them. unpackQuestList decodes a quest list into a map keyed by quest id.
 */
#include "session/game_ui_port.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "core/binary_data.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"

namespace {

std::mutex factoryMutex;
GameUiFactory installedFactory;

}  // namespace

void setGameUiFactory(GameUiFactory factory) {
    const std::lock_guard<std::mutex> lock(factoryMutex);
    installedFactory = std::move(factory);
}

std::unique_ptr<GameUiPort> makeGameUi(GameScreen& game, Camera* camera, GlWindow* window,
                                       Player& player) {
    GameUiFactory factory;
    {
        const std::lock_guard<std::mutex> lock(factoryMutex);
        // The copy is called outside the lock, so a factory that itself installs another factory
        // does not deadlock on factoryMutex.
        factory = installedFactory;
    }
    if (factory) {
        return factory(game, camera, window, player);
    }
    return std::make_unique<RecordingGameUi>();
}

void RecordingGameUi::setPartyList(const AesPartyListMsg& list) {
    record("setPartyList " + std::to_string(list.partyId) + " " +
           std::to_string(list.members.size()));
}

void RecordingGameUi::onMapChanged(Terrain* terrain) {
    std::ostringstream text;
    // Identifies the terrain by its address, not by its content.
    text << "onMapChanged " << static_cast<const void*>(terrain);
    record(text.str());
}

void RecordingGameUi::syncClock(double serverSeconds) {
    std::ostringstream text;
    text << "syncClock " << serverSeconds;
    record(text.str());
}

void RecordingGameUi::startLogoutCountdown(double seconds) {
    std::ostringstream text;
    text << "startLogoutCountdown " << seconds;
    record(text.str());
}

void RecordingGameUi::setCursorItem(const BinaryData* item) {
    std::vector<uint8_t> shown;
    if (item != nullptr) {
        shown.assign(item->buffer(), item->buffer() + item->fullSize());
    }
    // Records only when the item's full bytes differ from the ones shown last, so repeated calls
    // with the same item, or with none, leave a single line.
    if (shown != cursorItem) {
        record(item == nullptr ? "setCursorItem none"
                               : "setCursorItem " + std::to_string(item->getType()));
        cursorItem = std::move(shown);
    }
}

void RecordingGameUi::showPartyInvite(const AesPartyMsg& invite) {
    record("showPartyInvite " + invite.playerName);
}

void unpackQuestList(const AesQuestListMsg& list, GameUiPort::QuestMap& quests) {
    uint64_t index = 0;
    for (const BinaryData& held : list.quests) {
        // Reading moves the record's cursor; the message stays as it came.
        BinaryData copy = held;
        bool ok = false;
        auto quest = std::make_unique<Quest>(copy, ok);
        if (ok) {
            const uint32_t id = quest->id;
            // A later quest with the same id replaces the earlier one, and entries already in the
            // map with other ids stay. index counts every record, so a failure names its position
            // in the list.
            quests[id] = std::move(quest);
        } else {
            std::cerr << "error unpacking quest " << index << std::endl;
        }
        ++index;
    }
}

void RecordingGameUi::unpackQuests(const AesQuestListMsg& list) {
    record("unpackQuests " + std::to_string(list.quests.size()));
    unpackQuestList(list, questMap);
}

void RecordingGameUi::setPvpCapeHolder(const AesPvpCapeMsg& cape) {
    record("setPvpCapeHolder " + cape.holderName);
}

void RecordingGameUi::setHeroCape(const AesHeroCapeMsg& cape) {
    record("setHeroCape " + std::to_string(cape.requiredKills));
}

void RecordingGameUi::setWarehouseInventory(const AesWhInventoryMsg& inventory) {
    record("setWarehouseInventory " + std::to_string(inventory.items.size()));
}

void RecordingGameUi::setShopList(const AesShopListMsg& list) {
    record("setShopList " + std::to_string(list.entries.size()));
}

void RecordingGameUi::setSpellList(const AesSpellListMsg& list) {
    record("setSpellList " + std::to_string(list.spellIds.size()));
}

void RecordingGameUi::setGuildMembers(const AesGuildMembersMsg& members) {
    record("setGuildMembers " + members.guildName + " " +
           std::to_string(members.memberNames.size()));
}

void RecordingGameUi::setTradeStatus(const AesTradeStatusMsg& status) {
    record(status.closed ? "setTradeStatus closed " + status.text
                         : "setTradeStatus " + status.leftName + " " + status.rightName);
}

void RecordingGameUi::showGuildJoinRequest(const AesJoinGuildRequestMsg& request) {
    record("showGuildJoinRequest " + request.requesterName);
}

std::vector<std::string> RecordingGameUi::calls() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller reads it without holding mutex_.
    return {calls_.begin(), calls_.end()};
}

bool RecordingGameUi::allCallsOn(std::thread::id thread) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Also true when nothing has been recorded.
    return std::all_of(threads_.begin(), threads_.end(),
                       [thread](std::thread::id t) { return t == thread; });
}

void RecordingGameUi::clearCalls() {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    threads_.clear();
}

void RecordingGameUi::record(const std::string& call) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Once kCallsKept calls are held, the oldest call and its thread id are dropped together,
    // keeping the two queues the same length and aligned.
    if (calls_.size() == kCallsKept) {
        calls_.pop_front();
        threads_.pop_front();
    }
    calls_.push_back(call);
    threads_.push_back(std::this_thread::get_id());
}
