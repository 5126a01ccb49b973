#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/vec3d.h"
#include "net/escaped_text.h"
#include "net/msg.h"

// A message's wire form as data: one MsgField per field in wire order. The
// same list is walked to pack, to unpack, to compare and to print, so the
// four can never disagree about a field. Each field reaches its member
// through an accessor; for a message the owner pointer is the message as a
// Msg*, for a list element it is the element itself.

// The wire form of a field.
enum class FieldKind : uint8_t {
    // An integer or float at its wire width, held at the same or a wider one.
    Number,
    // One byte for one bool, read by a BoolRule; written as 0 or 1.
    BoolByte,
    // flags8 or flags16: named bools from bit 0 up; other bits are ignored.
    Flags,
    // A u16 whose two bytes travel low byte first.
    PortLowFirst,
    // A u32 length and the bytes, refused on reading beyond its cap.
    Text,
    // A u32 length and the bytes, held in a ByteArray; the length must lie
    // in [min, max] before anything is read or allocated.
    Bytes,
    // A nested record held whole as a BinaryData.
    Record,
    // An object that travels as a nested record, written and read by its
    // codec (keys, the world model's records).
    Nested,
    // A Vec3d as one 24-byte block reversed as a whole: z, y, x on the wire.
    Vec3Block,
    // Some components of a Vec3d, in x, y, z order, each an f32 or f64; the
    // components not sent read as 0.
    Vec3Parts,
    // A count in [min, max] and that many elements, each walked by `sub`.
    // Reading empties the list first.
    List,
    // The `sub` fields, present only when `present` holds for the owner.
    Group,
    // `max` numbers of a fixed-size array, one after the other.
    Array,
    // The `sub` arrays, all of one length, element by element: element 0 of
    // each in turn, then element 1, and so on.
    Interleaved,
    // One u8 code for named bools of which one at most is set: writing gives
    // the code of the first set bool (bit i of `bits` has the code i + 1) or
    // 0; reading sets exactly the bool of its code, none for another code.
    Choice,
    // A wire form of its own, written and read in place by `custom`, which
    // is handed the owner. The `sub` fields name the members it fills, for
    // equality and printing.
    Custom,
};

// Wire and held widths of numbers.
enum class NumberType : uint8_t { U8, U16, U32, U64, I16, I32, I64, F32, F64 };

// How a one-byte bool reads: any non-zero value, bit 0 alone, or exactly 1.
enum class BoolRule : uint8_t { NonZero, Bit0, EqualsOne };

using FieldAccess = void* (*)(void* owner);

// One named bit of a flags field.
struct FlagBit {
    const char* name;
    FieldAccess at;
};

// How an object held in a nested record is written and read. The layer that
// owns the object's record format supplies one (the keys here; the world
// model for players and NPCs), so the message layer needs nothing of it but
// these operations.
struct NestedCodec {
    // Printed in place of the object's value ("AesKey", "owner51" ...).
    const char* what;
    // Appends the object's whole record.
    void (*write)(const void* object, BinaryData& out);
    // Loads the object from a nested record read whole (read position at
    // its payload's start); false refuses it.
    bool (*read)(void* object, BinaryData& record);
    bool (*equal)(const void* a, const void* b);
    void (*print)(std::ostream& out, const void* object);
};

// How a field with a wire form of its own is written and read in place: it
// is handed the owner and the record at the field's position.
struct CustomCodec {
    // Appends the field's bytes; may also change the record's type (a
    // message whose contents cannot be written).
    void (*write)(const void* owner, BinaryData& out);
    // False when the read failed.
    bool (*read)(void* owner, BinaryData& in);
};

// Size of a held list and access to its elements; the list grows one
// default element at a time as elements are read, never by a count read off
// the wire.
struct ListAccess {
    size_t (*size)(const void* list);
    void* (*at)(void* list, size_t index);
    void (*clear)(void* list);
    // Appends a default element and returns it.
    void* (*append)(void* list);
    void (*removeLast)(void* list);
};

// One field of a message's wire form: its kind, its name on the wire, how to
// reach its member, and what its kind needs besides (widths, bounds, bits,
// sub-fields, a codec).
struct MsgField {
    FieldKind kind;
    const char* name;
    FieldAccess at = nullptr;
    // Number, Array: the wire and held types. Flags: U8 or U16. Vec3Parts:
    // F32 or F64 per component. List: the count's width.
    NumberType wire = NumberType::U8;
    NumberType held = NumberType::U8;
    BoolRule rule = BoolRule::NonZero;
    // Text, Bytes, Nested: printed as hidden (passwords, tickets, keys).
    bool masked = false;
    // Number: a value missing at the end of the record is no failure and
    // reads as `fallback`.
    bool optional = false;
    uint64_t fallback = 0;
    // Text: the cap (max). Bytes, List: the accepted length or count.
    // Array: the number of elements (max).
    uint64_t min = 0;
    uint64_t max = 0;
    // Number: a value above it (compared as doubles) is written as it, 0 for
    // none. List: at most this many elements are written, 0 for no limit
    // beyond the count's width (the count is the length held in that width,
    // and exactly that many elements follow).
    uint64_t writeCap = 0;
    // List: an element whose read failed stays in the list and the reading
    // goes on to the count; the result is still a failure.
    bool keepFailed = false;
    // Vec3Parts: bit 0 x, bit 1 y, bit 2 z.
    uint8_t components = 0;
    // Vec3Parts: the components not sent keep their value on reading
    // instead of becoming 0.
    bool keepOthers = false;
    const FlagBit* bits = nullptr;
    size_t bitCount = 0;
    // List: an element's fields. Group: the grouped fields. Interleaved:
    // the arrays. Custom: the members its codec fills.
    const MsgField* sub = nullptr;
    size_t subCount = 0;
    bool (*present)(const void* owner) = nullptr;
    const NestedCodec* codec = nullptr;
    const CustomCodec* custom = nullptr;
    const ListAccess* list = nullptr;
    // List: the line printed on standard error, followed by the element's
    // 0-based index, when an element's codec refuses its record.
    const char* refusedLine = nullptr;

    [[nodiscard]] std::span<const MsgField> subFields() const { return {sub, subCount}; }
    [[nodiscard]] std::span<const FlagBit> flagBits() const { return {bits, bitCount}; }
};

using FieldList = std::span<const MsgField>;

// Why a read stopped.
enum class ReadResult : uint8_t {
    Ok,
    // The record ended, or a length or count lay outside its range.
    Failed,
    // A nested record was read but its codec refused it.
    Refused,
};

// Appends the fields of owner in list order.
void writeFields(const void* owner, FieldList fields, BinaryData& out);
// Reads the fields of owner in list order from the read position, stopping
// at the first read that fails (the message is dropped then, whatever it
// holds). Nothing is allocated for a length or count before it passed its
// range and the bytes left.
ReadResult readFields(void* owner, FieldList fields, BinaryData& in);
// Every field equal; numbers compare by their bits.
[[nodiscard]] bool fieldsEqual(const void* a, const void* b, FieldList fields);
// "name=value" for each field, separated by spaces; masked fields print as
// "(hidden)". Texts print quoted with escapes, byte arrays and arrays of u8
// as <hex>, other arrays as [a,b], nested records as {type:<hex>}.
void printFields(std::ostream& out, const void* owner, FieldList fields);

// The message's record: its type, then its fields.
[[nodiscard]] BinaryData packFields(const Msg& msg, FieldList fields);
// Rewinds, compares the low 32 bits of the record's type with the message's
// type (false at once, nothing read, on a mismatch) and reads the fields;
// bytes after the last field are ignored.
bool unpackFields(Msg& msg, BinaryData& data, FieldList fields);
