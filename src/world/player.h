#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/entity.h"
#include "world/equip_slot.h"
#include "world/item.h"

class Armor;
class Quest;
class Weapon;

inline constexpr uint64_t PlayerVisibleRecordType = 15;
inline constexpr uint64_t PlayerFullRecordType = 16;
inline constexpr uint64_t PlayerOwnerRecordType = 51;
inline constexpr uint64_t PlayerProtectedRecordType = 118;

// Vital scales shared with NPCs, spell costs and dialogs.
inline constexpr double HP_SCALE = 2.7;
inline constexpr double MP_SCALE = 3.3;
inline constexpr double SP_SCALE = 3.0;
// Seconds of the shortest attack, of a spell's charge, and the factor both
// take while frozen.
inline constexpr double ATTACK_DURATION = 0.5;
inline constexpr double CHARGE_DURATION = 1.5;
inline constexpr double FROZEN_FACTOR = 1.5;

inline constexpr uint8_t kBagSize = 50;
// An equipment entry naming no bag slot.
inline constexpr uint8_t kNoBagSlot = 50;
inline constexpr uint64_t kWarehouseSize = 100;
inline constexpr uint16_t kFreeQuestSlot = 0xFFFF;
inline constexpr uint32_t kSpecialSkillCooldown = 1800;

// The six stats in display order (records and fields keep CHR, VIT, DEX,
// STR, INT, MAG).
enum class Stat : uint8_t { STR, VIT, DEX, INT, MAG, CHR };

// The 27 skills; the index is the skill's position in Player::skills.
enum class Skill : uint8_t {
    HandAttack = 0,
    ShortSword = 1,
    LongSword = 2,
    Fencing = 3,
    AxeAttack = 4,
    Archery = 5,
    StaffAttack = 6,
    Hammer = 7,
    Magic = 8,
    MagicResistance = 9,
    Shield = 10,
    PoisonResistance = 11,
    Fishing = 12,
    PretendCorpse = 13,
    Alchemy = 14,
    Manufacturing = 15,
    Mining = 16,
};
inline constexpr uint8_t kSkillCount = 27;

// The class of the wielded weapon; its number is also the index of the
// skill that serves it.
enum class WeaponClass : uint8_t {
    Hand = 0,
    ShortSword = 1,
    LongSword = 2,
    Fencing = 3,
    Axe = 4,
    Bow = 5,
    Wand = 6,
    Hammer = 7,
};

// The server's whole quest state of the own player, as the quest update
// message carries it; updateQuests takes it over.
struct QuestStateBlock {
    std::array<uint8_t, 100> completed{};
    std::array<uint8_t, 100> pending{};
    std::array<uint16_t, 5> activeIds{};
    std::array<uint16_t, 5> progress{};
    uint8_t dailyCount = 0;
};

// The wall clock whose UTC date stamps daily quests; tests fix it. Null
// restores the system clock. Any thread may call it.
using WallClock = std::time_t (*)();
void setQuestDateClock(WallClock now);
[[nodiscard]] std::time_t questDateNow();

// A player character: the own character, whose whole state the server
// sends, or another player in view, of whom only the visible part arrives.
// Adds to the entity the persistent character state (appearance, stats,
// level and experience, skills, spells, quests, bag, equipment, warehouse,
// timed abilities) and the rules derived from it.
//
// Threads: construction (from records too), copies, recompute, the record
// readers and writers and destruction make no GL call and may run on a
// network or front-end worker thread; prepareDraw (which initialises the
// nine extra model handles), drawing and sounds run on the main thread.
class Player : public Entity {
public:
    // Named "unknown", a new level-1 character with every stat 10.
    Player();
    explicit Player(const std::string& name);
    // The default player, then the record read by its header type (15, 118,
    // 51 or 16); ok is true only when every field was read. The object is
    // usable in every case.
    Player(BinaryData& record, bool& ok);
    Player(const Player& other);
    Player& operator=(const Player& other);
    ~Player() override;

    // Entity operations.
    [[nodiscard]] BinaryData getBinary() override;
    [[nodiscard]] BinaryData getBaseBinary() override;
    bool load(BinaryData& record) override;
    bool loadBase(BinaryData& record) override;
    uint32_t spendSp(uint32_t n) override;
    void setLightTime(double seconds) override;
    [[nodiscard]] std::string getGuildName() const override;
    [[nodiscard]] uint32_t getMaxHp() const override;
    [[nodiscard]] uint32_t getMaxMp() const override;
    [[nodiscard]] uint32_t getMaxSp() const override;
    [[nodiscard]] double getAttackRange(bool critical) const override;
    [[nodiscard]] double getAttackDuration() const override;
    [[nodiscard]] bool canCriticalAttack() const override;
    [[nodiscard]] bool isRangedAttacker() const override;
    [[nodiscard]] int32_t getArrowType() const override;
    void useArrow() override;
    [[nodiscard]] int32_t getReputation() const override;
    [[nodiscard]] bool isInvisible() const override;
    [[nodiscard]] bool isAdminInvisible() const override;
    [[nodiscard]] bool hasCorpseFlag() const override;
    [[nodiscard]] std::string getName() const override;
    [[nodiscard]] bool isNamed(const std::string& text) const override;
    [[nodiscard]] bool isFull() const override;
    [[nodiscard]] bool canEat() const override;
    void setGuild(const std::string& guild) override;
    void leaveGuild() override;
    void playAttack(float seconds, const Vec3d& target) override;
    void die(int32_t damage) override;
    void prepareDraw() override;
    [[nodiscard]] double getLabelHeight() const override { return 2.0; }
    void refreshModel() override;
    void playWalkSound(const Vec3d& listener) override;
    void playRunSound(const Vec3d& listener) override;
    void playAttackSound(const Vec3d& listener, bool critical) override;
    void playHurtSound(const Vec3d& listener) override;
    void playDeathSound(const Vec3d& listener) override;

    // Defence and absorption of the worn armour, and endurance of worn
    // pieces: a true result means the piece broke and came off.
    [[nodiscard]] virtual int32_t getTotalDefense() const;
    [[nodiscard]] virtual double getAbsorption(uint32_t part) const;
    [[nodiscard]] virtual double getMagicAbsorption() const;
    virtual bool wearChest(uint16_t endurance);
    virtual bool wearHauberk(uint16_t endurance);
    virtual bool wearLegs(uint16_t endurance);
    virtual bool wearFeet(uint16_t endurance);
    virtual bool wearHelmet(uint16_t endurance);
    virtual bool wearShield(uint16_t endurance);
    virtual bool wearCape(uint16_t endurance);
    virtual bool wearWeapon(uint16_t endurance);

    // Stats, changed under the stat budget and kept within 10..200.
    void setCharisma(uint16_t v);
    void setVitality(uint16_t v);
    void setDexterity(uint16_t v);
    void setStrength(uint16_t v);
    void setIntelligence(uint16_t v);
    void setMagic(uint16_t v);
    void incCharisma();
    void decCharisma();
    void incVitality();
    void decVitality();
    void incDexterity();
    void decDexterity();
    void incStrength();
    void decStrength();
    void incIntelligence();
    void decIntelligence();
    void incMagic();
    void decMagic();
    [[nodiscard]] uint32_t freeStatPoints() const;
    [[nodiscard]] int32_t minimumLevelForStats() const;
    [[nodiscard]] uint16_t effectiveLevel() const;
    [[nodiscard]] uint16_t getLevel() const { return level; }

    // Level and experience. The experience table is process-wide, built once
    // on first use from MAX_LEVEL.
    static void buildExperienceTable();
    [[nodiscard]] static uint64_t maxExperience();
    // MAX_LEVEL as the level rules use it: 1000 unless the key holds an
    // integer in 1..65535.
    [[nodiscard]] static uint16_t maxLevel();
    // Entry i of the experience table, the table's last entry beyond it.
    [[nodiscard]] static uint64_t experienceAt(uint64_t i);
    void setLevel(uint16_t n);
    int64_t addExperience(int64_t n);
    [[nodiscard]] uint64_t currentLevelExperience() const;
    [[nodiscard]] uint64_t nextLevelExperience() const;

    [[nodiscard]] int32_t weightLimit() const;
    void addHunger(float x);
    void eat(float x);
    void incReputation();
    void decReputation();
    void setReputation(int16_t v);
    void incTally();
    void setBonusFlags(uint32_t flags) { bonusFlags = flags; }
    void addCappedPoints(uint32_t n);
    [[nodiscard]] double getExperienceBonus() const;
    void addGainedExperience(int64_t n, bool withBonus);
    // Same game state (see the comparison rule); timers, models and tally
    // are not compared, the timed abilities within 2 s.
    [[nodiscard]] bool equals(const Player& other) const;

    // Skills, weapon and casting.
    [[nodiscard]] int32_t getSkill(uint32_t index) const;
    void setSkill(uint32_t index, uint32_t value);
    void addSkill(uint32_t index, uint8_t n);
    void subtractSkill(uint32_t index, uint8_t n);
    void setSelectedSkill(uint32_t index);
    [[nodiscard]] int32_t skillCap(uint32_t index) const;
    [[nodiscard]] static std::string skillName(uint32_t index);
    [[nodiscard]] std::string skillCapText(uint32_t index) const;
    [[nodiscard]] WeaponClass getWeaponClass() const;
    [[nodiscard]] double getWeaponSkillRatio() const;
    [[nodiscard]] bool isWeaponAboveFullSkill() const;
    [[nodiscard]] double getCriticalRange() const;
    [[nodiscard]] double getChargeDuration(bool frozenAware) const;
    [[nodiscard]] double getPickUpDuration(bool frozenAware) const;
    [[nodiscard]] double getCastFailDelay() const;
    void learnSpell(uint32_t id);
    void forgetSpell(uint32_t id);
    [[nodiscard]] bool knowsSpell(uint32_t id) const;
    [[nodiscard]] int32_t knownSpellCount() const;
    [[nodiscard]] static bool spellBit(uint32_t id, uint32_t& byteIndex, uint8_t& mask);
    [[nodiscard]] double getManaSaving() const;
    // The mana a cast of the spell costs with the wielded wand's saving.
    [[nodiscard]] uint16_t spellManaCost(uint32_t id) const;
    [[nodiscard]] double castProbability(int32_t circle, double hindrance) const;
    [[nodiscard]] double castProbabilityForRequirement(int32_t requirement, double hindrance) const;
    [[nodiscard]] bool canCast(uint32_t id) const;
    [[nodiscard]] std::string castCheck(uint32_t id) const;

    // Bag: the bag owns its items; adding stores a clone.
    [[nodiscard]] Item* getBagItem(uint64_t index) const;
    bool addToBag(const Item& item);
    bool addToBagIfLight(const Item& item);
    void removeFromBag(uint64_t index, uint64_t n);
    void removeFromBagChecked(uint64_t index, uint64_t n);
    void clearBag();
    [[nodiscard]] int32_t bagCount() const;
    [[nodiscard]] uint32_t bagWeight() const;
    [[nodiscard]] uint64_t carryableCount(const Item& item) const;
    [[nodiscard]] uint64_t countInBag(const Item& item) const;
    [[nodiscard]] uint8_t findInBag(const Item& item) const;
    [[nodiscard]] bool hasMap() const;
    [[nodiscard]] uint8_t findCapeOfDestruction() const;
    [[nodiscard]] uint64_t getBagGold() const;
    [[nodiscard]] static int64_t sumGold(const std::vector<const Item*>& items);
    bool payGold(uint64_t amount);
    [[nodiscard]] uint64_t getRepairTotal() const;

    // Equipment: entries name bag slots; every change rebuilds the model.
    [[nodiscard]] bool canEquip(uint64_t index) const;
    [[nodiscard]] bool canEquipChecked(uint64_t index) const;
    bool equip(uint64_t index);
    bool equipChecked(uint64_t index);
    bool equipIfAllowed(uint64_t index);
    void unequipChest();
    void unequipHauberk();
    void unequipLegs();
    void unequipFeet();
    void unequipHelmet();
    void unequipShield();
    void unequipCape();
    void unequipWeapon();
    // Slot 1..8 in EquipSlot order.
    void unequip(uint32_t slot);
    void clearEquipment();
    // Copies of the worn pieces; the slot's nothing-worn piece when empty.
    [[nodiscard]] Armor getChest() const;
    [[nodiscard]] Armor getHauberk() const;
    [[nodiscard]] Armor getLegs() const;
    [[nodiscard]] Armor getFeet() const;
    [[nodiscard]] Armor getHelmet() const;
    [[nodiscard]] Armor getShield() const;
    [[nodiscard]] Armor getCape() const;
    [[nodiscard]] Weapon getWeapon() const;
    // The worn bag items themselves, or null.
    [[nodiscard]] Armor* wornChest() const;
    [[nodiscard]] Armor* wornHauberk() const;
    [[nodiscard]] Armor* wornLegs() const;
    [[nodiscard]] Armor* wornFeet() const;
    [[nodiscard]] Armor* wornHelmet() const;
    [[nodiscard]] Armor* wornShield() const;
    [[nodiscard]] Armor* wornCape() const;
    [[nodiscard]] Weapon* wieldedWeapon() const;
    [[nodiscard]] bool isEquipped(uint64_t index) const;
    [[nodiscard]] bool hasShieldEquipped() const;
    [[nodiscard]] double averageAbsorption() const;

    // Warehouse: owns its items; never holds a null entry.
    bool addToWarehouse(const Item& item);
    void addToWarehouseUnchecked(const Item& item);
    [[nodiscard]] Item* getWarehouseItem(uint64_t index) const;
    [[nodiscard]] uint64_t warehouseCount() const { return warehouse.size(); }
    void removeFromWarehouse(uint64_t index, uint64_t n);
    void clearWarehouse();
    bool loadWarehouse(const std::vector<BinaryData>& records);

    // Quest progress. Ids 0..799; maxDaily is the caller's daily limit.
    [[nodiscard]] bool isQuestActive(uint32_t id) const;
    [[nodiscard]] bool isQuestCompleted(uint32_t id) const;
    [[nodiscard]] bool isQuestPendingComplete(uint32_t id) const;
    void setQuestPendingComplete(uint32_t id, bool on);
    [[nodiscard]] int32_t getQuestProgress(uint32_t id) const;
    [[nodiscard]] uint8_t dailyQuestsDoneToday() const;
    [[nodiscard]] bool canActivateQuest(const Quest& quest, uint64_t maxDaily) const;
    void activateQuest(const Quest& quest);
    void removeActiveQuest(const Quest& quest);
    [[nodiscard]] bool isQuestReadyToComplete(const Quest& quest, uint64_t maxDaily) const;
    void completeQuest(const Quest& quest);
    bool countKill(const std::map<uint32_t, const Quest*>& quests, uint32_t npcType);
    // True when a slot's quest became pending complete by this update.
    bool updateQuests(const QuestStateBlock& block);
    [[nodiscard]] std::string questActivationText(const Quest& quest, uint64_t maxDaily) const;
    [[nodiscard]] std::string questCompletionText(const Quest& quest, uint64_t maxDaily) const;

    // Appearance; every setter ends with recompute.
    void setGender(uint8_t g);
    void setSkinColour(uint8_t v);
    void nextSkinColour();
    void prevSkinColour();
    void setHairStyle(uint8_t v);
    void nextHairStyle();
    void prevHairStyle();
    void setHairColour(uint8_t v);
    void nextHairColour();
    void prevHairColour();
    void setUnderwearColour(uint8_t v);
    void nextUnderwearColour();
    void prevUnderwearColour();
    // Rebuilds body, hair and worn models and the special-skill glow; no GL.
    void recompute();
    [[nodiscard]] bool isPickId(int32_t id) const;

    // Timed abilities, on the entity clock and the player's timers.
    void activateSpecialSkill(uint32_t seconds);
    [[nodiscard]] bool canUseSpecialSkill() const;
    [[nodiscard]] int32_t specialSkillCooldown() const;
    [[nodiscard]] int32_t specialSkillTimeLeft() const;
    void useSpecialSkill();
    void cancelSpecialSkill();
    void endSpecialSkillCooldown();
    void setUnlimitedSpTime(double seconds);
    [[nodiscard]] uint64_t unlimitedSpTimeLeft() const;
    [[nodiscard]] uint64_t lightTimeLeft() const;
    [[nodiscard]] int32_t oneHourTimeLeft() const;

    // Records: the owner record (51) and the full record (16); loadRecord
    // reads any of the four types by the record's header type.
    [[nodiscard]] BinaryData getOwnerBinary();
    [[nodiscard]] BinaryData getFullBinary();
    bool loadOwner(BinaryData& record);
    bool loadFull(BinaryData& record);
    bool loadRecord(BinaryData& record);

    // Takes over other's game state, keeping this object's model handles
    // and pick id; rebuilds the character model.
    void copyState(const Player& other);

    // Fields, in the order of the character's data model.
    bool isAdmin = false;
    bool adminStatusOff = false;
    bool adminFlag1 = false;
    bool adminFlag2 = false;
    bool adminFlag3 = false;
    bool adminInvisible = false;
    bool statusFlag = true;
    // 0 male, 1 female.
    uint8_t gender = 0;
    uint8_t skinColour = 0;
    uint8_t hairStyle = 0;
    uint8_t hairColour = 0;
    uint8_t underwearColour = 0;
    // -10000..10000.
    int16_t reputation = 0;
    uint8_t tally = 0;
    uint32_t bonusFlags = 0;
    std::string recordText;
    bool isGuildMaster = false;
    std::string guildName;
    uint32_t partyId = 0;
    Timer hourTimer;
    Timer specialSkillTimer;
    uint8_t specialSkillSeconds = 0;
    Timer minutesTimer;
    // Quest q is bit q & 7 of byte q >> 3.
    std::array<uint8_t, 100> questsCompleted{};
    std::array<uint8_t, 100> questsPendingComplete{};
    std::array<uint16_t, 5> activeQuests{kFreeQuestSlot, kFreeQuestSlot, kFreeQuestSlot,
                                        kFreeQuestSlot, kFreeQuestSlot};
    std::array<uint16_t, 5> questProgress{};
    uint8_t dailyQuestCount = 0;
    // utcMonth and utcDay of the stamp; 0xff: none.
    uint8_t dailyQuestMonth = 0xff;
    uint8_t dailyQuestDay = 0xff;
    uint16_t auxValue = 0;
    uint64_t experience = 0;
    uint16_t level = 1;
    uint16_t charisma = 10;
    uint16_t vitality = 10;
    uint16_t dexterity = 10;
    uint16_t strength = 10;
    uint16_t intelligence = 10;
    uint16_t magic = 10;
    uint16_t contribution = 0;
    uint16_t enemyKills = 0;
    // 0..1350.
    uint32_t cappedPoints = 0;
    // 0..100, higher is hungrier.
    uint8_t hunger = 0;
    uint8_t criticalAttacks = 0;
    uint64_t gainedExperience = 0;
    uint64_t auxCounter = 0;
    // effectClock readings.
    double unlimitedSpEnd = 0.0;
    double lightEnd = 0.0;
    std::array<uint8_t, kSkillCount> skills{};
    std::array<uint16_t, kSkillCount> skillExperience{};
    uint8_t selectedSkill = 0;
    // Spell n is bit (n - 1) & 7 of byte (n - 1) >> 3.
    std::array<uint8_t, 15> spells{};
    // Bag index worn in each slot, in EquipSlot order; kNoBagSlot: none.
    std::array<uint8_t, 8> equipment{kNoBagSlot, kNoBagSlot, kNoBagSlot, kNoBagSlot,
                                     kNoBagSlot, kNoBagSlot, kNoBagSlot, kNoBagSlot};
    bool isChampion = false;
    ModelAccess hairModel;
    std::array<ModelAccess, 8> equipmentModels;
    std::array<std::unique_ptr<Item>, kBagSize> bag;
    std::vector<std::unique_ptr<Item>> warehouse;

private:
    // Attributes, skills, bag, equipment, warehouse, quests and copies.
    void copyCommon(const Player& other);
    void setStat(uint16_t& stat, uint16_t value);
    [[nodiscard]] uint16_t statSum() const;
    // Unequips the slot, ending an active special skill of its item.
    void unequipSlot(EquipSlot slot);
    [[nodiscard]] Armor* wornArmor(EquipSlot slot) const;
    // Re-applies the protection (kinds 5, 6, 8, 9, 10) and poison that are
    // still running, so their ground visuals appear.
    void restoreEffects();

private:
    // Appearance, model rebuild, sounds and timed abilities.
    void playNearSound(int32_t soundIndex, const Vec3d& listener) const;

private:
    // Records.
    bool dispatchRecord(BinaryData& record);
};

// Index of an EquipSlot in Player::equipment and Player::equipmentModels.
[[nodiscard]] constexpr size_t equipIndex(EquipSlot slot) {
    return static_cast<size_t>(slot) - 1;
}
