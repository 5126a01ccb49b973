#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "net/msg/msg_factory.h"
#include "net/msg/msg_fields.h"
#include "world/npc.h"

// One row of tests/net/golden/messages.tsv (see tests/peer/make_golden.py
// for the columns and the text form of field values).
struct GoldenRow {
    std::string className;
    std::string caseName;
    std::string fields;
    std::string payload;
    bool ok = false;
    std::string read;
    std::vector<std::string> marks;

    [[nodiscard]] bool has(std::string_view mark) const;
    // The value of a "key=value" mark.
    [[nodiscard]] std::optional<std::string> mark(std::string_view key) const;
    [[nodiscard]] std::string label() const { return className + "_" + caseName; }
};

// Names a row in test output.
void PrintTo(const GoldenRow& row, std::ostream* out);

[[nodiscard]] std::vector<GoldenRow> loadGoldenRows();
// The type table the peer's codec holds: (number, class name) per class.
[[nodiscard]] std::vector<std::pair<uint32_t, std::string>> loadTypeTable();

// The built class of that name; null when it is not built.
[[nodiscard]] const MsgClass* msgClassNamed(std::string_view name);

// The NPC of the placeholder "npc86:wolf": id 2001, type 5, hostile.
[[nodiscard]] Npc wolfFixture();

// The record a world placeholder ("armor22:chest", a kind ending in its
// record type and a fixture name) stands for, written by the world model's
// writers on small fixtures; none for the world classes not here yet.
[[nodiscard]] std::optional<BinaryData> worldRecord(std::string_view placeholder);

// The payload bytes of a row's hex, world records ({@kind:name}) filled in;
// none while one of them has no fixture here.
[[nodiscard]] std::optional<std::vector<uint8_t>> payloadBytes(const std::string& hex);

// Sets the named fields of a message ("name=value ...", "-" for none) from
// their text form; false, with a note in *error, when a name is unknown or a
// value does not fit its field.
bool setFields(Msg& msg, FieldList fields, const std::string& text, std::string* error);

// The field of that name, also inside groups, interleaved arrays and custom
// fields, or the flags or choice field holding a bool of that name.
[[nodiscard]] const MsgField* findField(FieldList fields, std::string_view name);

[[nodiscard]] std::vector<uint8_t> payloadOf(const BinaryData& record);
// A record of the given 64-bit type around the payload, built from its
// serialised bytes.
[[nodiscard]] BinaryData recordWithType(uint64_t type, const std::vector<uint8_t>& payload);
