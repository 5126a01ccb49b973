#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gfx/input_listener.h"
#include "world/quest.h"

class AesGuildMembersMsg;
class AesHeroCapeMsg;
class AesJoinGuildRequestMsg;
class AesPartyListMsg;
class AesPartyMsg;
class AesPvpCapeMsg;
class AesQuestListMsg;
class AesShopListMsg;
class AesSpellListMsg;
class AesTradeStatusMsg;
class AesWhInventoryMsg;
class BinaryData;
class Camera;
class GameScreen;
class GlWindow;
class Player;
class Terrain;

// What the game screen asks of the in-game interface. The interface lives a
// layer above the session, so the session sees it only through this port;
// the client installs a factory that makes the real one. Every call comes
// from the main thread.
class GameUiPort {
public:
    virtual ~GameUiPort() = default;

    virtual void build() = 0;
    // Inside the game-state lock, after the pump and the pending actions.
    virtual void update() = 0;
    // In both passes; the shadow pass is told by the shader manager.
    virtual void draw() = 0;
    virtual void drawOverlay() = 0;
    virtual void onEnter() = 0;
    virtual void onLeave() = 0;

    // The settings dialog's choice of shadows (detail level 3 and shadows on).
    [[nodiscard]] virtual bool shadowsActive() const = 0;

    virtual void addSystemMessage(const std::string& text) = 0;
    virtual void clearQuests() = 0;
    virtual void clearMapMarker() = 0;
    virtual void setPartyList(const AesPartyListMsg& list) = 0;
    virtual void onMapChanged(Terrain* terrain) = 0;
    virtual void setMapName(const std::string& name) = 0;
    virtual void hideMap() = 0;
    virtual void refreshSkills() = 0;
    virtual void setDailyQuestLimit(uint8_t limit) = 0;
    virtual void setInitValues(uint8_t armourRisk, uint8_t weaponRisk) = 0;
    // The interface clock follows the server's ping time (seconds).
    virtual void syncClock(double serverSeconds) = 0;
    virtual void cancelLogoutCountdown() = 0;

    // The logout countdown, chat lines and the skills dialog's skill going
    // down. Each chat call applies the mute list and the shout and whisper
    // switches itself.
    virtual void startLogoutCountdown(double seconds) = 0;
    virtual void addGlobalChatLine(const std::string& sender, const std::string& text) = 0;
    virtual void addTownChatLine(const std::string& sender, const std::string& text) = 0;
    virtual void addGuildChatLine(const std::string& sender, const std::string& text) = 0;
    virtual void addPartyChatLine(const std::string& sender, const std::string& text) = 0;
    virtual void addWhisperLine(const std::string& sender, const std::string& receiver,
                                const std::string& text) = 0;
    virtual void addLocalChatLine(const std::string& sender, const std::string& text) = 0;
    virtual void refreshSkillDown() = 0;

    // Input is offered to the interface first; true when it took the event.
    // Wheel and double click go through the interface's own screen handling.
    virtual bool mouseDown(MouseState& mouse) = 0;
    virtual bool mouseUp(MouseState& mouse) = 0;
    virtual bool mouseWheel(MouseState& mouse, int notches) = 0;
    virtual bool mouseMove(MouseState& mouse) = 0;
    virtual bool doubleClick(MouseState& mouse) = 0;
    virtual bool keyDown(uint64_t key, KeyState& keys) = 0;
    virtual bool charTyped(char c, KeyState& keys) = 0;

    // The panels a shopkeeper, town keeper, guild keeper or quest giver
    // opens on a left press.
    virtual void openShopPanel() = 0;
    virtual void openShopPanelKind2() = 0;
    virtual void openShopPanelKind3() = 0;
    virtual void openShopPanelKind4() = 0;
    virtual void openTownPanel(uint8_t town) = 0;
    virtual void openGuildPanel() = 0;
    virtual void openQuestGiver() = 0;
    // A one-button "OK" box with its sound.
    virtual void showMessageBox(const std::string& text) = 0;

    // Friendly targets need CTRL while the guard is on.
    [[nodiscard]] virtual bool ctrlGuard() const = 0;
    // The graphics detail level: 1, 2 or 3.
    [[nodiscard]] virtual int detailLevel() const = 0;
    // The bag holds an item at the cursor.
    [[nodiscard]] virtual bool isHoldingItem() const = 0;
    virtual void releaseHeldItem() = 0;
    // The ground item record shown at the cursor, or none (null).
    virtual void setCursorItem(const BinaryData* item) = 0;

    // --- Revival, shutdown, party, quest and cape notices ---
    // The death dialog in its revived state.
    virtual void onRevived() = 0;
    // The interface's shutdown notice and then the server's text, in a
    // one-button box.
    virtual void showShutdownNotice(const std::string& text) = 0;
    // Asks the player to join the inviter's party, with a "Join" button.
    virtual void showPartyInvite(const AesPartyMsg& invite) = 0;
    // Quest id -> quest, ascending by id; an entry never holds null.
    using QuestMap = std::map<uint32_t, std::unique_ptr<Quest>>;
    // Reads the list's records into the quest map, in list order: one that
    // reads replaces the entry of its id; one that does not is reported
    // ("error unpacking quest " and its index) and skipped. Entries the list
    // does not carry stay until clearQuests. Sizes nothing by the list's
    // count: it walks the records the message holds.
    virtual void unpackQuests(const AesQuestListMsg& list) = 0;
    // The quests the server listed, which the handlers read.
    [[nodiscard]] virtual const QuestMap& quests() const = 0;
    // The cape holders' state and their notices.
    virtual void setPvpCapeHolder(const AesPvpCapeMsg& cape) = 0;
    virtual void setHeroCape(const AesHeroCapeMsg& cape) = 0;

    // --- What the requests ask of the interface ---
    // The shouts setting: whether "!" and "~" lines go to the global and
    // town channels (the same switch lets such lines in).
    [[nodiscard]] virtual bool shoutsEnabled() const = 0;

    // --- Item, shop and guild notices ---
    // The shop dialog's warehouse, goods, spell and guild-member panels.
    virtual void setWarehouseInventory(const AesWhInventoryMsg& inventory) = 0;
    virtual void setShopList(const AesShopListMsg& list) = 0;
    virtual void setSpellList(const AesSpellListMsg& list) = 0;
    virtual void setGuildMembers(const AesGuildMembersMsg& members) = 0;
    // Updates the trade dialog, or closes it on a closing status.
    virtual void setTradeStatus(const AesTradeStatusMsg& status) = 0;
    // Keeps the requester and opens the join panel (accept or decline).
    virtual void showGuildJoinRequest(const AesJoinGuildRequestMsg& request) = 0;
    // A level was gained: the level-up button shows and pulses again while
    // the player has free stat points.
    virtual void showLevelUpButton() = 0;
};

// Reads the list's quest records into the map as GameUiPort::unpackQuests
// describes.
void unpackQuestList(const AesQuestListMsg& list, GameUiPort::QuestMap& quests);

using GameUiFactory = std::function<std::unique_ptr<GameUiPort>(
    GameScreen& game, Camera* camera, GlWindow* window, Player& player)>;

// Installs the factory every game screen made afterwards uses; an empty one
// brings back the default, a RecordingGameUi.
void setGameUiFactory(GameUiFactory factory);
[[nodiscard]] std::unique_ptr<GameUiPort> makeGameUi(GameScreen& game, Camera* camera,
                                                     GlWindow* window, Player& player);

// The interface until the real one is installed, and the tests' witness:
// it records each call as one line (the operation's name, then its
// arguments separated by blanks) with the thread that made it, and answers
// queries with values the test sets.
class RecordingGameUi : public GameUiPort {
public:
    void build() override { record("build"); }
    void update() override {}
    void draw() override {}
    void drawOverlay() override {}
    void onEnter() override { record("onEnter"); }
    void onLeave() override { record("onLeave"); }
    [[nodiscard]] bool shadowsActive() const override { return shadows; }
    void addSystemMessage(const std::string& text) override { record("addSystemMessage " + text); }
    void clearQuests() override {
        questMap.clear();
        record("clearQuests");
    }
    void clearMapMarker() override { record("clearMapMarker"); }
    void setPartyList(const AesPartyListMsg& list) override;
    void onMapChanged(Terrain* terrain) override;
    void setMapName(const std::string& name) override { record("setMapName " + name); }
    void hideMap() override { record("hideMap"); }
    void refreshSkills() override { record("refreshSkills"); }
    void setDailyQuestLimit(uint8_t limit) override {
        record("setDailyQuestLimit " + std::to_string(limit));
    }
    void setInitValues(uint8_t armourRisk, uint8_t weaponRisk) override {
        record("setInitValues " + std::to_string(armourRisk) + " " + std::to_string(weaponRisk));
    }
    void syncClock(double serverSeconds) override;
    void cancelLogoutCountdown() override { record("cancelLogoutCountdown"); }
    void startLogoutCountdown(double seconds) override;
    void addGlobalChatLine(const std::string& sender, const std::string& text) override {
        record("addGlobalChatLine " + sender + " " + text);
    }
    void addTownChatLine(const std::string& sender, const std::string& text) override {
        record("addTownChatLine " + sender + " " + text);
    }
    void addGuildChatLine(const std::string& sender, const std::string& text) override {
        record("addGuildChatLine " + sender + " " + text);
    }
    void addPartyChatLine(const std::string& sender, const std::string& text) override {
        record("addPartyChatLine " + sender + " " + text);
    }
    void addWhisperLine(const std::string& sender, const std::string& receiver,
                        const std::string& text) override {
        record("addWhisperLine " + sender + " " + receiver + " " + text);
    }
    void addLocalChatLine(const std::string& sender, const std::string& text) override {
        record("addLocalChatLine " + sender + " " + text);
    }
    void refreshSkillDown() override { record("refreshSkillDown"); }

    // Input: recorded when taken (takesInput), else refused unrecorded.
    bool mouseDown(MouseState& /*mouse*/) override { return took("mouseDown"); }
    bool mouseUp(MouseState& /*mouse*/) override { return took("mouseUp"); }
    bool mouseWheel(MouseState& /*mouse*/, int /*notches*/) override { return took("mouseWheel"); }
    bool mouseMove(MouseState& /*mouse*/) override { return took("mouseMove"); }
    bool doubleClick(MouseState& /*mouse*/) override { return took("doubleClick"); }
    bool keyDown(uint64_t key, KeyState& /*keys*/) override {
        return took("keyDown " + std::to_string(key));
    }
    bool charTyped(char c, KeyState& /*keys*/) override {
        return took("charTyped " + std::to_string(static_cast<unsigned char>(c)));
    }
    void openShopPanel() override { record("openShopPanel"); }
    void openShopPanelKind2() override { record("openShopPanelKind2"); }
    void openShopPanelKind3() override { record("openShopPanelKind3"); }
    void openShopPanelKind4() override { record("openShopPanelKind4"); }
    void openTownPanel(uint8_t town) override { record("openTownPanel " + std::to_string(town)); }
    void openGuildPanel() override { record("openGuildPanel"); }
    void openQuestGiver() override { record("openQuestGiver"); }
    void showMessageBox(const std::string& text) override { record("showMessageBox " + text); }
    [[nodiscard]] bool ctrlGuard() const override { return guard; }
    [[nodiscard]] int detailLevel() const override { return detail; }
    [[nodiscard]] bool isHoldingItem() const override { return holding; }
    void releaseHeldItem() override {
        holding = false;
        record("releaseHeldItem");
    }
    void setCursorItem(const BinaryData* item) override;

    // Revival, shutdown, party, quest and cape notices. The quest map is
    // filled as the quest dialog fills it, so handlers find their quests.
    void onRevived() override { record("onRevived"); }
    void showShutdownNotice(const std::string& text) override {
        record("showShutdownNotice " + text);
    }
    void showPartyInvite(const AesPartyMsg& invite) override;
    void unpackQuests(const AesQuestListMsg& list) override;
    [[nodiscard]] const QuestMap& quests() const override { return questMap; }
    void setPvpCapeHolder(const AesPvpCapeMsg& cape) override;
    void setHeroCape(const AesHeroCapeMsg& cape) override;

    // What the requests ask of the interface.
    [[nodiscard]] bool shoutsEnabled() const override { return shouts; }
    bool shouts = true;

    // Item, shop and guild notices: each list by its length.
    void setWarehouseInventory(const AesWhInventoryMsg& inventory) override;
    void setShopList(const AesShopListMsg& list) override;
    void setSpellList(const AesSpellListMsg& list) override;
    void setGuildMembers(const AesGuildMembersMsg& members) override;
    void setTradeStatus(const AesTradeStatusMsg& status) override;
    void showGuildJoinRequest(const AesJoinGuildRequestMsg& request) override;
    void showLevelUpButton() override { record("showLevelUpButton"); }

    // Until the real interface is installed the client's session runs on
    // this one for hours: only the latest calls are kept.
    static constexpr size_t kCallsKept = 4096;

    // The latest calls (at most kCallsKept), oldest first; any thread.
    [[nodiscard]] std::vector<std::string> calls() const;
    // True when every call so far came from that thread.
    [[nodiscard]] bool allCallsOn(std::thread::id thread) const;
    void clearCalls();

    bool shadows = false;
    // The interface takes every input event while set.
    bool takesInput = false;
    bool guard = false;
    int detail = 3;
    bool holding = false;
    // The record last shown at the cursor; empty for none.
    std::vector<uint8_t> cursorItem;
    QuestMap questMap;

private:
    void record(const std::string& call);
    bool took(const std::string& call) {
        if (takesInput) {
            record(call);
        }
        return takesInput;
    }

    mutable std::mutex mutex_;
    std::deque<std::string> calls_;
    std::deque<std::thread::id> threads_;
};
