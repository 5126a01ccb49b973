#include <array>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "world/armor.h"
#include "world/quest.h"
#include "world/weapon.h"

// A quest definition file: 21 lines, one field (or the two requirement
// flags) each, in a fixed order; "//" starts a comment to the end of its
// line and every line counts, empty ones included:
//   1 id                      12 lvlMax=<n>
//   2 title                   13 fixedExpReward=<n>
//   3 description             14 lvlMultExpReward=<fraction>
//   4 isDaily=<c>             15 maxExpReward=<n>
//   5 isKillRequirement       16 contributionReward=<n>
//     or isItemRequirement    17 goldReward=<n>
//   6 TownNeutral=0|1         18-21 itemOption1=NULL, or itemOption1= and
//   7 Town1=0|1                 count kind id prefixKind prefixValue
//   8 Town2=0|1                 statKind statValue female (kind 0 an item,
//   9 requirementType=<n>       1 armour, 2 a weapon); itemOption2..4 alike
//  10 requirementAmt=<n>
//  11 lvlMin=<n>
// Numbers convert as the C library reads them (leading blanks, the number,
// anything after it ignored); the 16- and 8-bit fields keep the low bits of
// a 32-bit value.

namespace {

constexpr size_t kDefinitionLines = 21;
constexpr size_t kFirstOptionLine = 18;
constexpr size_t kOptionTokens = 8;

// The messages of one line: not in its form, its number not converting, and
// missing at the end of the file. Each follows the file name (and, for the
// first two, the line number).
struct LineMessages {
    const char* bad;
    const char* conversion;
    const char* missing;
};

constexpr std::array<LineMessages, kDefinitionLines> kMessages = {{
    {": bad quest id", ": failed to convert quest id", ": missing quest id"},
    {": bad title", "", ": missing title"},
    {": bad description", "", ": missing description"},
    {": bad daily def", "", ": missing daily"},
    {": bad kill/item req", "", ": missing kill/item req"},
    {": bad TownNeutral req", "", ": missing TnNeutral req"},
    {": bad Town1 req", "", ": missing Town1 req"},
    {": bad Town2 req", "", ": missing Town2 req"},
    {": bad req type", ": bad req type conversion", ": missing req type"},
    {": bad req amt", ": bad req amt conversion", ": missing req amt"},
    {": bad lvl min", ": bad lvl min conversion", ": missing lvl min"},
    {": bad lvl max", ": bad lvl max conversion", ": missing lvl max"},
    {": bad fixed exp", ": bad fixed exp conversion", ": missing fixed exp"},
    {": bad lvl mult exp", ": bad lvl mult exp conversion", ": missing mult exp"},
    {": bad max exp", ": bad max exp conversion", ": missing max exp"},
    {": bad contribution", ": bad contribution conversion", ": missing contribution"},
    {": bad gold", ": bad gold conversion", ": missing gold"},
    {": bad item option 1", ": bad item option 1 parsing", ": missing item option1"},
    {": bad item option 2", ": bad item option 2 parsing", ": missing item option2"},
    {": bad item option 3", ": bad item option 3 parsing", ": missing item option3"},
    {": bad item option 4", ": bad item option 4 parsing", ": missing item option4"},
}};

// Whether a line was accepted, and what to print after its number when not
// (nothing when the check already printed its own line).
struct Verdict {
    bool accepted = false;
    std::string message;
};

Verdict accept() { return {true, {}}; }
Verdict reject(std::string message) { return {false, std::move(message)}; }

// The line's trailing carriage return (a file written with CR LF line
// ends), then its comment, removed.
void stripLine(std::string& line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    const size_t comment = line.find("//");
    if (comment != std::string::npos) {
        line.erase(comment);
    }
}

// The three kinds of number a line holds, converted as the C library reads
// them.
bool parseNumber(const std::string& text, int32_t& value) { return parseConfigInt(text, value); }
bool parseNumber(const std::string& text, float& value) { return parseConfigFloat(text, value); }
bool parseNumber(const std::string& text, uint64_t& value) { return parseConfigU64(text, value); }

// `key` followed by a number; store receives it.
template <typename T>
Verdict numberAfter(Quest& quest, const std::string& line, std::string_view key,
                    const LineMessages& messages, void (*store)(Quest&, T)) {
    if (!line.starts_with(key)) {
        return reject(messages.bad);
    }
    T value{};
    if (!parseNumber(line.substr(key.size()), value)) {
        return reject(messages.conversion);
    }
    store(quest, value);
    return accept();
}

// Lines 9 to 17: a key and a number, of which the 16- and 8-bit fields keep
// the low bits.
struct NumberLine {
    const char* key;
    std::variant<void (*)(Quest&, int32_t), void (*)(Quest&, float), void (*)(Quest&, uint64_t)>
        store;
};

const NumberLine kNumberLines[] = {
    {"requirementType=", +[](Quest& q, int32_t v) { q.requirementType = v; }},
    {"requirementAmt=", +[](Quest& q, int32_t v) { q.requirementAmt = static_cast<uint16_t>(v); }},
    {"lvlMin=", +[](Quest& q, int32_t v) { q.lvlMin = static_cast<uint16_t>(v); }},
    {"lvlMax=", +[](Quest& q, int32_t v) { q.lvlMax = static_cast<uint16_t>(v); }},
    {"fixedExpReward=", +[](Quest& q, int32_t v) { q.fixedExpReward = static_cast<uint32_t>(v); }},
    {"lvlMultExpReward=", +[](Quest& q, float v) { q.lvlMultExpReward = v; }},
    {"maxExpReward=", +[](Quest& q, int32_t v) { q.maxExpReward = static_cast<uint32_t>(v); }},
    {"contributionReward=",
     +[](Quest& q, int32_t v) { q.contributionReward = static_cast<uint8_t>(v); }},
    {"goldReward=", +[](Quest& q, uint64_t v) { q.goldReward = v; }},
};
constexpr size_t kFirstNumberLine = 9;

// "<key>0" or "<key>1".
Verdict switchAfter(const std::string& line, const std::string& key, const LineMessages& messages,
                    bool& flag) {
    if (line.starts_with(key + "0")) {
        flag = false;
    } else if (line.starts_with(key + "1")) {
        flag = true;
    } else {
        return reject(messages.bad);
    }
    return accept();
}

// Lines 1 to 17: the fields before the reward items.
Verdict readFieldLine(Quest& quest, size_t n, const std::string& line) {
    const LineMessages& messages = kMessages[n - 1];
    switch (n) {
        case 1:
            if (line.empty()) {
                return reject(messages.bad);
            }
            return numberAfter(quest, line, "", messages, +[](Quest& q, int32_t v) {
                q.id = static_cast<uint32_t>(v);
            });
        case 2:
        case 3:
            if (line.empty()) {
                return reject(messages.bad);
            }
            (n == 2 ? quest.title : quest.description) = line;
            return accept();
        case 4: {
            // Only the one character after "=" counts: "0" is false, anything
            // else (or nothing) true.
            constexpr std::string_view key = "isDaily=";
            if (!line.starts_with(key)) {
                return reject(messages.bad);
            }
            quest.isDaily = !(line.size() > key.size() && line[key.size()] == '0');
            return accept();
        }
        case 5: {
            const bool kill = line.starts_with("isKillRequirement");
            if (!kill && !line.starts_with("isItemRequirement")) {
                return reject(messages.bad);
            }
            quest.isKillRequirement = kill;
            quest.isItemRequirement = !kill;
            return accept();
        }
        case 6:
            return switchAfter(line, "TownNeutral=", messages, quest.TownNeutral);
        case 7:
            return switchAfter(line, "Town1=", messages, quest.Town1);
        case 8:
            return switchAfter(line, "Town2=", messages, quest.Town2);
        default: {
            const NumberLine& number = kNumberLines[n - kFirstNumberLine];
            return std::visit(
                [&](auto store) { return numberAfter(quest, line, number.key, messages, store); },
                number.store);
        }
    }
}

std::vector<std::string> splitAtBlanks(std::string_view text) {
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) {
            return tokens;
        }
        const size_t end = text.find_first_of(" \t", pos);
        tokens.emplace_back(text.substr(pos, end - pos));
        if (end == std::string_view::npos) {
            return tokens;
        }
        pos = end;
    }
}

// The eight tokens of an item option, converted.
struct OptionTokens {
    uint64_t count = 0;
    uint32_t kind = 0;  // 0 an item, 1 armour, 2 a weapon
    uint32_t id = 0;    // item, armour or weapon id; 16 bits are kept
    uint32_t prefixKind = 0;  // 8 bits are kept
    float prefixValue = 0.0f;
    uint32_t statKind = 0;  // 8 bits are kept
    float statValue = 0.0f;
    uint32_t female = 0;  // non-zero for the women's version
};

bool convertTokens(const std::vector<std::string>& tokens, OptionTokens& out) {
    return parseConfigU64(tokens[0], out.count) && parseConfigUnsigned(tokens[1], out.kind) &&
           parseConfigUnsigned(tokens[2], out.id) && parseConfigUnsigned(tokens[3], out.prefixKind) &&
           parseConfigFloat(tokens[4], out.prefixValue) &&
           parseConfigUnsigned(tokens[5], out.statKind) &&
           parseConfigFloat(tokens[6], out.statValue) && parseConfigUnsigned(tokens[7], out.female);
}

// Lines 18 to 21: option 1 to 4, "itemOption<k>=NULL" for none, else the
// eight tokens of an item that can be made. An id no item of its kind has,
// or an unknown kind, rejects the line (createItem reports its own ids).
Verdict readOptionLine(size_t option, const std::string& line, std::unique_ptr<Item>& slot) {
    const LineMessages& messages = kMessages[kFirstOptionLine - 2 + option];
    const std::string key = "itemOption" + std::to_string(option) + "=";
    if (line.starts_with(key + "NULL")) {
        return accept();
    }
    if (!line.starts_with(key)) {
        return reject(messages.bad);
    }
    const std::vector<std::string> tokens = splitAtBlanks(std::string_view(line).substr(key.size()));
    if (tokens.size() != kOptionTokens) {
        return reject(std::string(messages.bad) + " num tokens");
    }
    OptionTokens t;
    if (!convertTokens(tokens, t)) {
        return reject(messages.conversion);
    }
    const auto id = static_cast<uint16_t>(t.id);
    const auto prefixKind = static_cast<uint8_t>(t.prefixKind);
    const auto statKind = static_cast<uint8_t>(t.statKind);
    switch (t.kind) {
        case 0:
            slot = createItem(id);
            if (slot == nullptr) {
                return reject({});
            }
            slot->setCount(t.count);
            return accept();
        case 1: {
            if (!isArmorId(id) || !isRealArmorId(id)) {
                return reject(": invalid/none armor");
            }
            auto armor = std::make_unique<Armor>(id);
            armor->setPrefix(prefixKind, t.prefixValue);
            armor->setStat(statKind, t.statValue);
            armor->setFemaleVersion(t.female != 0);
            slot = std::move(armor);
            return accept();
        }
        case 2: {
            if (!isWeaponId(id)) {
                return reject(": invalid/none weapon");
            }
            auto weapon = std::make_unique<Weapon>(id);
            weapon->setPrefix(prefixKind, t.prefixValue);
            weapon->setStat(statKind, t.statValue);
            slot = std::move(weapon);
            return accept();
        }
        default:
            return reject({});
    }
}

}  // namespace

bool Quest::loadFile(const std::string& fileName) {
    dropItems();
    if (!isFile(fileName)) {
        std::cerr << "error finding " << fileName << '\n';
        return false;
    }
    std::ifstream file(fileName);
    if (!file) {
        std::cerr << "error opening " << fileName << '\n';
        return false;
    }

    std::array<bool, kDefinitionLines> accepted{};
    const auto slots = options();
    std::string line;
    size_t n = 0;
    while (std::getline(file, line)) {
        ++n;
        if (n > kDefinitionLines) {
            std::cerr << "error " << fileName << ": extra lines at end of file\n";
            continue;
        }
        stripLine(line);
        const Verdict verdict =
            n >= kFirstOptionLine
                ? readOptionLine(n - kFirstOptionLine + 1, line, *slots[n - kFirstOptionLine])
                : readFieldLine(*this, n, line);
        accepted[n - 1] = verdict.accepted;
        if (!verdict.accepted && !verdict.message.empty()) {
            std::cerr << "error " << fileName << ' ' << n << verdict.message << '\n';
        }
    }

    bool all = true;
    for (size_t i = 0; i < kDefinitionLines; ++i) {
        if (!accepted[i]) {
            std::cerr << "error " << fileName << kMessages[i].missing << '\n';
            all = false;
        }
    }
    return all;
}
