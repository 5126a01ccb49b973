// Writes the quest kit: quest definition files ("<name>.txt") and beside
// each the type-206 record of the same quest ("<name>.rec"), then
// "quests.list" naming them one per line. Each quest is built here in code
// and both files are written from it, so reading a definition file back must
// give a quest equal to its record's. The kit covers a kill quest for each
// kind of citizenship, an item quest and a daily quest, and rewards of every
// kind: a stack, gold, an armour piece with prefix, stat and women's version
// and a weapon with prefix and stat.
//
// Usage: eq_quests_gen <output folder>

#include <charconv>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/file_utils.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/quest.h"
#include "world/weapon.h"

namespace {

// NPC types whose kills the kill quests count.
constexpr int32_t kWolfType = 12;
constexpr int32_t kOrcType = 21;
constexpr int32_t kOgreType = 34;
constexpr int32_t kGiantAntType = 8;

// Item ids of the stacks.
constexpr int32_t kSnakeSkin = 52;
constexpr int32_t kRedPotion = 4;
constexpr int32_t kBluePotion = 6;

// Armour and weapon ids of the pieces.
constexpr int32_t kChainMail = 10;
// kKnightHauberk and kLongSword share the value 1004 without clashing: one goes only to the Armor
// constructor, the other only to the Weapon constructor.
constexpr int32_t kKnightHauberk = 1004;
constexpr int32_t kLongSword = 1004;
constexpr int32_t kDagger = 2;

// Pairs a built quest with its output file stem and the note written after its id; the unique_ptr
// makes it move-only, so kitQuests moves each entry into its vector.
struct KitQuest {
    std::string name;
    // The comment on the id line.
    std::string note;
    std::unique_ptr<Quest> quest;
};

using MakeReward = std::function<std::unique_ptr<Item>()>;

// Returns a factory rather than an item, so each KitRow stays copyable and build makes a fresh
// item each time it calls it; the captures are copies of the arguments.
MakeReward stack(int32_t itemId, uint64_t count) {
    return [=] {
        std::unique_ptr<Item> item = createItem(itemId);
        item->setCount(count);
        return item;
    };
}

MakeReward gold(uint64_t amount) {
    return [=] { return std::make_unique<Gold>(amount); };
}

MakeReward armor(int32_t armorId, ArmorPrefix prefix, float prefixValue, ArmorStat stat,
                 float statValue, bool female) {
    return [=] {
        auto piece = std::make_unique<Armor>(armorId);
        // The prefix and stat enums go in as their int32_t values; optionTokens later writes the
        // flag back as the negation of isMaleVersion().
        piece->setPrefix(static_cast<int32_t>(prefix), prefixValue);
        piece->setStat(static_cast<int32_t>(stat), statValue);
        piece->setFemaleVersion(female);
        return piece;
    };
}

MakeReward weapon(int32_t weaponId, WeaponPrefix prefix, float prefixValue, WeaponStat stat,
                  float statValue) {
    // Weapons carry no women's version, so their option line always ends in 0.
    return [=] {
        auto piece = std::make_unique<Weapon>(weaponId);
        piece->setPrefix(static_cast<int32_t>(prefix), prefixValue);
        piece->setStat(static_cast<int32_t>(stat), statValue);
        return piece;
    };
}

// Who may take a quest.
struct Towns {
    // One flag per town; quests 104 and 105 set all three, and the kill quests 101 to 103 set
    // exactly one each.
    bool neutral;
    bool first;
    bool second;
};

// One kit quest. A kill quest counts kills of requirementType; the others
// are item quests.
struct KitRow {
    const char* name;
    const char* note;
    uint32_t id;
    const char* title;
    const char* description;
    bool daily;
    bool kill;
    Towns towns;
    int32_t requirementType;
    uint16_t requirementAmt;
    uint16_t lvlMin, lvlMax;
    uint32_t fixedExp;
    float expShare;
    uint32_t maxExp;
    uint8_t contribution;
    uint64_t gold;
    // The four reward options in slot order. Rows that list fewer factories leave the rest as
    // empty std::function objects, which test false: quest101 gives one, so its options 2 to 4
    // stay null.
    MakeReward rewards[4];
};

std::vector<KitRow> kitRows() {
    return {
        {"quest101", "kill quest for players without citizenship", 101, "Wolves at the Gate",
         "The wolves of the northern pass grow bold. Thin their pack.", false, true,
         {true, false, false}, kWolfType, 20, 1, 30, 500, 0.05f, 5000, 1, 200,
         {stack(kSnakeSkin, 10)}},
        {"quest102", "kill quest for citizens of the first town", 102, "Orcs of the Eastern Ridge",
         "Orc raiders burn the farms below the ridge. Drive them back.", false, true,
         {false, true, false}, kOrcType, 35, 20, 60, 2000, 0.125f, 40000, 5, 0,
         {gold(500), armor(kChainMail, ArmorPrefix::Light, 14, ArmorStat::DefenseRatio, 21, true)}},
        {"quest103", "kill quest for citizens of the second town", 103, "The Ogre Chieftain",
         "An ogre chieftain has taken the old quarry. Bring him down.", false, true,
         {false, false, true}, kOgreType, 1, 50, 250, 10000, 0.5f, 250000, 12, 5000,
         {weapon(kLongSword, WeaponPrefix::Strong, 21, WeaponStat::HitRatio, 14)}},
        {"quest104", "item quest with rewards in options 2 and 4", 104,
         "Snake Skins for the Tanner",
         "The tanner needs snake skins for the winter coats. Bring her fifteen.", false, false,
         {true, true, true}, 0, 15, 5, 40, 800, 0.0f, 800, 0, 0,
         {nullptr, stack(kRedPotion, 5), nullptr, gold(1500)}},
        {"quest105", "daily kill quest with all four options", 105, "Daily Hunt: Giant Ants",
         "Giant ants swarm the wheat fields again. Clear them out today.", true, true,
         {true, true, true}, kGiantAntType, 50, 10, 1000, 1000, 0.25f, 100000, 3, 1000,
         {stack(kBluePotion, 3), gold(250),
          armor(kKnightHauberk, ArmorPrefix::Strong, 28, ArmorStat::MagicResistance, 35, true),
          weapon(kDagger, WeaponPrefix::Poisonous, 25, WeaponStat::Experience, 7)}},
    };
}

std::unique_ptr<Quest> build(const KitRow& row) {
    auto q = std::make_unique<Quest>();
    q->id = row.id;
    q->title = row.title;
    q->description = row.description;
    q->isDaily = row.daily;
    q->isKillRequirement = row.kill;
    // The item requirement is always the opposite of kill, so each quest has exactly one of the
    // two flags set.
    q->isItemRequirement = !row.kill;
    q->TownNeutral = row.towns.neutral;
    q->Town1 = row.towns.first;
    q->Town2 = row.towns.second;
    q->requirementType = row.requirementType;
    q->requirementAmt = row.requirementAmt;
    q->lvlMin = row.lvlMin;
    q->lvlMax = row.lvlMax;
    q->fixedExpReward = row.fixedExp;
    q->lvlMultExpReward = row.expShare;
    q->maxExpReward = row.maxExp;
    q->contributionReward = row.contribution;
    q->goldReward = row.gold;
    // Pointers to the four option members let one loop fill them by index.
    std::unique_ptr<Item>* options[] = {&q->itemOption1, &q->itemOption2, &q->itemOption3,
                                        &q->itemOption4};
    for (int i = 0; i < 4; ++i) {
        // An empty factory leaves the option's unique_ptr null, which definitionText writes as
        // NULL.
        if (row.rewards[i]) {
            *options[i] = row.rewards[i]();
        }
    }
    return q;
}

std::vector<KitQuest> kitQuests() {
    std::vector<KitQuest> kit;
    for (const KitRow& row : kitRows()) {
        // Each quest is built once here, and both its files are later written from this same
        // object, which keeps the text and the record in step.
        kit.push_back({row.name, row.note, build(row)});
    }
    return kit;
}

// The shortest text that reads back as the same float.
std::string floatText(float value) {
    // With no format given, to_chars writes the shortest form that reads back as the same float,
    // which fits in 32 chars; the output is not null-terminated, so the string ends at result.ptr.
    // 0.125f gives 0.125.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The eight tokens of an option line: count, kind, id, prefix kind and
// value, stat kind and value, women's version.
std::string optionTokens(const Item& item) {
    auto tokens = [](uint64_t count, int kind, int32_t id, int32_t prefixKind, float prefixValue,
                     int32_t statKind, float statValue, bool female) {
        return std::to_string(count) + ' ' + std::to_string(kind) + ' ' + std::to_string(id) +
               ' ' + std::to_string(prefixKind) + ' ' + floatText(prefixValue) + ' ' +
               std::to_string(statKind) + ' ' + floatText(statValue) + ' ' + (female ? '1' : '0');
    };
    // Armor is tried first, then Weapon; anything else takes the plain form, with its own count
    // and id and a zeroed prefix and stat. Kind 1 marks armour, 2 a weapon and 0 a stack, and a
    // piece's count is written as 1.
    if (const auto* a = dynamic_cast<const Armor*>(&item)) {
        return tokens(1, 1, a->getArmorId(), a->getPrefixKind(), a->getPrefixValue(),
                      a->getStatKind(), a->getStatValue(), !a->isMaleVersion());
    }
    if (const auto* w = dynamic_cast<const Weapon*>(&item)) {
        return tokens(1, 2, w->getWeaponId(), w->getPrefixKind(), w->getPrefixValue(),
                      w->getStatKind(), w->getStatValue(), false);
    }
    // For stack(kSnakeSkin, 10) this gives "10 0 <id> 0 0 0 0 0", since floatText(0.0f) is "0".
    return tokens(item.getCount(), 0, item.getItemId(), 0, 0.0f, 0, 0.0f, false);
}

std::string definitionText(const KitQuest& kit) {
    const Quest& q = *kit.quest;
    auto flag = [](bool on) { return on ? "1" : "0"; };
    std::string text;
    auto line = [&text](const std::string& content) { text += content + '\n'; };
    // The first line is the id, then the note after " // "; the lines after it come in a fixed
    // order: title, description, then the key=value settings.
    line(std::to_string(q.id) + " // " + kit.note);
    line(q.title);
    line(q.description);
    line(std::string("isDaily=") + flag(q.isDaily));
    // The requirement kind is written as a bare keyword, not as key=value, and the kill form adds
    // a note.
    line(q.isKillRequirement ? "isKillRequirement // kills of requirementType count"
                             : "isItemRequirement");
    line(std::string("TownNeutral=") + flag(q.TownNeutral));
    line(std::string("Town1=") + flag(q.Town1));
    line(std::string("Town2=") + flag(q.Town2));
    line("requirementType=" + std::to_string(q.requirementType));
    line("requirementAmt=" + std::to_string(q.requirementAmt));
    line("lvlMin=" + std::to_string(q.lvlMin));
    line("lvlMax=" + std::to_string(q.lvlMax));
    line("fixedExpReward=" + std::to_string(q.fixedExpReward));
    // floatText is used rather than to_string, whose six fixed decimals would cut a share such as
    // 0.0000001 to 0.000000.
    line("lvlMultExpReward=" + floatText(q.lvlMultExpReward) +
         " // share of the experience to the next level");
    line("maxExpReward=" + std::to_string(q.maxExpReward));
    line("contributionReward=" + std::to_string(q.contributionReward));
    line("goldReward=" + std::to_string(q.goldReward));
    const Item* options[] = {q.itemOption1.get(), q.itemOption2.get(), q.itemOption3.get(),
                             q.itemOption4.get()};
    for (int i = 0; i < 4; ++i) {
        const std::string key = "itemOption" + std::to_string(i + 1) + "=";
        // An empty slot is written as NULL; a filled one as its eight tokens and, after " // ",
        // its display name.
        line(options[i] == nullptr ? key + "NULL"
                                   : key + optionTokens(*options[i]) + " // " +
                                         options[i]->getDisplayName());
    }
    return text;
}

bool writeText(const std::string& path, const std::string& text) {
    // Binary mode keeps each '\n' as one byte on every platform; the stream state reports a failed
    // open or write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// Exit code 2 means wrong usage and 1 a failed folder, file or list write; 0 means every file was
// written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: eq_quests_gen <output folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    if (!createDirectories(folder)) {
        std::cerr << "eq_quests_gen: cannot create " << folder << '\n';
        return 1;
    }
    std::string list;
    for (const KitQuest& kit : kitQuests()) {
        const std::string base = folder + "/" + kit.name;
        // The text file is written first, then the record, uncompressed; the first failure stops
        // the run with 1, leaving earlier files in place and no quests.list.
        if (!writeText(base + ".txt", definitionText(kit)) ||
            !kit.quest->toBinary().save(base + ".rec", false)) {
            std::cerr << "eq_quests_gen: cannot write " << base << '\n';
            return 1;
        }
        // A name enters the list only after both its files were written.
        list += kit.name + '\n';
    }
    if (!writeText(folder + "/quests.list", list)) {
        std::cerr << "eq_quests_gen: cannot write the list in " << folder << '\n';
        return 1;
    }
    return 0;
}
