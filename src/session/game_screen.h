#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/sound.h"
#include "core/binary_data.h"
#include "core/ordered_mutex.h"
#include "core/timer.h"
#include "core/vec3d.h"
#include "gfx/fixed_size_text_gfx.h"
#include "gfx/image2d_gfx.h"
#include "models/model_access.h"
#include "net/aes_key.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "session/game_ui_port.h"
#include "session/msg_queues.h"
#include "session/random_source.h"
#include "session/resend_record.h"
#include "session/session_inbox.h"
#include "ui/screen.h"
#include "world/item_icon.h"
#include "world/player.h"

class AesGameInitMsg;
class AesHandoverMsg;
class AesWhoIsMsg;
class Entity;
class Environment;
class Terrain;
class UdpSocket;
struct NetAddress;

// The three bits of the ping's activity word that tell the server the
// player used the mouse since the last ping; the other bits are random.
inline constexpr uint64_t kActivityBits = (1ULL << 7) | (1ULL << 29) | (1ULL << 50);

// The own player's intention; the frame's action step turns it into at most
// one request. A later input overwrites it, except that walking leaves any
// action above Walk alone.
enum class PendingAction : uint32_t {
    None = 0,
    Walk = 1,
    Face = 2,
    Attack = 3,
    DashAttack = 4,
    CriticalAttack = 5,
    ChargeSpell = 6,
    CastSpell = 7,
    PickUp = 8,
    TogglePretend = 9,
};

// A removed dead entity, drawn fading until the world clock reaches end.
struct FadingEntity {
    std::unique_ptr<Entity> entity;
    double end = 0.0;
};

// The in-world screen: one game session's connection, world, inboxes,
// pending action and resend list, and the in-game interface. Built once as
// a member of the character-selection screen; entering and leaving the
// world switch it in and out.
//
// Threads: the main thread runs every slot, the frame step, drawing and the
// requests; the receive thread fills the inboxes and applies world entry
// and hand-over. Locks, in the only order they are taken: gameStateMutex, a
// queue's mutex, resendMutex, socketMutex. The frame step takes the
// game-state lock and the main-pass draw releases it; input slots hold it
// for their run.
class GameScreen : public Screen {
public:
    // No GL call. returnScreen: where the session falls back when it ends.
    GameScreen(Camera* camera, GlWindow* window, Screen* returnScreen);
    // Stops a receive thread that still runs ("GScreen: waiting for thread").
    ~GameScreen() override;
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Once, with the GL context: the base, the interface, the cursor
    // models, the illusion look, the ground icons and the party bars.
    void build() override;
    // The frame step; returns holding the game-state lock, which the
    // main-pass draw releases.
    void update() override;
    // First-frame set-up, then the world while in it, the base, and in the
    // main pass the lock's release before the interface.
    void draw() override;
    void onEnter() override;
    void onLeave() override;
    void onButtonClicked(LabelGfx* widget) override;
    bool onEnterPressed() override;
    // After the pick read-back: the cursor's model and the name label of the
    // entity under it; takes the game-state lock again for the world.
    void drawOverlay() override;

    // --- Input and picking (main thread; every slot holds the game-state
    // lock for its whole run) ---
    bool mouseDown(MouseState& mouse) override;
    bool mouseUp(MouseState& mouse) override;
    bool mouseWheel(MouseState& mouse, int notches) override;
    bool mouseMove(MouseState& mouse) override;
    bool doubleClick(MouseState& mouse) override;
    bool keyDown(uint64_t key, KeyState& keys) override;
    bool keyUp(uint64_t key, KeyState& keys) override;
    bool charTyped(char c, KeyState& keys) override;
    // Where the ray through the cursor meets the ground.
    [[nodiscard]] Vec3d terrainPointUnderCursor() const;
    // The own player, a listed entity or a fading one under the cursor, by
    // pick id first and then by distance to the ground point; or null.
    [[nodiscard]] Entity* entityUnderCursor();
    // The facing from one point to another in the x-z plane, in steps of
    // pi/4 (possibly negative).
    [[nodiscard]] static double faceAngle(const Vec3d& from, const Vec3d& to);
    // A walk to the tile of the point (the map dialog's twin below).
    void walkToPoint(const Vec3d& point);
    void walkToMapPoint(const Vec3d& point);
    // The entity a held button attacks, or null; dash and critical tell how.
    [[nodiscard]] Entity* chooseAttackTarget(Entity* entity, bool& dash, bool& critical);

    // --- Pending actions (main thread, under the game-state lock) ---
    void castSpell(int32_t spellId);
    void toggleBattleMode();
    void requestPretend();
    void toggleSafeMode();
    // No living listed entity is heading within half a tile of the point.
    [[nodiscard]] bool isTileFree(const Vec3d& point) const;
    [[nodiscard]] bool isOpenTile(const Vec3d& point) const;
    // The next tile toward walkTarget, or the own position when blocked.
    [[nodiscard]] Vec3d nextStepPoint() const;
    // The tile a dash toward the target ends on, or the own position.
    [[nodiscard]] Vec3d dashPoint(const Vec3d& target) const;

    // --- Entering and leaving the world (receive thread or the selection
    // worker for the first entry; each holds the game-state lock) ---
    void handover(const AesHandoverMsg& msg, const std::string& name);
    void applyGameInit(const AesGameInitMsg& msg);

    // --- Sending (main thread unless noted) ---
    // The reliable send: nothing while not connected; else the next sequence
    // number goes into msg.id, a resend record is kept when retries > 0,
    // and the message goes out AES-encrypted or plain.
    template <typename M>
    void sendMsg(M& msg, uint64_t retries, bool encrypted);
    // A numbered send without a record, always encrypted.
    template <typename M>
    void sendOnce(M& msg);
    // Asks the server for an entity it named that the client does not know.
    void sendWhoIs(AesWhoIsMsg& msg, uint64_t retries);
    // Once per frame, before the game-state lock: resends what is due.
    void resendReliable();
    // Receive thread: acknowledges a numbered server message to its sender.
    void sendAckId(uint32_t id);
    // Orderly logout: the request when in the world, else straight back to
    // returnScreen.
    void requestLogout();
    void stopLogout();
    // Ends pending or running manufacture, alchemy and fishing.
    void cancelActivities();

    // The receive thread's body.
    void receiveThread();
    // Once per frame under the game-state lock: every queue in table order,
    // then the connection watch.
    void messagePump();
    // The pending action of the frame: at most one request, paced by the
    // player's own action times.
    void executeAction();
    // Entity movement of the frame, and the fire and rain ambience.
    void updateEntities();
    // Reports the player's new levels and skills to Steam when it is
    // enabled; main thread under the game-state lock (world entry posts it).
    void updateSteamStats();

    // Gives up the game-state lock the frame step took; the main-pass draw
    // calls it (and a test that drives frames without drawing). Nothing
    // when the lock is not held.
    void releaseFrameLock();
    // Marks input activity for the next ping reply: all three bits at once.
    void markInputActivity() { activityWord.fetch_or(kActivityBits); }
    // The interface.
    [[nodiscard]] GameUiPort& interface() { return *ui; }

    // --- The world model (main thread under the game-state lock, or a
    // world-entry worker holding it) ---
    // A copy of a Player or Npc record joins the entity list on the ground
    // (a dead one first clears its tile of every other entity); the own
    // player's name gives the own player unchanged; null for no record or
    // another class. The result is owned by the list (or is the player).
    Entity* addEntity(const Entity* record);
    // The first listed entity answering to the record's name or id gives
    // its index to a copy of the record; the old one fades when dead and is
    // deleted otherwise. Null when nothing was replaced.
    Entity* replaceEntity(const Entity* record);
    // A one-shot world sound: silent from 12 units of the own player on,
    // full within 1.5, fading linearly between.
    void playSoundAt(int32_t soundIndex, const Vec3d& position);
    // The message's name is the own player's, byte for byte.
    [[nodiscard]] bool isOwnName(const std::string& name) const { return name == player.name; }
    // The first listed entity answering to the name or the id, or null.
    [[nodiscard]] Entity* findEntity(const std::string& name, uint32_t id) const;
    // Every listed entity answering to the name or the id, front to back.
    [[nodiscard]] std::vector<Entity*> findEntities(const std::string& name, uint32_t id) const;
    // Asks the server who an unknown sender is.
    void askWhoIs(const std::string& name, uint32_t id, uint64_t retries);
    // The one way an entity leaves the world model: actionTarget forgets it
    // (a later entity at the same address must not inherit the target);
    // then, when fading is asked and it is dead, it is drawn 3 s more from
    // fadingEntities, else it is deleted.
    void retireEntity(std::unique_ptr<Entity> entity, bool fadeIfDead);
    // Takes every listed entity that `leaves` accepts out of the list,
    // deleting it through retireEntity; the others keep their order.
    template <typename Leaves>
    void dropEntitiesIf(Leaves leaves);
    // Ground height under x and z on the current map; 0 without a map.
    [[nodiscard]] double groundHeight(double x, double z) const;
    // The entity stays at its x and z, at the ground's height there.
    void placeOnGround(Entity& entity) const;

    // The handler slot of each queue, one overload per message class.
#define EQ_QUEUE_HANDLER(index, type, cls, kind, dup) void handleMessage(cls& msg);
    EQ_MSG_QUEUES(EQ_QUEUE_HANDLER)
    // Once per frame after a queue's messages were applied, when it held
    // any: the work a queue's handler does once for all of them. Nothing,
    // unless a class has an overload of its own.
    template <typename M>
    void afterQueue(std::vector<M>& /*applied*/) {}
    void afterQueue(std::vector<AesSkillChangedMsg>& applied);
    void afterQueue(std::vector<AesSkillDownChangedMsg>& applied);
#undef EQ_QUEUE_HANDLER

    // --- Ground items (main thread, inside the pump under the game-state
    // lock). Two points lie on one tile when their floored x and z are
    // equal; a NaN coordinate is on no tile. ---
    // One icon per ground item, in list order, lying on the terrain square
    // under it; a record that makes no item gets none, and a line.
    void rebuildGroundItemIcons();
    // The first ground item on the point's tile leaves both lists and the
    // icons are rebuilt; nothing changes when the tile holds none.
    void removeGroundItemAt(const Vec3d& point);
    // A ground grid: a grid of one tile updates that tile only; a larger one
    // replaces every ground item, also those outside its rectangle, and
    // starts its tiles' ground effects.
    void applyGroundInfo(const AesGroundInfoMsg& msg);
    // A dropped item replaces the one on its tile, with a sound and a puff
    // of dust; a drop at a non-finite position is ignored.
    void addDroppedItem(const AesDropItemMsg& msg);

    // --- Requests of the in-game interface (game_screen_requests*.cpp; main
    // thread). Each builds one message from its arguments and sends it
    // reliably (dropped while not connected) or, for the trade steps, once.
    // A call refused by its gate does nothing and shows nothing. Bag slots
    // are 0..49 (50: none), warehouse entries 0..99 (100: a new entry). ---

    // The gates with a last-pass time: a gate passes when its clock has run
    // more than its interval since its last pass, which then becomes that
    // clock's reading. The trade answers and unequipping each have their
    // own on the world clock; the four party requests share one, and the
    // three quest requests another, on the action clock.
    enum class RequestGate : uint8_t { CancelTrade, AcceptTrade, Unequip, Party, Quest };
    [[nodiscard]] bool passGate(RequestGate gate);
    // The shop gate is nextConsumeTime on the action clock, which item use
    // moves too, so each holds the other back: open when now is past it.
    [[nodiscard]] bool shopGateOpen(double now) const { return now > nextConsumeTime; }

    // Chat and social.
    void sendChat(const std::string& line);
    void sendWhisper(const std::string& line, const std::string& target);
    void voteRep(const std::string& playerName, bool up);
    void checkRep();
    void checkForPlayer(const std::string& playerName);
    void setPf(const std::string& text);
    void getPf(const std::string& playerName);
    void summonFree();
    void summonFollow();
    void summonHold();
    void summonTarget(const std::string& targetName);
    void summonKill();

    // The own character, its items and trades.
    void requestSkillDown(uint8_t skill);
    // The six stats in the order STR, VIT, DEX, INT, MAG, CHR.
    void requestRestat(uint8_t strength, uint8_t vitality, uint8_t dexterity,
                       uint8_t intelligence, uint8_t magic, uint8_t charisma);
    // False, with a system message, when the slot is empty or the player
    // may not wear its item.
    bool equipItem(uint8_t bagSlot);
    // Equipment slots 1..8; another slot sends nothing but takes the gate.
    void unequipItem(uint32_t equipSlot);
    void dropItem(uint8_t bagSlot, uint64_t amount);
    void requestTrade(const std::string& partnerName, uint8_t bagSlot, uint64_t amount);
    void addTradeItem(uint8_t bagSlot, uint64_t amount);
    void acceptTrade();
    void cancelTrade();
    void requestUpgrade(uint8_t bagSlot);
    void useSpecial();
    void revive(bool accept);
    // The fishing bar: a broken-off fishing wait that has not yet run out,
    // and the cast's progress 0..1 over its first 10 s.
    [[nodiscard]] bool isFishingAborted() const;
    [[nodiscard]] double fishingProgress() const;

    // Shops, repairs, sales, the warehouse, spells and towns.
    void requestShopListKind1();
    void requestShopListKind2();
    void requestShopListKind3();
    void requestShopListKind4();
    void purchaseItem(const Item& item, uint16_t count);
    void repairItem(uint8_t bagSlot);
    void repairAll();
    // Only the first 10 slots travel.
    void sellItems(const std::vector<uint8_t>& bagSlots);
    void sellItem(uint8_t bagSlot);
    void depositItem(uint8_t bagSlot, uint64_t amount);
    void withdrawItem(uint8_t warehouseIndex, uint64_t amount);
    void requestSpell(uint16_t spellId);
    void requestCitizenship(Town town);
    void purchaseHeroGear();

    // Guilds, parties and quests.
    void createGuild(const std::string& guildName);
    void requestGuildMembers();
    void disbandGuild();
    void leaveGuild();
    void kickGuildMember(const std::string& memberName);
    void acceptGuildJoin(const std::string& requesterName);
    void declineGuildJoin(const std::string& requesterName);
    void inviteToParty(const std::string& playerName);
    void acceptPartyInvite(const std::string& inviterName);
    void withdrawFromParty();
    void kickFromParty(const std::string& playerName);
    void acceptQuest(uint32_t questId);
    void abandonQuest(uint32_t questId);
    // Reward choice 1..4.
    void takeQuestRewards(uint32_t questId, uint8_t rewardChoice);

    // The administrator's commands: silent unless the own player is one.
    void adminUnlock(uint64_t targetId);
    void adminSet(bool hp, bool mp, bool sp, bool invisible, bool critical);
    void adminCreate(uint64_t number1, uint8_t number2, uint16_t number3, uint8_t number4,
                     float number5, uint8_t number6, float number7, uint8_t number8);
    void adminKick(const std::string& playerName);
    void adminBan(const std::string& playerName);
    void adminUnban(const std::string& playerName);
    void adminNameChange(const std::string& oldName, const std::string& newName);
    void adminTrack(const std::string& playerName);

    // Last-pass times of the gates, by RequestGate, each on its gate's clock.
    std::array<double, 5> gateTimes{};
    // Fishing as the bar reads it (set by fishing itself): the action-clock
    // time of the cast, and whether the wait was broken off.
    double fishingStartTime = 0.0;
    bool fishingInterrupted = false;

    // The map music of a map id.
    [[nodiscard]] static int32_t mapMusicFor(int mapId);

    // --- Activity, party and quest handlers' helpers (main thread, inside
    // the pump under the game-state lock) ---
    // Revivals and shutdown warnings are told once per frame, however many
    // arrived: the revival once, the warning with the oldest text.
    void afterQueue(std::vector<AesReviveMsg>& applied);
    void afterQueue(std::vector<AesPendingShutdownMsg>& applied);
    // A fishing session was asked for; a catchless answer then ends it.
    bool fishingRequested = false;

    // --- Item use, crafting and fishing (game_screen_crafting.cpp; main
    // thread under the game-state lock). The interface only queues a job;
    // the last step of executeAction carries it out: one item use per use
    // delay, crafting as start and finish requests 2 s apart, fishing as one
    // cast with a random wait. Every other action ends crafting and fishing
    // through cancelActivities. ---
    // Replaces any queued use. The Fishing Rod asks for a cast at the point
    // instead (unless one runs); argument: the other bag slot (50: none).
    void useItem(uint64_t bagSlot, const Item& item, const Vec3d& point, uint8_t argument);
    // Recipes 0..82 and 0..23, count repetitions. Ignored while a repetition
    // runs, and for count 0 (the job would never end).
    void requestManufacture(uint16_t recipe, uint8_t option1, uint8_t option2, uint64_t count);
    void requestAlchemy(uint16_t recipe, uint64_t count);
    // These three are sent once, without a resend record.
    void giveItem(const std::string& playerName, uint8_t bagSlot, uint64_t amount);
    // Only for an administrator: the chat command's three numbers.
    void requestTeleport(uint32_t x, int32_t y, int32_t z);
    void recallFromDeath();
    // The last step of executeAction, at action-clock time now: the queued
    // item use, then the first job of manufacture, alchemy and fishing.
    void runItemStages(double now);

    // The queued use: a copy of the item and where it was in the bag
    // (kNoBagSlot: none), on the action clock's nextConsumeTime.
    std::unique_ptr<Item> consumeItem;
    uint64_t consumeSlot = kNoBagSlot;
    Vec3d consumePoint;
    uint8_t consumeArgument = 0;
    // A job runs while its recipe is below its table's row count.
    static constexpr uint16_t kNoRecipe = 65535;
    uint16_t manuRecipe = kNoRecipe;
    uint8_t manuOption1 = 0;
    uint8_t manuOption2 = 0;
    uint64_t manuCount = 0;
    // The start of the current repetition was sent.
    bool manuStarted = false;
    std::optional<Sound> manuSound;
    uint16_t alchemyRecipe = kNoRecipe;
    uint64_t alchemyCount = 0;
    bool alchemyStarted = false;
    // A cast was sent and its wait runs (until nextCraftTime).
    bool fishingActive = false;
    Vec3d fishingPoint;
    std::optional<Sound> fishingSound;
    // The fishing wait's generator, made at first use; a test puts a seeded
    // one here first.
    std::optional<RandomSource<uint32_t>> sessionRandom;

    // --- State (see the class comment for the threads and locks) ---
    bool environmentInitPending = true;
    bool playerPreparePending = true;
    bool readyForInitPending = false;
    std::string readyForInitText;
    uint16_t readyForInitNumber = 0;
    bool entitiesNeedPrepare = false;
    // The ping the receive thread answers with: its time is the session
    // clock at the last ping; its word is taken from activityWord.
    AesPingMsg keptPing{0, 0};
    std::atomic<uint64_t> activityWord{0};
    std::unique_ptr<std::thread> receiveThreadHandle;
    std::atomic<bool> receiveThreadRunning{false};
    OrderedMutex gameStateMutex{LockRank::GameState, "gameStateMutex"};
    std::atomic<bool> stopReceiveThread{false};
    Screen* returnScreen;
    std::atomic<bool> connected{false};
    std::atomic<bool> inWorld{false};
    std::atomic<bool> gameInitReceived{false};
    // The game connection: the shared login socket, pointed at the game
    // server by hand-over; its sends and peer address under the socket
    // lock (socketMutex, beside the socket).
    UdpSocket* socket;
    // The session key, taken from the login at entry.
    std::unique_ptr<AesKey> sessionKey;
    Terrain* terrain = nullptr;
    Environment* environment = nullptr;
    Player player;
    Player illusionAppearance;
    std::vector<std::unique_ptr<Entity>> entities;
    // Removed dead entities, drawn until their world-clock time.
    std::deque<FadingEntity> fadingEntities;
    ControlledTimer worldClock;
    // Clock of the pending actions and of every send time.
    Timer actionClock;
    FixedSizeTextGfx nameLabel{0.05};
    std::array<Image2dGfx, 3> partyVitalBars;
    std::unique_ptr<AesPartyListMsg> partyList;
    bool alwaysRun = false;
    PendingAction pendingAction = PendingAction::None;
    double nextActionTime = 0.0;
    bool hitDelayApplied = false;
    Vec3d walkTarget;
    Entity* actionTarget = nullptr;
    uint64_t walkSteps = 0;
    bool battleModeRequest = false;
    double nextBattleModeTime = 0.0;
    double nextFaceTime = 0.0;
    double nextConsumeTime = 0.0;
    double nextCraftTime = 0.0;
    int32_t castSpellId = 0;
    std::atomic<double> roundTripTime{0.5};
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    bool castClickLatch = false;
    OrderedMutex resendMutex{LockRank::Resend, "resendMutex"};
    std::vector<ResendRecord> resendList;
    Timer lostMessageTimer;
    // Raised by the receive thread after 20 s and 30 s of silence.
    std::atomic<bool> connectionLost{false};
    std::atomic<bool> connectionDead{false};
    std::atomic<uint32_t> sendSequence{0};
    std::string repVoteName;
    bool repVoteUp = true;
    Vec3d lastConfirmedPosition;
    ModelAccess hostileCursor;
    ModelAccess normalCursor;
    ModelAccess chargingCursor;
    ModelAccess battleCursor;
    ModelAccess holdingCursor;
    ModelAccess groundItemCursor;
    ModelAccess groundItemCursorAlt;
    bool safeMode = false;
    std::unique_ptr<GameUiPort> ui;
    Item2dGfx groundItemGfx;
    // Ground item records and their positions, in step.
    std::vector<BinaryData> groundItems;
    std::vector<Vec3d> groundItemPositions;
    int32_t savedMusicIndex = 0;
    int32_t mapMusicIndex = 0;
    Sound fireAmbient{257, true};
    double nextAmbientCheck = 0.0;
    Sound rainAmbient{258, true};
    std::atomic<bool> forcedLogout{false};
    std::array<bool, 6> levelAchievementsGot{};
    std::array<int32_t, 16> skillStatsReported{};
    // Per game-server address, the stamp of the last hand-over applied from
    // it; receive thread only, emptied by onLeave.
    std::map<std::pair<uint32_t, uint16_t>, float> handoverStamps;
    // The own ".gfxcfg" marker, held while in the world.
    std::ofstream markerFile;
    std::string markerPath;
    int markerLock = -1;
    MsgQueues queues;
    std::string lastPopup;
    // Work of other threads for the frame step.
    SessionInbox inbox;

    // Test seams: the ground point under the cursor instead of the camera
    // ray's; the entities (own player included) the last draw drew.
    std::optional<Vec3d> cursorPointOverride;
    uint64_t entitiesDrawn = 0;

    // The world clock's time of the last distance purge; process-wide.
    static inline double lastPurgeTime = 0.0;

private:
    // The record of a reliable send, made before its first datagram leaves.
    void sendRecorded(BinaryData packed, uint32_t id, uint64_t retries, bool encrypted);
    // One send of packed bytes to the current peer under the socket lock.
    void sendPacked(const BinaryData& packed, bool encrypted);
    // Entities out of range go, every 30 s of world time.
    void purgeDistantEntities();
    void followWithCamera();
    void firstFrameSetUp();
    // The main thread holds the game-state lock from update to the
    // main-pass draw.
    bool frameLockHeld = false;

    // What one run of the receive thread keeps; the next run starts afresh.
    struct ReceiveRun {
        // Seconds since the peer was last heard: restarted by every
        // decodable datagram from it.
        Timer silence;
        // The next numbered message refills recentMessageIds instead of
        // being tested (the server numbers afresh after a start or a
        // hand-over).
        bool firstMessage = true;
        // Plain "Fail34" naks in a row.
        uint64_t fail34Count = 0;
    };
    // What one receive brought, as the silence watch needs to know it.
    enum class Received {
        Nothing,   // nothing arrived in time
        NotHeard,  // another sender's datagram, or one that did not decrypt
        Heard,     // a decodable datagram from the peer
    };
    // Receive thread: the handling of one receive's result, needing no open
    // socket. record is the decoded record (0 or 63: nothing arrived; 184:
    // not decryptable, raw then holding the datagram read as a plain
    // record).
    Received handleReceived(BinaryData& record, BinaryData& raw, ReceiveRun& run);
    // Raises connectionLost at 20 s and connectionDead at 30 s of silence;
    // clears both only when nothing arrived and the peer was heard again.
    void watchSilence(ReceiveRun& run, bool nothingArrived);
    void handleUndecryptable(BinaryData& raw, const NetAddress& source, ReceiveRun& run);
    void dispatchReceived(BinaryData& record, const NetAddress& source, ReceiveRun& run);
    void settleAck(BinaryData& record);
    void answerPing(BinaryData& record);
    void acceptHandover(BinaryData& record, const NetAddress& source, ReceiveRun& run);
    // Unpacks a numbered message into msg, acknowledges it and, when
    // filtered, passes it through the duplicate filter; true when it is to
    // be applied.
    template <typename M>
    bool takeNumbered(BinaryData& record, M& msg, const char* kind, bool filtered,
                      ReceiveRun& run);
    // Tests and the fuzz target drive the receive handling without a socket.
    friend struct ReceiveHandlingAccess;
};

// Process-wide ring of the last 100 sequence numbers received, newest first.
extern std::array<int32_t, 100> recentMessageIds;
// True when n is among them; otherwise n goes in front and the oldest falls
// out. Receive thread.
[[nodiscard]] bool isDuplicateMessageId(int32_t n);
// Writes n into every entry (the first message after a start or hand-over).
void fillRecentMessageIds(int32_t n);

// Minimum wait before a resend, per message class: RESEND_MIN_WAIT_TIME as
// read at the class's first send with retries.
[[nodiscard]] double resendMinimumWaitFor(uint32_t messageType);

template <typename M>
void GameScreen::sendMsg(M& msg, uint64_t retries, bool encrypted) {
    if (!connected) {
        return;
    }
    msg.id = sendSequence.fetch_add(1);
    if (retries > 0) {
        sendRecorded(msg.pack(), msg.id, retries, encrypted);
    }
    sendPacked(msg.pack(), encrypted);
}

template <typename Leaves>
void GameScreen::dropEntitiesIf(Leaves leaves) {
    auto kept = entities.begin();
    for (auto& entity : entities) {
        if (leaves(*entity)) {
            retireEntity(std::move(entity), false);
        } else {
            if (&*kept != &entity) {
                *kept = std::move(entity);
            }
            ++kept;
        }
    }
    entities.erase(kept, entities.end());
}

template <typename M>
void GameScreen::sendOnce(M& msg) {
    if (!connected) {
        return;
    }
    msg.id = sendSequence.fetch_add(1);
    sendPacked(msg.pack(), true);
}

// --- World drawing: the parts that need no GL (game_screen_draw.cpp), so
// tests and benchmarks call them as the draw does ---

// The entity is an enemy to the own player: a town of its own other than the
// own player's (unless the own player is confused), or a criminal.
[[nodiscard]] bool isHostileTo(const Entity& entity, const Player& own);

// The name label of the entity under the cursor, as the own player sees it,
// with the party list's entry for it (null when it is no party member; it
// points into the list).
struct EntityLabel {
    std::string text;
    const PartyMember* partyMember = nullptr;
};
[[nodiscard]] EntityLabel entityLabel(const Entity& entity, const Player& own,
                                      const AesPartyListMsg* party);

// The cursor models of the world, and what the cursor is over this frame.
enum class CursorShape { Normal, Hostile, Battle, Charging, Holding, GroundItem, GroundItemAlt };
struct CursorSituation {
    bool overEntity = false;
    bool hostile = false;         // the entity under it is hostile
    bool battleMode = false;      // the own player's
    bool charging = false;        // the own player charges a spell
    bool holdingItem = false;     // a bag item is held
    bool overGroundItem = false;
    double worldSeconds = 0.0;
};
// The model, its colour (red, green, blue) and turns per second.
struct CursorChoice {
    CursorShape shape = CursorShape::Normal;
    std::array<double, 3> colour{1.0, 1.0, 1.0};
    double spin = 0.0;
    bool operator==(const CursorChoice&) const = default;
};
[[nodiscard]] CursorChoice chooseCursor(const CursorSituation& situation);

// One frame's entities in drawing order: the own player first, then the
// listed entities by tile distance from it (equal distances in list order),
// administrators' invisible players left out and those more than 4 units
// outside any frustum plane of the camera skipped; at most `limit`. inView is
// emptied first.
void entitiesInView(Entity& own, const std::vector<std::unique_ptr<Entity>>& entities,
                    const Camera& camera, uint64_t limit, std::vector<Entity*>& inView);
