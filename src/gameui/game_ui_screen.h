#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
// Chat display: the thread the interface was made on.
#include <thread>
#include <vector>

#include "core/timer.h"
#include "gameui/alchemy_dialog.h"
#include "gameui/bag_dialog.h"
#include "gameui/character_dialog.h"
#include "gameui/chat_dialog.h"
#include "gameui/death_dialog.h"
#include "gameui/drop_dialog.h"
#include "gameui/give_or_trade_dialog.h"
#include "gameui/help_dialog.h"
#include "gameui/hotkey_dialog.h"
#include "gameui/level_up_dialog.h"
#include "gameui/manu_dialog.h"
#include "gameui/map_dialog.h"
#include "gameui/party_dialog.h"
#include "gameui/quest_dialog.h"
#include "gameui/shop_dialog.h"
#include "gameui/skills_dialog.h"
#include "gameui/spells_dialog.h"
#include "gameui/system_dialog.h"
#include "gameui/trade_dialog.h"
#include "gameui/upgrade_dialog.h"
#include "session/game_ui_port.h"
#include "ui/button_gfx.h"
#include "ui/label_gfx.h"
#include "ui/screen.h"
#include "ui/text_block_gfx.h"
#include "world/item.h"

class GameScreen;
class Player;

// One line of a timed message area and the interface time it leaves at.
struct TimedMessage {
    std::string text;
    double expiry = 0.0;
};

// The 22 rebindable hot keys, in binding order (the order of `hotkeys`, of
// the hot key dialog's buttons, of saving and of matching).
enum class Hotkey : uint8_t {
    Help, System, Bag, Character, Spells, Skills, Map, ChatHistory, ChatEntry, Transparency,
    Battle, RedPotion, BluePotion, GreenPotion, CycleGfx, SkillPower, Whisper, Party, Shield,
    Quest, SafeMode, AutoCtrl,
};
inline constexpr size_t kHotkeyCount = 22;
// Marks a hot-key code pressed with CTRL and without ALT.
inline constexpr uint64_t kCtrlMark = 0x10000;

// The in-game interface: the heads-up display along the bottom of the
// window, the two timed message areas, the chat entry line, a tooltip and
// the twenty dialogs, drawn over the game screen's world. It is a screen of
// its own but never the window's current one: the game screen owns it
// (through GameUiPort) and drives it, offering it every input event first.
//
// Threads: everything runs on the main thread, except syncClock (the
// receive thread, under interfaceClockMutex) and cancelLogoutCountdown (the
// receive thread, one atomic store). Input slots run inside the game
// screen's game-state lock; the main-pass draw runs outside it, so drawing
// reads only state the interface owns.
class GameUiScreen : public Screen, public GameUiPort {
public:
    GameUiScreen(GameScreen* game, Camera* camera, GlWindow* window, Player* player);
    ~GameUiScreen() override;
    GameUiScreen(const GameUiScreen&) = delete;
    GameUiScreen& operator=(const GameUiScreen&) = delete;

    // Makes the game screens built afterwards use this interface.
    static void install();

    // --- Screen and port: life cycle ---
    void build() override;
    void update() override;
    void draw() override;
    void drawOverlay() override;
    void onEnter() override;
    void onLeave() override;
    void onButtonClicked(LabelGfx* widget) override;
    bool onEnterPressed() override;

    // --- Input (the game screen asks first; true when taken) ---
    bool mouseDown(MouseState& mouse) override;
    bool mouseUp(MouseState& mouse) override;
    bool mouseWheel(MouseState& mouse, int notches) override;
    bool mouseMove(MouseState& mouse) override;
    bool doubleClick(MouseState& mouse) override;
    bool keyDown(uint64_t key, KeyState& keys) override;
    bool charTyped(char c, KeyState& keys) override;

    // --- Entering the world ---
    // The enter-world reset of every member and dialog.
    void resetInterface();

    // --- Frame step helpers ---
    void updateHud(double t);
    void updateLogoutCountdown(double t);
    void updateChatEntryLine(double t);
    void updateFpsAndPing();
    void updateInterfaceClock();
    void updateFishingBar();
    void updateLevelUpButton(double t);
    void refreshSpellShortcutIcons();
    // Interface time: seconds since the interface was made.
    [[nodiscard]] double now() const { return uiTimer.getSeconds(); }

    // --- Notices and entry points (port) ---
    void startLogoutCountdown(double seconds) override;
    void cancelLogoutCountdown() override;
    void showShutdownNotice(const std::string& text) override;
    void showMessageBox(const std::string& text) override;
    void setMapName(const std::string& name) override;
    void setInitValues(uint8_t armourRisk, uint8_t weaponRisk) override;
    void setCursorItem(const BinaryData* item) override;
    void syncClock(double serverSeconds) override;
    void setDailyQuestLimit(uint8_t limit) override { dailyQuestLimit = limit; }
    void showLevelUpButton() override;

    // --- Hot keys ---
    // Reads the 22 codes from their configuration keys.
    void loadHotkeys();
    // Writes the 22 codes; only the last write saves the file.
    void saveHotkeys();
    void resetHotkeys();
    // The text of a binding's button: "CTRL+" and the key's name.
    [[nodiscard]] static std::string keyName(uint64_t code);
    // Uses the first potion of the colour's list the bag holds.
    void drinkPotion(Hotkey colour);
    void runHotkey(Hotkey binding);
    // Hot keys' block: CTRL+F2 / CTRL+F3 bind the selection to F2 or F3
    // (f2 false means F3); F2 / F3 use what they hold.
    void bindFunctionKey(bool f2);
    void useFunctionKey(bool f2);
    // End of hot keys' block.

    // --- Chat entry and commands ---
    void handleChatLine(std::string line);
    void insertChatChar(char c);
    void chatBackspace();
    void chatDelete();
    void clearChatEntry();
    [[nodiscard]] bool chatEntryOpen() const { return !chatEntryLabel.hidden; }
    void openChatEntry();

    // --- Chat display and message areas ---
    void addSystemMessage(const std::string& text) override;
    void addLoudMessage(const std::string& text);
    void expireSystemMessages(double t);
    void expireLoudMessages(double t);
    void addGlobalChatLine(const std::string& sender, const std::string& text) override;
    void addTownChatLine(const std::string& sender, const std::string& text) override;
    void addGuildChatLine(const std::string& sender, const std::string& text) override;
    void addPartyChatLine(const std::string& sender, const std::string& text) override;
    void addWhisperLine(const std::string& sender, const std::string& receiver,
                        const std::string& text) override;
    void addLocalChatLine(const std::string& sender, const std::string& text) override;
    [[nodiscard]] bool isMuted(const std::string& name) const;

    // --- Per-character files ---
    void loadUiConfig();
    void saveUiConfig();
    void loadMuteList();
    void saveMuteList();
    // The path of a per-character file, or none for a name that cannot be a
    // file name (one line on standard error).
    [[nodiscard]] std::optional<std::string> characterFilePath(const std::string& suffix) const;
    // Per-character files' block. The shortcut members as a ".uicfg" holds
    // them: flags, then 16-bit spell ids, then bag slots, then (only in the
    // 32-byte form) the ALT spells.
    struct UiConfigImage {
        bool f2IsSpell = false;
        bool f3IsSpell = false;
        bool selectionIsSpell = false;
        uint16_t f2Spell = 0;
        uint16_t f3Spell = 0;
        uint16_t selectedSpell = 0;
        uint8_t f2BagSlot = 50;
        uint8_t f3BagSlot = 50;
        uint8_t selectedBagSlot = 50;
        bool hasAltSpells = false;
        std::array<uint16_t, 10> altSpells{};
    };
    // A whole ".uicfg" of 12 or 32 bytes; none for any other size.
    [[nodiscard]] static std::optional<UiConfigImage> decodeUiConfig(const std::string& bytes);
    // Takes the image's values; a spell id outside 1..120 leaves its member.
    void applyUiConfig(const UiConfigImage& image);
    // The 32 bytes of the shortcut members.
    [[nodiscard]] std::string encodeUiConfig() const;
    // A mute list's names, one a line without its line end.
    [[nodiscard]] static std::vector<std::string> readMuteLines(const std::string& text);
    // End of per-character files' block.

    // --- Settings (the system dialog's) ---
    [[nodiscard]] bool shadowsActive() const override;
    [[nodiscard]] int detailLevel() const override;
    [[nodiscard]] bool shoutsEnabled() const override;
    [[nodiscard]] bool ctrlGuard() const override { return needCtrlForFriendly; }

    // --- Held bag item ---
    [[nodiscard]] bool isHoldingItem() const override;
    void releaseHeldItem() override;

    // --- Dialog entry points ---
    void clearQuests() override;
    void clearMapMarker() override;
    void setPartyList(const AesPartyListMsg& list) override;
    void onMapChanged(Terrain* terrain) override;
    void hideMap() override;
    void refreshSkills() override;
    void refreshSkillDown() override;
    void openShopPanel() override;
    void openShopPanelKind2() override;
    void openShopPanelKind3() override;
    void openShopPanelKind4() override;
    void openTownPanel(uint8_t town) override;
    void openGuildPanel() override;
    void openQuestGiver() override;
    void onRevived() override;
    void showPartyInvite(const AesPartyMsg& invite) override;
    void unpackQuests(const AesQuestListMsg& list) override;
    [[nodiscard]] const QuestMap& quests() const override { return questMap; }
    void setPvpCapeHolder(const AesPvpCapeMsg& cape) override;
    void setHeroCape(const AesHeroCapeMsg& cape) override;
    void setWarehouseInventory(const AesWhInventoryMsg& inventory) override;
    void setShopList(const AesShopListMsg& list) override;
    void setSpellList(const AesSpellListMsg& list) override;
    void setGuildMembers(const AesGuildMembersMsg& members) override;
    void setTradeStatus(const AesTradeStatusMsg& status) override;
    void showGuildJoinRequest(const AesJoinGuildRequestMsg& request) override;
    // Opens the map dialog when the player carries a map and the area has one.
    void useMap();
    // Binds a spell dragged from the spell book onto a shortcut button.
    void bindSpellToShortcut(int32_t spellId, size_t shortcut);
    // Where a bag item dropped outside the bag goes.
    void dropBagItem(uint8_t bagSlot);
    void openManuDialog(uint8_t bagSlot);
    void openAlchemyDialog(uint8_t bagSlot);
    void openUpgradeDialog(uint8_t bagSlot);

    // The dialogs, in member order.
    [[nodiscard]] std::array<DialogGfx*, 20> allDialogs();

    // --- Members, in declaration order ---
    GameScreen* game;
    Timer uiTimer;
    Player* player;
    LabelGfx bottomBar;
    LabelGfx hpBack;
    LabelGfx hpBar;
    LabelGfx hpEnds;
    LabelGfx mpBack;
    LabelGfx mpBar;
    LabelGfx mpEnds;
    LabelGfx spBack;
    LabelGfx spBar;
    LabelGfx hungerBack;
    LabelGfx hungerBar;
    LabelGfx expBar;
    LabelGfx locationText;
    LabelGfx fpsText;
    LabelGfx pingText;
    LabelGfx clockText;
    LabelGfx fishingBar;
    std::array<std::unique_ptr<ButtonGfx>, 10> spellShortcutButtons;
    ButtonGfx battleButton;
    ButtonGfx characterButton;
    ButtonGfx bagButton;
    ButtonGfx spellBookButton;
    ButtonGfx skillsButton;
    ButtonGfx chatButton;
    ButtonGfx systemButton;
    ButtonGfx levelUpButton;
    TextBlockGfx systemMessageArea;
    TextBlockGfx loudMessageArea;
    TextBlockGfx chatEntryLabel;
    TextBlockGfx tooltip;
    std::string chatEntryText;
    std::string chatPrefix;
    uint64_t chatEntryCursor = 0;
    std::array<uint32_t, 5> battleTextures{};
    // Interface time the countdown ends at; 0 when none runs. The receive
    // thread clears it.
    std::atomic<double> logoutDeadline{0.0};
    int32_t logoutSecondsShown = 0;
    uint64_t fpsFrameCount = 0;
    Timer fpsTimer;
    Timer clockTimer;
    std::mutex interfaceClockMutex;
    bool f2IsSpell = false;
    bool f3IsSpell = false;
    int32_t f2Spell = 3;
    int32_t f3Spell = 3;
    int32_t selectedSpell = 13;
    std::array<int32_t, 10> altSpells{30, 32, 18, 52, 39, 1, 41, 53, 73, 98};
    uint8_t f2BagSlot = 50;
    uint8_t f3BagSlot = 50;
    uint8_t selectedBagSlot = 50;
    bool selectionIsSpell = false;
    std::unique_ptr<Item> cursorItem;
    int32_t lastPressedObjId = -1;
    bool needCtrlForFriendly = true;
    SystemDialog systemDialog;
    ChatDialog chatDialog;
    SkillsDialog skillsDialog;
    SpellsDialog spellsDialog;
    CharacterDialog characterDialog;
    LevelUpDialog levelUpDialog;
    BagDialog bagDialog;
    DropDialog dropDialog;
    DeathDialog deathDialog;
    GiveOrTradeDialog giveOrTradeDialog;
    TradeDialog tradeDialog;
    ShopDialog shopDialog;
    ManuDialog manuDialog;
    AlchemyDialog alchemyDialog;
    MapDialog mapDialog;
    HelpDialog helpDialog;
    PartyDialog partyDialog;
    HotkeyDialog hotkeyDialog;
    QuestDialog questDialog;
    UpgradeDialog upgradeDialog;
    std::array<uint64_t, kHotkeyCount> hotkeys{};
    std::string mapName;
    std::string whisperTarget;
    // Main thread only: the session hands the receive thread's notices over
    // through its inbox, and a debug assertion checks every caller.
    std::deque<TimedMessage> systemMessages;
    std::deque<TimedMessage> loudMessages;
    std::vector<std::string> muteList;
    uint8_t dailyQuestLimit = 1;
    QuestMap questMap;

    // The frame step's values kept across frames.
    bool lastAppliedTransparency = false;
    double lastClockStepTime = -100.0;
    bool playerWasDead = false;
    // The entry's reset decides the level-up button from the record the
    // player held before; the entering character's own record arrives with
    // the server's game init, and the first frame after it decides again.
    bool levelUpAwaitsRecord = false;
    // Read at the first frame; 0 until then.
    double fpsPeriod = 0.0;
    // The bottom bar's top edge as a fraction of the window height.
    float bottomBarTop = 0.10f;

    // --- Chat entry and display (game_ui_chat_entry.cpp, game_ui_messages.cpp) ---
    // A sent line that begins with "/" and none of the user commands.
    void runAdminCommand(const std::string& line);
    // Over-head text of the speaker: the own player or the first listed
    // entity of that name; nobody else.
    void showChatOverHead(const std::string& name, const std::string& colouredText);
    // The thread that made the interface: every caller of addSystemMessage
    // must run on it (the session hands the receive thread's notices over
    // through its inbox).
    std::thread::id uiThread = std::this_thread::get_id();
    // The timed lists' settings, read at first use (a key out of range
    // gives its default).
    bool systemMessageSettingsRead = false;
    double systemMessageTimeout = 10.0;
    uint64_t systemMessageCapacity = 12;
    bool loudMessageSettingsRead = false;
    double loudMessageTimeout = 30.0;
    uint64_t loudMessageCapacity = 6;
    // --- end of chat entry and display ---

    // --- Spell book's shortcut binding (game_ui_spell_binding.cpp) ---
    // A spell dropped from the spell book: bound to the ALT shortcut button
    // under the cursor, if any.
    void bindSpellToShortcut(int32_t spellId);
    // --- end of spell book's shortcut binding ---
};

// --- Heads-up display texts (game_ui_frame.cpp) ---
// The experience bar's fill, 0 when the experience lies below the level's
// start or the level has no span.
[[nodiscard]] double hudExperienceFraction(uint64_t experience, uint64_t levelStart,
                                           uint64_t levelEnd);
// The experience detail: "1,250 / 5,000 (25%)" for 1250 points into a level
// of 5000.
[[nodiscard]] std::string hudExperienceText(uint64_t experience, uint64_t levelStart,
                                            uint64_t levelEnd);
// --- end of heads-up display texts ---
