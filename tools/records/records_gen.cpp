// Writes the record kit: a few characters, each as its owner record
// ("<name>.51.rec"), its full record ("<name>.16.rec") and the two records
// other players see of it ("<name>.15.rec", "<name>.118.rec"), and NPCs of
// several kinds as their NPC records ("<name>.86.rec"), then "records.list"
// naming every file, one a line. Every record is written by the client's
// own writers and read back before it is kept.
//
// The characters: Ann, a female guild master of Arbranau in battle stance
// with worn chain mail, helmet and long sword, a shield in her bag, potions,
// arrows and gold, a warehouse of every item class, a defense shield, two
// quests under way and a daily quest done; Bram, a male citizen of Ecdelton
// in full-body armour with a long bow, hauberk, leggings and boots; Cora, a
// female drifter bare to the underwear with a wand, poisoned and lit, one
// quest under way; Dain, a male champion of Ecdelton with the Champion's
// Cape and an axe, hostile, with a running skill power; Edda, a female
// crafter of Arbranau with a full bag of 50 items: three loose plate mails of
// one kind, potions, gold, a dye, a map, the alchemy bowl, the hammer, both
// upgrade stones, 25 steel and 5 copper bars, a hauberk, and worn chain
// mail, leggings, boots, helmet, shield and long sword, with manufacturing
// 25 and alchemy 20.
//
// The NPCs: monsters (the wolf of a type that beginners meet, one ranged),
// a mining rock, a fishing spot and a quest giver of Ecdelton; and two tiles
// north and south of Ann's start tile (42, 57), so that none stands on it,
// a keeper of each panel kind, a quest giver of her town and a dead orc.
//
// Loose items, for the test peers' item messages: a stack of red potions,
// gold, a women's Strong chain mail and a Sharp long sword, each in its
// id-only, normal and full record ("<name>.<type>.rec": the twelve item
// record types), and the id-only records of the pieces that stand for
// nothing worn in each equipment slot ("empty-<slot>.22.rec",
// "bare-hand.38.rec"), listed in "items.list" (records.list keeps to
// characters and NPCs).
//
// Times are taken on a clock that stands still, so the files are the same
// on every run.
//
// It also writes one record from fields given on its command line, for tests
// that need a character or an NPC the kit does not hold (see kUsage).

#include <array>
#include <charconv>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "core/binary_data.h"
#include "core/file_utils.h"
#include "core/timer.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/item_record.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr const char* kUsage =
    "usage: eq_records_gen <output folder>\n"
    "       eq_records_gen --record <type> <file> [field=value ...]\n"
    "The first form writes the record kit into the folder. The second writes one\n"
    "record to <file>: a character's owner (51), visible (15) or visible with\n"
    "protection (118) record, or an NPC's record (86), from a fresh character or\n"
    "NPC given these fields (values are decimal, texts as they are):\n"
    "  characters: name, x, z (tile), level (1..max level, owner record only),\n"
    "              gender (0..1), skin (0..7), hairStyle, hairColour,\n"
    "              underwear (0..15 each), town (0..2)\n"
    "  NPCs:       name, x, z (tile), id, npcType (0..78), town (0..2),\n"
    "              hostile (0..1)\n";

class StillClock : public MsClock {
public:
    uint64_t nowMs() override { return 1000; }
};

// Item ids of the stacks.
constexpr int32_t kRedPotion = 4;
constexpr int32_t kBluePotion = 6;
constexpr int32_t kMap = 26;
constexpr int32_t kSnakeSkin = 52;
constexpr int32_t kArrow = 165;
constexpr int32_t kDye = 125;
constexpr int32_t kAlchemyBowl = 89;
constexpr int32_t kHammer = 90;
constexpr int32_t kSteelBar = 107;
constexpr int32_t kCopperBar = 108;
constexpr int32_t kWeaponStone = 160;
constexpr int32_t kArmourStone = 161;

// Armour ids.
constexpr int32_t kTunic = 2;
constexpr int32_t kChainMail = 10;
constexpr int32_t kPlateMail = 11;
constexpr int32_t kFullBody = 19;
constexpr int32_t kHauberk = 1001;
constexpr int32_t kLeggings = 2001;
constexpr int32_t kBoots = 5001;
constexpr int32_t kHelmet = 3001;
constexpr int32_t kShield = 4001;
constexpr int32_t kChampionsCapeOfTown1 = 6004;

// Weapon ids.
constexpr int32_t kLongSword = 1004;
constexpr int32_t kLightAxe = 3002;
constexpr int32_t kLongBow = 5002;
constexpr int32_t kWand = 6002;

// Quest ids of the quest kit.
constexpr uint16_t kWolfQuest = 101;
constexpr uint16_t kOrcQuest = 102;
constexpr uint16_t kItemQuest = 104;
constexpr uint16_t kDailyQuest = 105;

std::unique_ptr<Item> stack(int32_t itemId, uint64_t count) {
    std::unique_ptr<Item> item = createItem(itemId);
    item->setCount(count);
    return item;
}

std::unique_ptr<Armor> armor(int32_t armorId, bool female, ArmorPrefix prefix = ArmorPrefix::None,
                             float prefixValue = 0.0f) {
    auto piece = std::make_unique<Armor>(armorId);
    piece->setFemaleVersion(female);
    piece->setPrefix(static_cast<int32_t>(prefix), prefixValue);
    return piece;
}

std::unique_ptr<Weapon> weapon(int32_t weaponId, WeaponPrefix prefix = WeaponPrefix::None,
                               float prefixValue = 0.0f) {
    auto piece = std::make_unique<Weapon>(weaponId);
    piece->setPrefix(static_cast<int32_t>(prefix), prefixValue);
    return piece;
}

// Puts an item into a bag slot.
void carry(Player& p, uint8_t index, std::unique_ptr<Item> item) {
    p.bag[index] = std::move(item);
}

// Puts an item into a bag slot and wears it in the equipment slot.
void wear(Player& p, uint8_t index, EquipSlot slot, std::unique_ptr<Item> item) {
    carry(p, index, std::move(item));
    p.equipment[equipIndex(slot)] = index;
}

// What every character has: name, looks, town and place, level and
// experience, the six stats, the skill it trains and its vitals.
struct Basics {
    const char* name;
    uint8_t gender;
    uint8_t skin;
    uint8_t hairStyle;
    uint8_t hairColour;
    uint8_t underwear;
    uint8_t town;
    int16_t tileX;
    int16_t tileZ;
    uint16_t level;
    uint64_t experience;
    // CHR, VIT, DEX, STR, INT, MAG.
    std::array<uint16_t, 6> stats;
    Skill skill;
    uint8_t skillValue;
    std::array<uint32_t, 3> hpMpSp;
};

std::unique_ptr<Player> character(const Basics& c) {
    auto p = std::make_unique<Player>(c.name);
    p->gender = c.gender;
    p->skinColour = c.skin;
    p->hairStyle = c.hairStyle;
    p->hairColour = c.hairColour;
    p->underwearColour = c.underwear;
    p->town = c.town;
    p->setTilePosition(c.tileX, c.tileZ);
    p->level = c.level;
    p->experience = c.experience;
    uint16_t* const stats[] = {&p->charisma, &p->vitality,     &p->dexterity,
                               &p->strength, &p->intelligence, &p->magic};
    for (size_t i = 0; i < c.stats.size(); ++i) {
        *stats[i] = c.stats[i];
    }
    p->skills[static_cast<size_t>(c.skill)] = c.skillValue;
    p->selectedSkill = static_cast<uint8_t>(c.skill);
    p->hp = c.hpMpSp[0];
    p->mp = c.hpMpSp[1];
    p->sp = c.hpMpSp[2];
    return p;
}

void setQuest(Player& p, size_t slot, uint16_t id, uint16_t progress) {
    p.activeQuests[slot] = id;
    p.questProgress[slot] = progress;
}

void markCompleted(Player& p, uint16_t id) {
    p.questsCompleted[id >> 3] |= static_cast<uint8_t>(1 << (id & 7));
}

std::unique_ptr<Player> ann() {
    auto p = character({"Ann", 1, 3, 2, 7, 5, 2, 42, 57, 20, 20000, {12, 40, 30, 55, 15, 15},
                        Skill::LongSword, 62, {180, 60, 150}});
    p->guildName = "Wardens";
    p->isGuildMaster = true;
    p->battleMode = true;
    p->facing = 1.5707964f;
    p->contribution = 120;
    p->hunger = 15;
    p->criticalAttacks = 4;
    p->skills[static_cast<size_t>(Skill::Shield)] = 45;
    p->skills[static_cast<size_t>(Skill::Archery)] = 20;
    p->skillExperience[static_cast<size_t>(Skill::LongSword)] = 1450;
    p->spells[0] = 0x07;
    // Recall, so the client's tests find a spell in the book's second circle.
    p->learnSpell(13);
    carry(*p, 0, stack(kRedPotion, 20));
    carry(*p, 1, stack(kBluePotion, 15));
    carry(*p, 2, stack(kArrow, 200));
    carry(*p, 3, std::make_unique<Gold>(12345));
    wear(*p, 4, EquipSlot::Chest, armor(kChainMail, true, ArmorPrefix::Strong, 20.0f));
    wear(*p, 5, EquipSlot::Helmet, armor(kHelmet, false));
    wear(*p, 6, EquipSlot::Weapon, weapon(kLongSword, WeaponPrefix::Sharp, 10.0f));
    carry(*p, 7, armor(kShield, false));
    carry(*p, 8, stack(kMap, 1));
    p->warehouse.push_back(std::make_unique<Gold>(250000));
    p->warehouse.push_back(armor(kPlateMail, true));
    p->warehouse.push_back(weapon(kLongBow));
    p->warehouse.push_back(stack(kSnakeSkin, 40));
    p->applyEffect(8, 45.0);
    p->protectionValue = 10;
    setQuest(*p, 0, kWolfQuest, 3);
    setQuest(*p, 1, kItemQuest, 1);
    markCompleted(*p, kDailyQuest);
    p->dailyQuestCount = 1;
    p->dailyQuestMonth = 12;
    p->dailyQuestDay = 15;
    return p;
}

std::unique_ptr<Player> bram() {
    auto p = character({"Bram", 0, 1, 5, 2, 9, 1, 120, 88, 35, 110000, {10, 50, 60, 70, 10, 10},
                        Skill::Archery, 78, {260, 40, 200}});
    wear(*p, 0, EquipSlot::Chest, armor(kFullBody, false));
    carry(*p, 1, armor(kHauberk, false));
    carry(*p, 2, armor(kLeggings, false));
    wear(*p, 3, EquipSlot::Feet, armor(kBoots, false));
    wear(*p, 4, EquipSlot::Weapon, weapon(kLongBow));
    carry(*p, 10, stack(kArrow, 250));
    carry(*p, 11, stack(kArrow, 120));
    carry(*p, 12, std::make_unique<Gold>(500));
    carry(*p, 20, stack(kRedPotion, 5));
    p->warehouse.push_back(armor(kTunic, false));
    p->warehouse.push_back(stack(kBluePotion, 30));
    setQuest(*p, 0, kOrcQuest, 5);
    return p;
}

std::unique_ptr<Player> cora() {
    auto p = character({"Cora", 1, 6, 9, 12, 11, 0, 15, 30, 8, 1470, {10, 15, 10, 12, 40, 45},
                        Skill::Magic, 35, {40, 120, 50}});
    p->facing = 3.1415927f;
    p->spells[0] = 0xFF;
    p->spells[1] = 0x03;
    wear(*p, 0, EquipSlot::Weapon, weapon(kWand));
    carry(*p, 1, stack(kBluePotion, 8));
    carry(*p, 2, std::make_unique<Gold>(75));
    p->applyEffect(2, 20.0);
    p->poisonValue = 4;
    p->lightEnd = p->effectClock.getSeconds() + 600.0;
    setQuest(*p, 0, kWolfQuest, 1);
    return p;
}

std::unique_ptr<Player> dain() {
    auto p = character({"Dain", 0, 4, 1, 3, 2, 1, 64, 64, 60, 3000000, {20, 80, 60, 100, 20, 20},
                        Skill::AxeAttack, 90, {400, 80, 300}});
    p->hostile = true;
    p->isChampion = true;
    p->reputation = -40;
    p->enemyKills = 150;
    wear(*p, 0, EquipSlot::Chest, armor(kPlateMail, false));
    wear(*p, 1, EquipSlot::Cape, armor(kChampionsCapeOfTown1, false));
    wear(*p, 2, EquipSlot::Weapon, weapon(kLightAxe));
    carry(*p, 3, std::make_unique<Gold>(90000));
    p->specialSkillSeconds = 60;
    p->specialSkillTimer.setSeconds(15.0);
    p->unlimitedSpEnd = p->effectClock.getSeconds() + 1200.0;
    setQuest(*p, 0, kOrcQuest, 9);
    setQuest(*p, 2, kWolfQuest, 2);
    return p;
}

std::unique_ptr<Player> edda() {
    auto p = character({"Edda", 1, 2, 4, 5, 3, 2, 44, 57, 30, 60000, {15, 45, 40, 60, 20, 20},
                        Skill::Manufacturing, 25, {220, 70, 180}});
    p->skills[static_cast<size_t>(Skill::Alchemy)] = 20;
    uint8_t slot = 0;
    for (int i = 0; i < 3; ++i) {
        carry(*p, slot++, armor(kPlateMail, true));
    }
    carry(*p, slot++, stack(kRedPotion, 20));
    carry(*p, slot++, std::make_unique<Gold>(4321));
    carry(*p, slot++, stack(kDye, 1));
    carry(*p, slot++, stack(kMap, 1));
    for (const int32_t tool : {kAlchemyBowl, kHammer, kWeaponStone, kArmourStone}) {
        carry(*p, slot++, stack(tool, 1));
    }
    for (int i = 0; i < 25; ++i) {
        carry(*p, slot++, stack(kSteelBar, 1));
    }
    for (int i = 0; i < 5; ++i) {
        carry(*p, slot++, stack(kCopperBar, 1));
    }
    wear(*p, slot++, EquipSlot::Chest, armor(kChainMail, true));
    carry(*p, slot++, armor(kHauberk, true));
    wear(*p, slot++, EquipSlot::Legs, armor(kLeggings, true));
    wear(*p, slot++, EquipSlot::Feet, armor(kBoots, false));
    wear(*p, slot++, EquipSlot::Helmet, armor(kHelmet, true));
    wear(*p, slot++, EquipSlot::Shield, armor(kShield, false));
    wear(*p, slot++, EquipSlot::Weapon, weapon(kLongSword));
    carry(*p, slot++, stack(kBluePotion, 12));
    carry(*p, slot++, stack(kArrow, 100));
    return p;
}

struct KitNpc {
    const char* file;
    const char* name;
    uint16_t type;
    uint32_t id;
    int16_t tileX;
    int16_t tileZ;
    uint8_t town;
    bool hostile;
    bool dead = false;
};

// Towns: 1 Ecdelton, 2 Arbranau (Ann's), 0 none.
const KitNpc kNpcs[] = {
    {"wolf", "Wolf", 12, 1001, 30, 40, 0, true},
    {"orc", "Orc", 21, 1002, 33, 41, 0, true},
    {"ogre", "Ogre", 34, 1003, 36, 44, 0, true},
    {"archer", "Dark Archer", 41, 1004, 38, 45, 0, true},
    {"shopkeeper", "Shopkeeper", 52, 2001, 40, 59, 1, false},
    {"trader", "Trader", 54, 2004, 41, 59, 0, false},
    {"warehouse-keeper", "Warehouse Keeper", 56, 2002, 42, 59, 2, false},
    {"alchemist", "Alchemist", 58, 2005, 43, 59, 0, false},
    {"town-official", "Town Official", 60, 2006, 44, 59, 2, false},
    {"guild-keeper", "Guild Keeper", 62, 2007, 40, 55, 0, false},
    {"town-quest-giver", "Town Quest Giver", 70, 2008, 41, 55, 2, false},
    {"dead-orc", "Fallen Orc", 21, 1005, 44, 55, 0, true, true},
    {"quest-giver", "Quest Giver", 70, 2003, 24, 20, 1, false},
    {"mining-rock", "Rock", 64, 3001, 50, 50, 0, false},
    {"fishing-spot", "Fishing Spot", 67, 3002, 60, 12, 0, false},
};

// Rebuilding a player's model looks up models that are not loaded here and
// prints a line for each. Such lines are held back while the kit is made
// and shown only when it fails, before the line that says why.
class HeldBackErrors {
public:
    HeldBackErrors() : previous(std::cerr.rdbuf(held.rdbuf())) {}
    ~HeldBackErrors() { std::cerr.rdbuf(previous); }
    HeldBackErrors(const HeldBackErrors&) = delete;
    HeldBackErrors& operator=(const HeldBackErrors&) = delete;

    // Shows what was held back and the failure; the result is the exit code.
    int fail(const std::string& why) {
        std::cerr.rdbuf(previous);
        std::cerr << held.str() << "eq_records_gen: " << why << '\n';
        return 1;
    }

private:
    std::ostringstream held;
    std::streambuf* previous;
};

// Reads the record back with the reader its type names and saves it; the
// failure, or nothing.
std::string keep(const std::string& folder, const std::string& file, BinaryData record,
                 const std::function<bool(BinaryData&)>& readBack, std::string& list) {
    if (!readBack(record)) {
        return file + " does not read back";
    }
    if (!record.save(folder + "/" + file, false)) {
        return "cannot write " + file;
    }
    list += file + '\n';
    return {};
}

bool readPlayer(BinaryData& record) {
    Player p;
    return p.loadRecord(record);
}

bool readNpc(BinaryData& record) {
    const std::unique_ptr<Npc> npc(createNpcFromBinary(record));
    return npc != nullptr && npc->load(record);
}

bool readItemBack(BinaryData& record) {
    bool ok = false;
    const std::unique_ptr<Item> item = readItem(record, ok);
    return item != nullptr && ok;
}

// The loose items; the failure, or nothing.
std::string keepItems(const std::string& folder) {
    std::string list;
    const std::pair<const char*, std::unique_ptr<Item>> items[] = {
        {"red-potion", stack(kRedPotion, 5)},
        {"gold", std::make_unique<Gold>(1500)},
        {"chain-mail", armor(kChainMail, true, ArmorPrefix::Strong, 20.0f)},
        {"long-sword", weapon(kLongSword, WeaponPrefix::Sharp, 10.0f)},
    };
    for (const auto& [name, item] : items) {
        const std::string base = std::string(name) + ".";
        for (BinaryData record : {item->getIdBinary(), item->getBinary(), item->getFullBinary()}) {
            const std::string file = base + std::to_string(record.getType()) + ".rec";
            const std::string why = keep(folder, file, std::move(record), readItemBack, list);
            if (!why.empty()) {
                return why;
            }
        }
    }
    // Slot order: chest, hauberk, legs, feet, helmet, shield, cape.
    const std::pair<const char*, int32_t> empty[] = {
        {"chest", 1},     {"hauberk", 1000}, {"legs", 2000}, {"feet", 5000},
        {"helmet", 3000}, {"shield", 4000},  {"cape", 6000}};
    for (const auto& [slot, armorId] : empty) {
        const std::string why = keep(folder, std::string("empty-") + slot + ".22.rec",
                                     Armor(armorId).getIdBinary(), readItemBack, list);
        if (!why.empty()) {
            return why;
        }
    }
    const std::string why = keep(folder, "bare-hand.38.rec", Weapon().getIdBinary(), readItemBack, list);
    if (!why.empty()) {
        return why;
    }
    std::ofstream out(folder + "/items.list", std::ios::binary | std::ios::trunc);
    out << list;
    return out ? "" : "cannot write the item list in " + folder;
}

// The fields of one record given on the command line, by name; each is
// taken out as it is applied, so what is left was not understood.
class GivenFields {
public:
    // False, with the reason, for an argument that is not "name=value" or a
    // name given twice.
    bool parse(int argc, char** argv, int first, std::string& why) {
        for (int i = first; i < argc; ++i) {
            const std::string arg = argv[i];
            const size_t eq = arg.find('=');
            if (eq == std::string::npos || eq == 0) {
                why = "not a field: " + arg;
                return false;
            }
            if (!values.emplace(arg.substr(0, eq), arg.substr(eq + 1)).second) {
                why = "field given twice: " + arg.substr(0, eq);
                return false;
            }
        }
        return true;
    }

    void text(const char* name, std::string& out) {
        const auto it = values.find(name);
        if (it != values.end()) {
            out = it->second;
            values.erase(it);
        }
    }

    // A decimal integer within [low, high] into out; a field that is not
    // one is remembered as the failure.
    template <class T>
    void number(const char* name, int64_t low, int64_t high, T& out) {
        const auto it = values.find(name);
        if (it == values.end()) {
            return;
        }
        const std::string& v = it->second;
        int64_t n = 0;
        const auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (err != std::errc() || end != v.data() + v.size() || n < low || n > high) {
            bad += std::string(bad.empty() ? "" : ", ") + name + "=" + v + " (" +
                   std::to_string(low) + ".." + std::to_string(high) + ")";
        } else {
            out = static_cast<T>(n);
        }
        values.erase(it);
    }

    [[nodiscard]] bool has(const char* name) const { return values.count(name) != 0; }

    // Empty when every field was taken and held a value in range.
    [[nodiscard]] std::string failure() const {
        std::string why = bad.empty() ? "" : "out of range or not a number: " + bad;
        for (const auto& [name, value] : values) {
            why += (why.empty() ? "unknown field: " : "; unknown field: ") + name;
        }
        return why;
    }

private:
    std::map<std::string, std::string> values;
    std::string bad;
};

// The character of the given fields (name, place, level, looks, town); the
// rest is a fresh level-1 character's.
std::unique_ptr<Player> givenCharacter(GivenFields& fields) {
    auto p = std::make_unique<Player>();
    fields.text("name", p->name);
    int16_t tileX = static_cast<int16_t>(p->position.x);
    int16_t tileZ = static_cast<int16_t>(p->position.z);
    fields.number("x", INT16_MIN, INT16_MAX, tileX);
    fields.number("z", INT16_MIN, INT16_MAX, tileZ);
    p->setTilePosition(tileX, tileZ);
    uint16_t level = p->level;
    fields.number("level", 1, Player::maxLevel(), level);
    p->setLevel(level);
    // The ranges are the bits the records keep of each.
    fields.number("gender", 0, 1, p->gender);
    fields.number("skin", 0, 7, p->skinColour);
    fields.number("hairStyle", 0, 15, p->hairStyle);
    fields.number("hairColour", 0, 15, p->hairColour);
    fields.number("underwear", 0, 15, p->underwearColour);
    fields.number("town", 0, 2, p->town);
    return p;
}

std::unique_ptr<Npc> givenNpc(GivenFields& fields) {
    uint16_t type = 0;
    fields.number("npcType", 0, kNpcTypeCount - 1, type);
    std::unique_ptr<Npc> npc(createNpc(type));
    fields.text("name", npc->name);
    fields.number("id", 0, UINT32_MAX, npc->npcId);
    int16_t tileX = static_cast<int16_t>(npc->position.x);
    int16_t tileZ = static_cast<int16_t>(npc->position.z);
    fields.number("x", INT16_MIN, INT16_MAX, tileX);
    fields.number("z", INT16_MIN, INT16_MAX, tileZ);
    npc->setTilePosition(tileX, tileZ);
    fields.number("town", 0, 2, npc->town);
    uint8_t hostile = npc->hostile ? 1 : 0;
    fields.number("hostile", 0, 1, hostile);
    npc->hostile = hostile == 1;
    return npc;
}

// eq_records_gen --record <type> <file> [field=value ...] (argc >= 4): the
// exit code.
int writeOneRecord(int argc, char** argv, HeldBackErrors& errors) {
    const std::string type = argv[2];
    const std::string path = argv[3];
    GivenFields fields;
    std::string why;
    if (!fields.parse(argc, argv, 4, why)) {
        return errors.fail(why);
    }
    BinaryData record;
    std::function<bool(BinaryData&)> readBack;
    if (type == "86") {
        record = givenNpc(fields)->getBaseBinary();
        readBack = readNpc;
    } else if (type == "51" || type == "15" || type == "118") {
        // Only the owner record carries the experience the level comes from.
        if (type != "51" && fields.has("level")) {
            return errors.fail("the " + type + " record carries no level");
        }
        const std::unique_ptr<Player> p = givenCharacter(fields);
        record = type == "51" ? p->getOwnerBinary()
                 : type == "15" ? p->getBaseBinary()
                                : p->getBinary();
        readBack = readPlayer;
    } else {
        return errors.fail("no record type " + type + " here (51, 15, 118 or 86)");
    }
    if (!fields.failure().empty()) {
        return errors.fail(fields.failure());
    }
    if (!readBack(record)) {
        return errors.fail("the record does not read back");
    }
    if (!record.save(path, false)) {
        return errors.fail("cannot write " + path);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool oneRecord = argc >= 4 && std::string(argv[1]) == "--record";
    if (argc != 2 && !oneRecord) {
        std::cerr << kUsage;
        return 2;
    }
    StillClock still;
    Timer::setClock(&still);
    HeldBackErrors errors;
    if (oneRecord) {
        return writeOneRecord(argc, argv, errors);
    }
    const std::string folder = argv[1];
    if (!createDirectories(folder)) {
        return errors.fail("cannot create " + folder);
    }
    std::string list;
    const std::pair<const char*, std::unique_ptr<Player> (*)()> characters[] = {
        {"ann", ann}, {"bram", bram}, {"cora", cora}, {"dain", dain}, {"edda", edda}};
    for (const auto& [file, make] : characters) {
        const std::unique_ptr<Player> p = make();
        const std::string base = file;
        for (const std::string& why :
             {keep(folder, base + ".51.rec", p->getOwnerBinary(), readPlayer, list),
              keep(folder, base + ".16.rec", p->getFullBinary(), readPlayer, list),
              keep(folder, base + ".15.rec", p->getBaseBinary(), readPlayer, list),
              keep(folder, base + ".118.rec", p->getBinary(), readPlayer, list)}) {
            if (!why.empty()) {
                return errors.fail(why);
            }
        }
    }
    for (const KitNpc& kit : kNpcs) {
        const std::unique_ptr<Npc> npc(createNpc(kit.type));
        npc->npcId = kit.id;
        npc->name = kit.name;
        npc->setTilePosition(kit.tileX, kit.tileZ);
        npc->town = kit.town;
        npc->hostile = kit.hostile;
        if (kit.dead) {
            npc->hp = 0;
        }
        const std::string why =
            keep(folder, std::string(kit.file) + ".86.rec", npc->getBaseBinary(), readNpc, list);
        if (!why.empty()) {
            return errors.fail(why);
        }
    }
    const std::string itemsWhy = keepItems(folder);
    if (!itemsWhy.empty()) {
        return errors.fail(itemsWhy);
    }
    std::ofstream out(folder + "/records.list", std::ios::binary | std::ios::trunc);
    out << list;
    if (!out) {
        return errors.fail("cannot write the list in " + folder);
    }
    return 0;
}
