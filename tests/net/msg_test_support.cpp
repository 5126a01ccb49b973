/*
 * Turns the golden tables under tests/net/golden into data and the text form of field values into
 * the fields of a message. loadGoldenRows yields the rows; setFields splits a row's "name=value"
 * list, finds each field with findField in the class's field description, and setValue dispatches
 * on the field's kind to parsers for numbers, quoted text, <hex> bytes, {type:hex} records,
 * (x,y,z) vectors and bracketed lists and arrays. World placeholders, @kind:name in a nested field
 * or {@kind:name} in a payload's hex, resolve through worldRecord to records the world model
 * writes from fixed fixtures, and payloadBytes splices those records into a row's payload.
 */
#include "net/msg_test_support.h"

#include "net/msg/field_builders.h"
#include "world/armor.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/weapon.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace {

// std::getline drops a trailing empty cell, so "a\tb\t" gives two cells, not three; empty cells
// between tabs stay.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '\t')) {
        out.push_back(cell);
    }
    return out;
}

std::string goldenPath(const char* name) {
    return std::string(EQ_SOURCE_DIR) + "/tests/net/golden/" + name;
}

// Ends of a value that may hold quotes and brackets: the index of the first
// `stop` outside them.
size_t valueEnd(std::string_view text, size_t from, std::string_view stops) {
    // One depth counter serves all four bracket kinds, so brackets are not matched by kind; inside
    // quotes a backslash skips the next character. Example: valueEnd("a=(1,2),b", 0, ",") returns
    // 7, because the comma at 4 sits inside the parentheses.
    int depth = 0;
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (std::string_view("([{<").find(c) != std::string_view::npos) {
            ++depth;
        } else if (std::string_view(")]}>").find(c) != std::string_view::npos) {
            --depth;
        } else if (depth == 0 && stops.find(c) != std::string_view::npos) {
            return i;
        }
    }
    return text.size();
}

// Each part ends at the next top-level separator. "a,,b" gives "a", "" and "b"; a trailing
// separator adds no empty part; empty text gives no parts, so "[]" later reads as an empty list.
std::vector<std::string_view> splitTopLevel(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = valueEnd(text, i, std::string_view(&separator, 1));
        parts.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

// "*N" after a quoted or bracketed value; 1 without it.
bool repeatCount(std::string_view rest, size_t* times) {
    *times = 1;
    if (rest.empty()) {
        return true;
    }
    if (rest[0] != '*') {
        return false;
    }
    // The digits must fill the rest exactly: "*3" gives 3 and "*0" gives 0, which makes the
    // repeated value empty.
    const auto r = std::from_chars(rest.data() + 1, rest.data() + rest.size(), *times);
    return r.ec == std::errc() && r.ptr == rest.data() + rest.size();
}

// Reads up to the first unescaped closing quote, then lets repeatCount read the tail, so
// "\"ab\"*2" yields "abab".
bool parseText(std::string_view v, std::string* out) {
    if (v.size() < 2 || v[0] != '"') {
        return false;
    }
    std::string text;
    size_t i = 1;
    for (; i < v.size() && v[i] != '"'; ++i) {
        if (v[i] != '\\') {
            text += v[i];
        } else if (i + 1 < v.size() && v[i + 1] == 'x' && i + 3 < v.size()) {
            text += static_cast<char>(std::stoi(std::string(v.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else if (i + 1 < v.size()) {
            text += v[++i];
        }
    }
    size_t times = 1;
    // Reaching the end without a closing quote fails; otherwise the text after the quote must be
    // empty or a *N count.
    if (i >= v.size() || !repeatCount(v.substr(i + 1), &times)) {
        return false;
    }
    out->clear();
    for (size_t k = 0; k < times; ++k) {
        *out += text;
    }
    return true;
}

// Needs an even number of digits and parses each pair on its own; empty input gives no bytes and
// succeeds.
bool parseHexBytes(std::string_view v, std::vector<uint8_t>* out) {
    if (v.size() % 2 != 0) {
        return false;
    }
    out->clear();
    for (size_t i = 0; i < v.size(); i += 2) {
        uint8_t b = 0;
        const auto r = std::from_chars(v.data() + i, v.data() + i + 2, b, 16);
        if (r.ec != std::errc() || r.ptr != v.data() + i + 2) {
            return false;
        }
        out->push_back(b);
    }
    return true;
}

// The form is <hex> with an optional *N, so "<0a0b>*2" gives 0a 0b 0a 0b and "<>" gives no bytes.
bool parseBytes(std::string_view v, std::vector<uint8_t>* out) {
    const size_t close = v.find('>');
    size_t times = 1;
    std::vector<uint8_t> once;
    if (v.empty() || v[0] != '<' || close == std::string_view::npos ||
        !parseHexBytes(v.substr(1, close - 1), &once) ||
        !repeatCount(v.substr(close + 1), &times)) {
        return false;
    }
    out->clear();
    for (size_t k = 0; k < times; ++k) {
        out->insert(out->end(), once.begin(), once.end());
    }
    return true;
}

// The form is {type:hex} with a decimal type, as in {5:0a0b}; {0:} is a record of type 0 with no
// payload.
bool parseRecord(std::string_view v, BinaryData* out) {
    const size_t colon = v.find(':');
    if (v.size() < 3 || v[0] != '{' || v.back() != '}' || colon == std::string_view::npos) {
        return false;
    }
    uint32_t type = 0;
    std::vector<uint8_t> payload;
    const auto r = std::from_chars(v.data() + 1, v.data() + colon, type);
    if (r.ec != std::errc() ||
        !parseHexBytes(v.substr(colon + 1, v.size() - colon - 2), &payload)) {
        return false;
    }
    *out = BinaryData(type, payload.size(), payload.data());
    return true;
}

// strtod needs a terminated string, hence the copy; the whole text must be consumed and empty text
// fails.
bool parseDouble(std::string_view v, double* out) {
    const std::string text(v);
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

template <class T>
bool parseInteger(std::string_view v, T* out) {
    // from_chars reports out-of-range values, so "256" fails for a uint8_t and "-1" fails for any
    // unsigned type.
    const auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// p must point at storage of the type that held names, since each case casts it to that type.
bool setNumber(NumberType held, void* p, std::string_view v) {
    double d = 0;
    switch (held) {
        case NumberType::U8:
            return parseInteger(v, static_cast<uint8_t*>(p));
        case NumberType::U16:
            return parseInteger(v, static_cast<uint16_t*>(p));
        case NumberType::U32:
            return parseInteger(v, static_cast<uint32_t*>(p));
        case NumberType::U64:
            return parseInteger(v, static_cast<uint64_t*>(p));
        case NumberType::I16:
            return parseInteger(v, static_cast<int16_t*>(p));
        case NumberType::I32:
            return parseInteger(v, static_cast<int32_t*>(p));
        case NumberType::I64:
            return parseInteger(v, static_cast<int64_t*>(p));
        // Parsed as a double and then narrowed to float.
        case NumberType::F32:
            if (!parseDouble(v, &d)) {
                return false;
            }
            *static_cast<float*>(p) = static_cast<float>(d);
            return true;
        case NumberType::F64:
            return parseDouble(v, static_cast<double*>(p));
    }
    return false;
}

bool parseBool(std::string_view v, bool* out) {
    if (v != "0" && v != "1") {
        return false;
    }
    *out = v == "1";
    return true;
}

// Declared ahead because setElement and setList call back into it for their elements.
bool setValue(const MsgField& f, void* owner, std::string_view v);

bool isBracketed(std::string_view v) {
    return v.size() >= 2 && v.front() == '[' && v.back() == ']';
}

// An element of one field is that field's value; an element of several is
// the list of their values in field order.
bool setElement(const MsgField& f, void* element, std::string_view v) {
    // The sub fields' offsets apply to the list element, not to the message. With two sub fields,
    // "[3,\"a\"]" sets the first from 3 and the second from "a"; the count of parts must equal
    // subCount.
    if (f.subCount == 1) {
        return setValue(f.sub[0], element, v);
    }
    if (!isBracketed(v)) {
        return false;
    }
    const auto parts = splitTopLevel(v.substr(1, v.size() - 2), ',');
    if (parts.size() != f.subCount) {
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!setValue(f.sub[i], element, parts[i])) {
            return false;
        }
    }
    return true;
}

// The list is cleared first, then one element is appended per bracketed part before it is set; a
// failing element leaves the list holding what was appended so far, the failing one included.
bool setList(const MsgField& f, void* owner, std::string_view v) {
    if (!isBracketed(v)) {
        return false;
    }
    void* list = f.at(owner);
    f.list->clear(list);
    for (std::string_view element : splitTopLevel(v.substr(1, v.size() - 2), ',')) {
        if (!setElement(f, f.list->append(list), element)) {
            return false;
        }
    }
    return true;
}

// An array of u8 in the byte form <hex>, others as [a,b]; exactly its
// length either way.
bool setArray(const MsgField& f, void* owner, std::string_view v) {
    auto* base = static_cast<uint8_t*>(f.at(owner));
    // Each element lies width bytes after the previous one.
    const unsigned width = field::widthOf(f.held);
    if (f.held == NumberType::U8) {
        std::vector<uint8_t> bytes;
        if (!parseBytes(v, &bytes) || bytes.size() != f.max) {
            return false;
        }
        std::copy(bytes.begin(), bytes.end(), base);
        return true;
    }
    if (v.size() < 2 || v.front() != '[' || v.back() != ']') {
        return false;
    }
    const auto parts = splitTopLevel(v.substr(1, v.size() - 2), ',');
    if (parts.size() != f.max) {
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // For a U16 array of length 3, "[1,2,3]" writes at byte offsets 0, 2 and 4 from the
        // field's start.
        if (!setNumber(f.held, base + i * width, parts[i])) {
            return false;
        }
    }
    return true;
}

// Dispatches on the field's kind; f.at(owner) gives the field's storage inside owner, and the cast
// in each case must match that kind.
bool setValue(const MsgField& f, void* owner, std::string_view v) {
    switch (f.kind) {
        case FieldKind::Number:
            return setNumber(f.held, f.at(owner), v);
        case FieldKind::BoolByte:
            return parseBool(v, static_cast<bool*>(f.at(owner)));
        // Parsed as a plain decimal uint16_t.
        case FieldKind::PortLowFirst:
            return parseInteger(v, static_cast<uint16_t*>(f.at(owner)));
        case FieldKind::Text:
            return parseText(v, static_cast<std::string*>(f.at(owner)));
        case FieldKind::Bytes: {
            std::vector<uint8_t> bytes;
            if (!parseBytes(v, &bytes)) {
                return false;
            }
            *static_cast<ByteArray*>(f.at(owner)) = ByteArray(bytes.data(), bytes.size());
            return true;
        }
        case FieldKind::Record:
            return parseRecord(v, static_cast<BinaryData*>(f.at(owner)));
        // A nested object comes either as "@kind:name", looked up in worldRecord, or as a literal
        // {type:hex} record, and the field's codec decodes it into the field.
        case FieldKind::Nested: {
            BinaryData record;
            if (!v.empty() && v[0] == '@') {
                auto fixture = worldRecord(v.substr(1));
                if (!fixture) {
                    return false;
                }
                record = std::move(*fixture);
            } else if (!parseRecord(v, &record)) {
                return false;
            } else if (record.getType() == 0 && record.size() == 0) {
                // The peer's empty record where a message holds no object:
                // the receiving state stays.
                return true;
            }
            // Only a record that was found and is not the empty {0:} reaches the codec.
            return f.codec->read(f.at(owner), record);
        }
        // Both kinds take the text form "(x,y,z)", such as "(1,2.5,-3)", with exactly three
        // doubles.
        case FieldKind::Vec3Block:
        case FieldKind::Vec3Parts: {
            auto* vec = static_cast<Vec3d*>(f.at(owner));
            if (v.size() < 2 || v.front() != '(' || v.back() != ')') {
                return false;
            }
            const auto parts = splitTopLevel(v.substr(1, v.size() - 2), ',');
            return parts.size() == 3 && parseDouble(parts[0], &vec->x) &&
                   parseDouble(parts[1], &vec->y) && parseDouble(parts[2], &vec->z);
        }
        case FieldKind::List:
            return setList(f, owner, v);
        case FieldKind::Array:
            return setArray(f, owner, v);
        // These kinds are not set as a whole: flag and choice bits are set by name in setFields,
        // and findField reaches the members of groups, interleaved and custom fields.
        case FieldKind::Flags:
        case FieldKind::Choice:
        case FieldKind::Group:
        case FieldKind::Interleaved:
        case FieldKind::Custom:
            return false;
    }
    return false;
}

}  // namespace

// An exact match on one whole mark.
bool GoldenRow::has(std::string_view markName) const {
    for (const std::string& m : marks) {
        if (m == markName) {
            return true;
        }
    }
    return false;
}

// The first mark that starts with "key=" wins; "key=" with nothing after it gives an empty string
// rather than none.
std::optional<std::string> GoldenRow::mark(std::string_view key) const {
    const std::string prefix = std::string(key) + "=";
    for (const std::string& m : marks) {
        if (m.rfind(prefix, 0) == 0) {
            return m.substr(prefix.size());
        }
    }
    return std::nullopt;
}

void PrintTo(const GoldenRow& row, std::ostream* out) {
    *out << row.label();
}

// A missing file gives no rows, since the first getline fails.
std::vector<GoldenRow> loadGoldenRows() {
    std::vector<GoldenRow> rows;
    std::ifstream in(goldenPath("messages.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto cells = splitTabs(line);
        // Lines without exactly seven cells are skipped; since a trailing empty cell is dropped, a
        // row with no marks must write "-" in the last column to count.
        if (cells.size() != 7) {
            continue;
        }
        // Columns in order: class, case, fields, payload, the result ("ok" exactly, anything else
        // false), read fields, marks; marks stay empty here and are filled below.
        GoldenRow row{cells[0], cells[1], cells[2], cells[3], cells[4] == "ok", cells[5], {}};
        if (row.payload == "-") {
            row.payload.clear();
        }
        if (cells[6] != "-") {
            std::stringstream marks(cells[6]);
            for (std::string m; std::getline(marks, m, ',');) {
                row.marks.push_back(m);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Each line with exactly two tab-separated cells gives a decimal type number and a class name;
// other lines are ignored.
std::vector<std::pair<uint32_t, std::string>> loadTypeTable() {
    std::vector<std::pair<uint32_t, std::string>> table;
    std::ifstream in(goldenPath("types.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        const auto cells = splitTabs(line);
        if (cells.size() == 2) {
            table.emplace_back(static_cast<uint32_t>(std::stoul(cells[0])), cells[1]);
        }
    }
    return table;
}

// A linear search over msgClasses(); the first class with that name is returned.
const MsgClass* msgClassNamed(std::string_view name) {
    for (const MsgClass& c : msgClasses()) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

Npc wolfFixture() {
    Npc npc;
    npc.npcId = 2001;
    npc.setType(5);
    npc.name = "wolf";
    npc.position = Vec3d{3.5, 0.0, 4.5};
    npc.facing = 0.75f;
    npc.hp = 20;
    npc.hostile = true;
    return npc;
}

// Looks up a placeholder "kind:name" in a table built from the fixtures below; an unknown
// placeholder gives none.
std::optional<BinaryData> worldRecord(std::string_view placeholder) {
    const auto armor = [](int32_t armorId, bool female) {
        Armor piece(armorId);
        piece.setFemaleVersion(female);
        return piece.getIdBinary();
    };
    // Two characters whose every record field the writers fill.
    const auto character = [](const std::string& name, uint8_t townByte) {
        Player p(name);
        p.town = townByte;
        p.position = Vec3d{12.5, 0.0, 30.5};
        p.gender = 1;
        p.hairStyle = 2;
        p.level = 7;
        p.experience = 1234;
        p.reputation = 15;
        p.guildName = "Quill";
        p.questsCompleted[1] = 2;
        return p;
    };
    // Built once, on the first call; std::less<> lets find take the string_view without building a
    // std::string.
    static const std::map<std::string, BinaryData, std::less<>> fixtures = {
        {"npc86:wolf", wolfFixture().getBaseBinary()},
        {"player118:ann", character("Ann", 2).getBinary()},
        {"player15:ann", character("Ann", 2).getBaseBinary()},
        {"full16:ann", character("Ann", 2).getFullBinary()},
        {"owner51:ann", character("Ann", 2).getOwnerBinary()},
        {"owner51:bob", character("Bob", 1).getOwnerBinary()},
        {"armor22:chest", armor(5, false)},
        {"armor22:femaleChest", armor(5, true)},
        {"armor22:hauberk", armor(1003, false)},
        {"armor22:legs", armor(2004, false)},
        {"armor22:feet", armor(5001, false)},
        {"armor22:helmet", armor(3002, false)},
        {"armor22:noShield", armor(4000, false)},
        {"armor22:cape", armor(6003, false)},
        {"weapon38:sword", Weapon(1005).getIdBinary()},
        {"weapon38:hand", Weapon().getIdBinary()},
    };
    const auto it = fixtures.find(placeholder);
    if (it == fixtures.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Walks the hex, parsing each plain run and putting the bytes of each {@kind:name} record in place
// of the placeholder. Example: "0a{@armor22:chest}0b" gives 0a, the chest record's bytes, then 0b.
// An odd run, an unclosed brace or an unknown placeholder gives none; empty hex gives an empty
// payload.
std::optional<std::vector<uint8_t>> payloadBytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i < hex.size()) {
        const size_t open = hex.find("{@", i);
        std::vector<uint8_t> plain;
        // When no placeholder remains, open is npos and the substring runs to the end of the hex.
        if (!parseHexBytes(std::string_view(hex).substr(i, open - i), &plain)) {
            return std::nullopt;
        }
        bytes.insert(bytes.end(), plain.begin(), plain.end());
        if (open == std::string::npos) {
            break;
        }
        const size_t close = hex.find('}', open);
        if (close == std::string::npos) {
            return std::nullopt;
        }
        const auto record = worldRecord(std::string_view(hex).substr(open + 2, close - open - 2));
        if (!record) {
            return std::nullopt;
        }
        // The whole record, header and payload, goes into the payload, since fullSize counts both
        // from buffer().
        bytes.insert(bytes.end(), record->buffer(), record->buffer() + record->fullSize());
        i = close + 1;
    }
    return bytes;
}

// Depth-first in field order, so the first match wins. A group's own name never matches, only its
// members; a flags or choice field is returned for the name of one of its bits.
const MsgField* findField(FieldList list, std::string_view name) {
    for (const MsgField& f : list) {
        if (f.name == name && f.kind != FieldKind::Group) {
            return &f;
        }
        for (const FlagBit& bit : f.flagBits()) {
            if (bit.name == name) {
                return &f;
            }
        }
        // Members of groups, interleaved and custom fields are searched after their holder's own
        // name and flag bits.
        if (f.kind == FieldKind::Group || f.kind == FieldKind::Interleaved ||
            f.kind == FieldKind::Custom) {
            if (const MsgField* inner = findField(f.subFields(), name)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// Applies items left to right; later items overwrite earlier ones for the same field, and the
// first failure stops the walk with fields already set.
bool setFields(Msg& msg, FieldList list, const std::string& text, std::string* error) {
    if (text == "-") {
        return true;
    }
    // Field offsets are taken from the Msg base, so the pointer is made from a Msg* before turning
    // it into void*.
    void* owner = static_cast<Msg*>(&msg);
    // Items split on spaces outside quotes and brackets, so quoted text and lists may hold spaces;
    // an item without '=' gets an empty value.
    for (std::string_view item : splitTopLevel(text, ' ')) {
        const size_t eq = item.find('=');
        const std::string_view name = item.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
        const MsgField* f = findField(list, name);
        bool ok = f != nullptr;
        // Only the bit whose name matches is set, from "0" or "1".
        if (ok && (f->kind == FieldKind::Flags || f->kind == FieldKind::Choice)) {
            for (const FlagBit& bit : f->flagBits()) {
                if (bit.name == name) {
                    ok = parseBool(value, static_cast<bool*>(bit.at(owner)));
                }
            }
        } else if (ok) {
            ok = setValue(*f, owner, value);
        }
        if (!ok) {
            *error = "cannot set " + std::string(item.substr(0, 200));
            return false;
        }
    }
    return true;
}

// Only the payload, without the record's header.
std::vector<uint8_t> payloadOf(const BinaryData& record) {
    return {record.payload(), record.payload() + record.size()};
}

// Builds sixteen header bytes, the type then the payload length, each as eight big-endian bytes,
// followed by the payload, and passes them to BinaryData as serialised bytes.
BinaryData recordWithType(uint64_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> raw(16);
    const uint64_t n = payload.size();
    for (int i = 0; i < 8; ++i) {
        // Most significant byte first: type 0x0102 gives 0x01 at index 6 and 0x02 at index 7.
        raw[i] = static_cast<uint8_t>(type >> (56 - 8 * i));
        raw[8 + i] = static_cast<uint8_t>(n >> (56 - 8 * i));
    }
    raw.insert(raw.end(), payload.begin(), payload.end());
    return BinaryData(raw.data(), raw.size());
}
