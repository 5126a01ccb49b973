#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "net/msg/msg_fields.h"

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
using MemberOwner = typename MemberTraits<decltype(Member)>::Owner;

// The member of the owner, which is a message (handed over as a Msg*) or a
// list element. Owner is the class declaring the member unless a message
// takes the member from a base of its own that is not a message (then the
// builders are given the message class).
template <auto Member, class Owner = MemberOwner<Member>>
void* accessMember(void* owner) {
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

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField number(const char* name, NumberType wire) {
    constexpr NumberType held = numberTypeOf<MemberType<Member>>();
    if (!holds(held, wire)) {
        throw "a member narrower than its wire form, or of another kind of number";
    }
    return {.kind = FieldKind::Number,
            .name = name,
            .at = &accessMember<Member, Owner>,
            .wire = wire,
            .held = held};
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField u8(const char* name) {
    return number<Member, Owner>(name, NumberType::U8);
}
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField u16(const char* name) {
    return number<Member, Owner>(name, NumberType::U16);
}
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField u32(const char* name) {
    return number<Member, Owner>(name, NumberType::U32);
}
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField u64(const char* name) {
    return number<Member, Owner>(name, NumberType::U64);
}
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField f32(const char* name) {
    return number<Member, Owner>(name, NumberType::F32);
}
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField f64(const char* name) {
    return number<Member, Owner>(name, NumberType::F64);
}

// Msg::id, the sequence number that most messages carry first.
constexpr MsgField id() {
    return u32<&Msg::id>("id");
}

// The field list of the messages that carry nothing but their id.
inline constexpr MsgField kIdOnly[] = {id()};

// A u64 that may be missing at the end of the record; then it reads as
// fallback and the read does not fail.
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField optionalU64(const char* name, uint64_t fallback) {
    MsgField f = u64<Member, Owner>(name);
    f.optional = true;
    f.fallback = fallback;
    return f;
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField boolByte(const char* name, BoolRule rule) {
    static_assert(std::is_same_v<MemberType<Member>, bool>);
    return {.kind = FieldKind::BoolByte,
            .name = name,
            .at = &accessMember<Member, Owner>,
            .rule = rule};
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr FlagBit bit(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, bool>);
    return {name, &accessMember<Member, Owner>};
}

// flags8 (up to 8 bits) or flags16 (up to 16), named bit 0 first.
template <size_t N>
constexpr MsgField flags(const char* name, NumberType wire, const FlagBit (&bits)[N]) {
    if (N > 8 * widthOf(wire) || (wire != NumberType::U8 && wire != NumberType::U16)) {
        throw "flags take a u8 or a u16 with one bit for each flag";
    }
    return {.kind = FieldKind::Flags, .name = name, .wire = wire, .bits = bits, .bitCount = N};
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField portLowFirst(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, uint16_t>);
    return {.kind = FieldKind::PortLowFirst, .name = name, .at = &accessMember<Member, Owner>};
}

// Strings are capped at 100 bytes on reading unless a message says otherwise.
inline constexpr uint64_t kTextCap = 100;

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField text(const char* name, uint64_t cap = kTextCap) {
    static_assert(std::is_same_v<MemberType<Member>, std::string>);
    return {.kind = FieldKind::Text, .name = name, .at = &accessMember<Member, Owner>, .max = cap};
}

// A text printed as hidden: passwords, e-mail, secret question and answer.
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField secretText(const char* name) {
    MsgField f = text<Member, Owner>(name);
    f.masked = true;
    return f;
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField bytes(const char* name, uint64_t minLength, uint64_t maxLength,
                         bool masked = false) {
    static_assert(std::is_same_v<MemberType<Member>, ByteArray>);
    return {.kind = FieldKind::Bytes,
            .name = name,
            .at = &accessMember<Member, Owner>,
            .masked = masked,
            .min = minLength,
            .max = maxLength};
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField record(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, BinaryData>);
    return {.kind = FieldKind::Record, .name = name, .at = &accessMember<Member, Owner>};
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField nested(const char* name, const NestedCodec& codec, bool masked = false) {
    return {.kind = FieldKind::Nested,
            .name = name,
            .at = &accessMember<Member, Owner>,
            .masked = masked,
            .codec = &codec};
}

// The owner itself as a nested record: the one field of a list of held
// objects such as players, or a message whose codec writes and reads the
// creatures it holds.
constexpr MsgField nestedElement(const char* name, const NestedCodec& codec) {
    return {.kind = FieldKind::Nested, .name = name, .at = &accessSelf, .codec = &codec};
}

template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField vec3(const char* name) {
    static_assert(std::is_same_v<MemberType<Member>, Vec3d>);
    return {.kind = FieldKind::Vec3Block, .name = name, .at = &accessMember<Member, Owner>};
}

inline constexpr uint8_t kX = 1;
inline constexpr uint8_t kY = 2;
inline constexpr uint8_t kZ = 4;

// The chosen components of a Vec3d, each as an f32 (narrowed) or an f64;
// on reading, the others become 0, or keep their value with keepOthers.
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField vec3Parts(const char* name, uint8_t components, NumberType wire,
                             bool keepOthers = false) {
    static_assert(std::is_same_v<MemberType<Member>, Vec3d>);
    if (!isFloat(wire) || components == 0 || components > (kX | kY | kZ)) {
        throw "components of a Vec3d travel as f32 or f64";
    }
    return {.kind = FieldKind::Vec3Parts,
            .name = name,
            .at = &accessMember<Member, Owner>,
            .wire = wire,
            .components = components,
            .keepOthers = keepOthers};
}

template <class T>
inline constexpr ListAccess kVectorAccess = {
    [](const void* list) { return static_cast<const std::vector<T>*>(list)->size(); },
    [](void* list, size_t index) -> void* { return &(*static_cast<std::vector<T>*>(list))[index]; },
    [](void* list) { static_cast<std::vector<T>*>(list)->clear(); },
    [](void* list) -> void* { return &static_cast<std::vector<T>*>(list)->emplace_back(); },
    [](void* list) { static_cast<std::vector<T>*>(list)->pop_back(); },
};

// A counted list held as a std::vector; count is its wire width (u8, u16 or
// u32) and [minCount, maxCount] the counts accepted.
template <auto Member, size_t N, class Owner = MemberOwner<Member>>
constexpr MsgField list(const char* name, NumberType count, uint64_t minCount, uint64_t maxCount,
                        const MsgField (&element)[N], const char* refusedLine = nullptr) {
    using Element = typename MemberType<Member>::value_type;
    static_assert(std::is_same_v<MemberType<Member>, std::vector<Element>>);
    if (isFloat(count) || isSigned(count) || count == NumberType::U64) {
        throw "a count is a u8, u16 or u32";
    }
    return {.kind = FieldKind::List,
            .name = name,
            .at = &accessMember<Member, Owner>,
            .wire = count,
            .min = minCount,
            .max = maxCount,
            .sub = element,
            .subCount = N,
            .list = &kVectorAccess<Element>,
            .refusedLine = refusedLine};
}

// At most n elements of a list are written.
constexpr MsgField writingAtMost(MsgField list, uint64_t n) {
    list.writeCap = n;
    return list;
}

// An element of a list whose read failed stays, and the reading goes on.
constexpr MsgField keepingFailedElements(MsgField list) {
    list.keepFailed = true;
    return list;
}

// The element of a list of plain values itself, as a number, a text or a
// record held whole.
template <class T>
constexpr MsgField numberElement(const char* name, NumberType wire) {
    if (!holds(numberTypeOf<T>(), wire)) {
        throw "an element narrower than its wire form, or of another kind of number";
    }
    return {.kind = FieldKind::Number,
            .name = name,
            .at = &accessSelf,
            .wire = wire,
            .held = numberTypeOf<T>()};
}

constexpr MsgField textElement(const char* name, uint64_t cap = kTextCap) {
    return {.kind = FieldKind::Text, .name = name, .at = &accessSelf, .max = cap};
}

constexpr MsgField recordElement(const char* name) {
    return {.kind = FieldKind::Record, .name = name, .at = &accessSelf};
}

// A number written as cap when it is above cap (compared as doubles), else
// at its wire width.
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField capped(const char* name, NumberType wire, uint64_t cap) {
    MsgField f = number<Member, Owner>(name, wire);
    f.writeCap = cap;
    return f;
}

template <class>
struct ArrayTraits;
template <class T, size_t N>
struct ArrayTraits<std::array<T, N>> {
    using Element = T;
    static constexpr size_t size = N;
};

// A std::array of numbers, element after element at the wire width.
template <auto Member, class Owner = MemberOwner<Member>>
constexpr MsgField array(const char* name, NumberType wire) {
    using Traits = ArrayTraits<MemberType<Member>>;
    constexpr NumberType held = numberTypeOf<typename Traits::Element>();
    if (!holds(held, wire)) {
        throw "array elements narrower than their wire form, or of another kind of number";
    }
    return {.kind = FieldKind::Array,
            .name = name,
            .at = &accessMember<Member, Owner>,
            .wire = wire,
            .held = held,
            .max = Traits::size};
}

// The most arrays one interleaved field walks together.
inline constexpr size_t kMaxInterleaved = 4;

// Arrays of one length written element by element: element 0 of each in
// turn, then element 1, and so on.
template <size_t N>
constexpr MsgField interleaved(const char* name, const MsgField (&arrays)[N]) {
    static_assert(N <= kMaxInterleaved);
    for (const MsgField& a : arrays) {
        if (a.kind != FieldKind::Array || a.max != arrays[0].max) {
            throw "interleaved fields are arrays of one length";
        }
    }
    return {.kind = FieldKind::Interleaved, .name = name, .sub = arrays, .subCount = N};
}

// One u8 code for bools of which one at most is set; bits[i] has the code
// i + 1, and the first set bool gives the code written.
template <size_t N>
constexpr MsgField choice(const char* name, const FlagBit (&bits)[N]) {
    static_assert(N < 256);
    return {.kind = FieldKind::Choice, .name = name, .bits = bits, .bitCount = N};
}

// A wire form of its own; members names what the codec fills.
template <size_t N>
constexpr MsgField custom(const char* name, const CustomCodec& codec,
                          const MsgField (&members)[N]) {
    return {
        .kind = FieldKind::Custom, .name = name, .sub = members, .subCount = N, .custom = &codec};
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
