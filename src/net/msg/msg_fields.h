#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <type_traits>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/vec3d.h"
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
    List,
    // The `sub` fields, present only when `present` holds for the owner.
    Group,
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

// Size of a held list and access to its elements; the list grows one
// default element at a time as elements are read.
struct ListAccess {
    size_t (*size)(const void* list);
    void* (*at)(void* list, size_t index);
    void (*reserve)(void* list, size_t n);
    // Appends a default element and returns it.
    void* (*append)(void* list);
    void (*removeLast)(void* list);
};

struct MsgField {
    FieldKind kind;
    const char* name;
    FieldAccess at = nullptr;
    // Number: the wire and held types. Flags: U8 or U16. Vec3Parts: F32 or
    // F64 per component. List: the count's width.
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
    uint64_t min = 0;
    uint64_t max = 0;
    // Vec3Parts: bit 0 x, bit 1 y, bit 2 z.
    uint8_t components = 0;
    const FlagBit* bits = nullptr;
    size_t bitCount = 0;
    // List: an element's fields. Group: the grouped fields.
    const MsgField* sub = nullptr;
    size_t subCount = 0;
    bool (*present)(const void* owner) = nullptr;
    const NestedCodec* codec = nullptr;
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
// "(hidden)".
void printFields(std::ostream& out, const void* owner, FieldList fields);
// The fewest bytes the fields can take on the wire.
[[nodiscard]] uint64_t minWireSize(FieldList fields);

// The message's record: its type, then its fields.
[[nodiscard]] BinaryData packFields(const Msg& msg, FieldList fields);
// Rewinds, compares the low 32 bits of the record's type with the message's
// type (false at once, nothing read, on a mismatch) and reads the fields;
// bytes after the last field are ignored.
bool unpackFields(Msg& msg, BinaryData& data, FieldList fields);

// Builders of field lists. Each takes the member as a template argument and
// checks at compile time that its type suits the wire form.
namespace field {

template <class>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Owner = C;
    using Type = T;
};

template <auto Member>
void* accessMember(void* owner) {
    using Owner = typename MemberTraits<decltype(Member)>::Owner;
    if constexpr (std::is_base_of_v<Msg, Owner>) {
        return &(static_cast<Owner*>(static_cast<Msg*>(owner))->*Member);
    } else {
        return &(static_cast<Owner*>(owner)->*Member);
    }
}

inline void* accessSelf(void* owner) {
    return owner;
}

template <auto Member>
using MemberType = typename MemberTraits<decltype(Member)>::Type;

template <class T>
constexpr NumberType numberTypeOf() {
    if constexpr (std::is_same_v<T, uint8_t>) {
        return NumberType::U8;
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        return NumberType::U16;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return NumberType::U32;
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        return NumberType::U64;
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return NumberType::I16;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return NumberType::I32;
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return NumberType::I64;
    } else if constexpr (std::is_same_v<T, float>) {
        return NumberType::F32;
    } else {
        static_assert(std::is_same_v<T, double>, "not a number type of the wire");
        return NumberType::F64;
    }
}

constexpr bool isFloat(NumberType t) {
    return t == NumberType::F32 || t == NumberType::F64;
}

constexpr bool isSigned(NumberType t) {
    return t == NumberType::I16 || t == NumberType::I32 || t == NumberType::I64;
}

constexpr unsigned widthOf(NumberType t) {
    switch (t) {
        case NumberType::U8:
            return 1;
        case NumberType::U16:
        case NumberType::I16:
            return 2;
        case NumberType::U32:
        case NumberType::I32:
        case NumberType::F32:
            return 4;
        default:
            return 8;
    }
}

// A held number may be wider than its wire form (a u8 held in 32 bits, an
// f32 held as a double), never narrower, and of the same family.
constexpr bool holds(NumberType held, NumberType wire) {
    if (isFloat(held) != isFloat(wire) || isSigned(held) != isSigned(wire)) {
        return false;
    }
    return widthOf(held) >= widthOf(wire);
}

template <auto Member>
constexpr MsgField number(const char* name, NumberType wire) {
    constexpr NumberType held = numberTypeOf<MemberType<Member>>();
    if (!holds(held, wire)) {
        throw "a member narrower than its wire form, or of another kind of number";
    }
    return {.kind = FieldKind::Number,
            .name = name,
            .at = &accessMember<Member>,
            .wire = wire,
            .held = held};
}

template <auto Member>
constexpr MsgField u8(const char* name) {
    return number<Member>(name, NumberType::U8);
}
template <auto Member>
constexpr MsgField u16(const char* name) {
    return number<Member>(name, NumberType::U16);
}
template <auto Member>
constexpr MsgField u32(const char* name) {
    return number<Member>(name, NumberType::U32);
}
template <auto Member>
constexpr MsgField u64(const char* name) {
    return number<Member>(name, NumberType::U64);
}
template <auto Member>
constexpr MsgField f32(const char* name) {
    return number<Member>(name, NumberType::F32);
}
template <auto Member>
constexpr MsgField f64(const char* name) {
    return number<Member>(name, NumberType::F64);
}

// Msg::id, the sequence number that most messages carry first.
constexpr MsgField id() {
    return u32<&Msg::id>("id");
}

// The field list of the messages that carry nothing but their id.
inline constexpr MsgField kIdOnly[] = {id()};

// A u64 that may be missing at the end of the record; then it reads as
// fallback and the read does not fail.
template <auto Member>
constexpr MsgField optionalU64(const char* name, uint64_t fallback) {
    MsgField f = u64<Member>(name);
    f.optional = true;
    f.fallback = fallback;
    return f;
}

template <auto Member>
constexpr MsgField boolByte(const char* name, BoolRule rule) {
    static_assert(std::is_same_v<MemberType<Member>, bool>);
    return {.kind = FieldKind::BoolByte, .name = name, .at = &accessMember<Member>, .rule = rule};
}

template <auto Member>
constexpr FlagBit bit(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, bool>);
    return {name, &accessMember<Member>};
}

// flags8 (up to 8 bits) or flags16 (up to 16), named bit 0 first.
template <size_t N>
constexpr MsgField flags(const char* name, NumberType wire, const FlagBit (&bits)[N]) {
    if (N > 8 * widthOf(wire) || (wire != NumberType::U8 && wire != NumberType::U16)) {
        throw "flags take a u8 or a u16 with one bit for each flag";
    }
    return {.kind = FieldKind::Flags, .name = name, .wire = wire, .bits = bits, .bitCount = N};
}

template <auto Member>
constexpr MsgField portLowFirst(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, uint16_t>);
    return {.kind = FieldKind::PortLowFirst, .name = name, .at = &accessMember<Member>};
}

// Strings are capped at 100 bytes on reading unless a message says otherwise.
inline constexpr uint64_t kTextCap = 100;

template <auto Member>
constexpr MsgField text(const char* name, uint64_t cap = kTextCap) {
    static_assert(std::is_same_v<MemberType<Member>, std::string>);
    return {.kind = FieldKind::Text, .name = name, .at = &accessMember<Member>, .max = cap};
}

// A text printed as hidden: passwords, e-mail, secret question and answer.
template <auto Member>
constexpr MsgField secretText(const char* name) {
    MsgField f = text<Member>(name);
    f.masked = true;
    return f;
}

template <auto Member>
constexpr MsgField bytes(const char* name, uint64_t minLength, uint64_t maxLength,
                         bool masked = false) {
    static_assert(std::is_same_v<MemberType<Member>, ByteArray>);
    return {.kind = FieldKind::Bytes,
            .name = name,
            .at = &accessMember<Member>,
            .masked = masked,
            .min = minLength,
            .max = maxLength};
}

template <auto Member>
constexpr MsgField record(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, BinaryData>);
    return {.kind = FieldKind::Record, .name = name, .at = &accessMember<Member>};
}

template <auto Member>
constexpr MsgField nested(const char* name, const NestedCodec& codec, bool masked = false) {
    return {.kind = FieldKind::Nested,
            .name = name,
            .at = &accessMember<Member>,
            .masked = masked,
            .codec = &codec};
}

// The element itself as a nested record: the one field of a list of held
// objects such as players.
constexpr MsgField nestedElement(const char* name, const NestedCodec& codec) {
    return {.kind = FieldKind::Nested, .name = name, .at = &accessSelf, .codec = &codec};
}

template <auto Member>
constexpr MsgField vec3(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, Vec3d>);
    return {.kind = FieldKind::Vec3Block, .name = name, .at = &accessMember<Member>};
}

inline constexpr uint8_t kX = 1;
inline constexpr uint8_t kY = 2;
inline constexpr uint8_t kZ = 4;

// The chosen components of a Vec3d, each as an f32 (narrowed) or an f64.
template <auto Member>
constexpr MsgField vec3Parts(const char* name, uint8_t components, NumberType wire) {
    static_assert(std::is_same_v<MemberType<Member>, Vec3d>);
    if (!isFloat(wire) || components == 0 || components > (kX | kY | kZ)) {
        throw "components of a Vec3d travel as f32 or f64";
    }
    return {.kind = FieldKind::Vec3Parts,
            .name = name,
            .at = &accessMember<Member>,
            .wire = wire,
            .components = components};
}

template <class T>
inline constexpr ListAccess kVectorAccess = {
    [](const void* list) { return static_cast<const std::vector<T>*>(list)->size(); },
    [](void* list, size_t index) -> void* { return &(*static_cast<std::vector<T>*>(list))[index]; },
    [](void* list, size_t n) { static_cast<std::vector<T>*>(list)->reserve(n); },
    [](void* list) -> void* { return &static_cast<std::vector<T>*>(list)->emplace_back(); },
    [](void* list) { static_cast<std::vector<T>*>(list)->pop_back(); },
};

// A counted list held as a std::vector; count is its wire width (u8, u16 or
// u32) and [minCount, maxCount] the counts accepted.
template <auto Member, size_t N>
constexpr MsgField list(const char* name, NumberType count, uint64_t minCount, uint64_t maxCount,
                        const MsgField (&element)[N], const char* refusedLine = nullptr) {
    using Element = typename MemberType<Member>::value_type;
    static_assert(std::is_same_v<MemberType<Member>, std::vector<Element>>);
    if (isFloat(count) || isSigned(count) || count == NumberType::U64) {
        throw "a count is a u8, u16 or u32";
    }
    return {.kind = FieldKind::List,
            .name = name,
            .at = &accessMember<Member>,
            .wire = count,
            .min = minCount,
            .max = maxCount,
            .sub = element,
            .subCount = N,
            .list = &kVectorAccess<Element>,
            .refusedLine = refusedLine};
}

template <class Owner, bool (*Predicate)(const Owner&)>
bool ownerSatisfies(const void* owner) {
    if constexpr (std::is_base_of_v<Msg, Owner>) {
        return Predicate(*static_cast<const Owner*>(static_cast<const Msg*>(owner)));
    } else {
        return Predicate(*static_cast<const Owner*>(owner));
    }
}

// Fields written and read only while Predicate holds for the owner, judged
// on what was read before them.
template <class Owner, bool (*Predicate)(const Owner&), size_t N>
constexpr MsgField group(const char* name, const MsgField (&grouped)[N]) {
    return {.kind = FieldKind::Group,
            .name = name,
            .sub = grouped,
            .subCount = N,
            .present = &ownerSatisfies<Owner, Predicate>};
}

}  // namespace field
