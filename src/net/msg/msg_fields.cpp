/*
 * Encodes, decodes, compares and prints messages by walking tables of field descriptions instead
 * of running per-message code. Each MsgField finds a member inside a raw owner pointer through
 * at(), and carries its kind, its held C++ number type and its wire type. For lists, groups and
 * interleaved arrays it also points to sub-fields, which the walkers recurse into with the same
 * owner or an element pointer. withType and withNumber turn a runtime NumberType into a typed
 * call, and every number conversion goes through them. Reading stops at the first field that is
 * not Ok: Failed marks a short or out-of-range record, Refused a nested body its codec rejected.
 * packFields and unpackFields wrap the walk with the record's type tag.
 */
#include "net/msg/msg_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "net/msg/field_builders.h"
#include "net/socket_log.h"

namespace {

using field::widthOf;

// Vec3Block copies the struct whole, so its 24 wire bytes need three packed doubles with no
// padding.
static_assert(sizeof(Vec3d) == 24, "a Vec3d travels as one 24-byte block");

// Calls f with a tag of the C++ type of a wire or held number.
template <class F>
decltype(auto) withType(NumberType type, F&& f) {
    // F64 leaves the switch and reaches the double call below, and so would any value not listed.
    // Every call of f must deduce the same return type, because decltype(auto) takes a single type
    // from all the returns.
    switch (type) {
        case NumberType::U8:
            return f(std::type_identity<uint8_t>{});
        case NumberType::U16:
            return f(std::type_identity<uint16_t>{});
        case NumberType::U32:
            return f(std::type_identity<uint32_t>{});
        case NumberType::U64:
            return f(std::type_identity<uint64_t>{});
        case NumberType::I16:
            return f(std::type_identity<int16_t>{});
        case NumberType::I32:
            return f(std::type_identity<int32_t>{});
        case NumberType::I64:
            return f(std::type_identity<int64_t>{});
        case NumberType::F32:
            return f(std::type_identity<float>{});
        case NumberType::F64:
            break;
    }
    return f(std::type_identity<double>{});
}

// Calls f with the held number at p as a reference of its own type.
template <class F>
decltype(auto) withNumber(NumberType type, void* p, F&& f) {
    // p must point at a number of exactly the held type, since it is reinterpreted with no
    // conversion.
    return withType(type, [&](auto tag) -> decltype(auto) {
        return f(*static_cast<typename decltype(tag)::type*>(p));
    });
}

template <class F>
decltype(auto) withNumber(NumberType type, const void* p, F&& f) {
    return withType(type, [&](auto tag) -> decltype(auto) {
        return f(*static_cast<const typename decltype(tag)::type*>(p));
    });
}

// The value converted to the wire type and appended big-endian.
template <class T>
void appendAs(NumberType wire, T value, BinaryData& out) {
    // static_cast narrows integers modulo the wire width: a held 300 sent as U8 becomes 44.
    withType(wire, [&](auto tag) { out.append(static_cast<typename decltype(tag)::type>(value)); });
}

// Reads a number of the wire type into value, widened; false, with value
// unchanged, when the record ends first.
template <class T>
bool readAs(NumberType wire, T& value, BinaryData& in) {
    // The wire value is read into a zeroed temporary and assigned only on success, which is what
    // leaves value unchanged on a short record.
    return withType(wire, [&](auto tag) {
        typename decltype(tag)::type w{};
        if (!in.read(w)) {
            return false;
        }
        value = static_cast<T>(w);
        return true;
    });
}

// at() takes a non-const pointer, so the const is cast away only to locate the member, which is
// then read through a const pointer.
const void* memberOf(const MsgField& f, const void* owner) {
    return f.at(const_cast<void*>(owner));
}

template <class T>
const T& held(const MsgField& f, const void* owner) {
    return *static_cast<const T*>(memberOf(f, owner));
}

template <class T>
T& held(const MsgField& f, void* owner) {
    return *static_cast<T*>(f.at(owner));
}

// The port travels low byte first: written big-endian, its bytes swapped.
uint16_t swapBytes(uint16_t v) {
    // 8080 is 0x1F90; swapped it is 0x901F, which is appended big-endian as bytes 90 1F, low byte
    // first.
    return static_cast<uint16_t>(v >> 8 | v << 8);
}

double& component(Vec3d& v, int i) {
    // Any index other than 0 or 1 selects z.
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

double component(const Vec3d& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Counts of every width are widened into 64 bits so one range check serves all of them; ok reports
// whether the bytes were there.
uint64_t readCount(NumberType wire, BinaryData& in, bool* ok) {
    uint64_t count = 0;
    *ok = readAs(wire, count, in);
    return count;
}

// The largest value a count of that width holds.
uint64_t widthMask(NumberType wire) {
    // Width 8 is handled apart because shifting a 64-bit value by 64 is undefined; U16 gives (1 <<
    // 16) - 1 = 0xFFFF.
    return widthOf(wire) >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * widthOf(wire))) - 1;
}

// A held number at p, written at its wire width (above a write cap: the cap).
void writeNumber(const MsgField& f, const void* p, BinaryData& out) {
    // A cap of 0 means no cap. The test is made in double so signed, unsigned and float held types
    // all compare by value. With a cap of 100, a held 250 writes 100 and a held 100 writes itself.
    if (f.writeCap != 0) {
        const bool above = withNumber(f.held, p, [&](const auto& v) {
            return static_cast<double>(v) > static_cast<double>(f.writeCap);
        });
        if (above) {
            appendAs(f.wire, f.writeCap, out);
            return;
        }
    }
    if (f.held == f.wire) {
        // Held as it travels: the bytes reversed, no conversion.
        out.appendNumber(p, widthOf(f.wire));
    } else {
        // When held and wire types differ, the value converts through appendAs and is narrowed as
        // it describes.
        withNumber(f.held, p, [&](const auto& v) { appendAs(f.wire, v, out); });
    }
}

// Reads a number of the wire width into the held number at p, widened.
bool readNumber(const MsgField& f, void* p, BinaryData& in) {
    // The widening path reads through readAs, so a short record leaves the held value as it was.
    return f.held == f.wire ? in.readNumber(p, widthOf(f.wire))
                            : withNumber(f.held, p, [&](auto& v) { return readAs(f.wire, v, in); });
}

// Element i of an array field.
const void* elementOf(const MsgField& f, const void* owner, uint64_t i) {
    // Elements are laid out at the held width: element 3 of a uint32_t array starts 12 bytes in.
    return static_cast<const uint8_t*>(memberOf(f, owner)) + i * widthOf(f.held);
}

// Calls visit(array, element) for element 0 of each array in turn, then
// element 1, and so on, until visit returns false; the arrays' places and
// strides are looked up once.
template <class Visit>
bool walkColumns(FieldList arrays, void* owner, Visit&& visit) {
    // arrays must hold at least one field and at most kMaxInterleaved. The first field's max sets
    // the row count for all of them, so interleaved arrays share one length. Two arrays a and b of
    // two elements each are visited a0, b0, a1, b1.
    std::array<uint8_t*, field::kMaxInterleaved> base{};
    std::array<unsigned, field::kMaxInterleaved> stride{};
    for (size_t k = 0; k < arrays.size(); ++k) {
        base[k] = static_cast<uint8_t*>(arrays[k].at(owner));
        stride[k] = widthOf(arrays[k].held);
    }
    const uint64_t n = arrays[0].max;
    for (uint64_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < arrays.size(); ++k) {
            if (!visit(arrays[k], base[k] + i * stride[k])) {
                return false;
            }
        }
    }
    return true;
}

// Reads arrays walked together. Held as they travel and small enough, they
// are taken as one block (one check of the bytes left) and each element's
// bytes reversed into place, as a single number read would.
bool readColumns(FieldList arrays, void* owner, BinaryData& in) {
    // The 512-byte block bounds the stack buffer. Two U16 arrays of 100 elements make 400 bytes
    // and take the block path; at 200 elements they make 800 and are read one number at a time. On
    // the block path a short record fails before any element is touched, while the
    // number-at-a-time path may already have filled earlier elements.
    constexpr uint64_t kBlock = 512;
    uint64_t rowBytes = 0;
    bool asHeld = true;
    for (const MsgField& a : arrays) {
        rowBytes += widthOf(a.wire);
        asHeld = asHeld && a.held == a.wire;
    }
    const uint64_t total = rowBytes * arrays[0].max;
    if (!asHeld || total > kBlock) {
        return walkColumns(arrays, owner,
                           [&](const MsgField& a, uint8_t* p) { return readNumber(a, p, in); });
    }
    std::array<uint8_t, kBlock> block;
    if (!in.readBytes(block.data(), total)) {
        return false;
    }
    const uint8_t* from = block.data();
    return walkColumns(arrays, owner, [&](const MsgField& a, uint8_t* p) {
        const unsigned width = widthOf(a.wire);
        std::reverse_copy(from, from + width, p);
        from += width;
        return true;
    });
}

// Bit i of the word comes from bits[i]: true, false, true gives 0b101 = 5. Only the low 16 bits
// survive the uint16_t.
uint16_t flagWord(const MsgField& f, const void* owner) {
    uint16_t word = 0;
    for (size_t i = 0; i < f.bitCount; ++i) {
        if (*static_cast<const bool*>(f.bits[i].at(const_cast<void*>(owner)))) {
            word = static_cast<uint16_t>(word | (1u << i));
        }
    }
    return word;
}

// The code of the first set bool of a choice: its index + 1, or 0.
uint8_t choiceCode(const MsgField& f, const void* owner) {
    // With false, true, true the code is 2: the first set bool wins and later ones are not
    // encoded.
    for (size_t i = 0; i < f.bitCount; ++i) {
        if (*static_cast<const bool*>(f.bits[i].at(const_cast<void*>(owner)))) {
            return static_cast<uint8_t>(i + 1);
        }
    }
    return 0;
}

// Compares the bools the field points at rather than an encoded word, so Flags and Choice alike
// compare member by member.
bool sameBits(const MsgField& f, const void* a, const void* b) {
    for (const FlagBit& bit : f.flagBits()) {
        if (*static_cast<const bool*>(bit.at(const_cast<void*>(a))) !=
            *static_cast<const bool*>(bit.at(const_cast<void*>(b)))) {
            return false;
        }
    }
    return true;
}

// Writing cannot fail, so each kind appends and returns. Number, Array and Interleaved all go
// through writeNumber and so honour write caps.
void writeField(const MsgField& f, const void* owner, BinaryData& out) {
    switch (f.kind) {
        case FieldKind::Number:
            writeNumber(f, memberOf(f, owner), out);
            return;
        case FieldKind::BoolByte:
            out.appendByte(held<bool>(f, owner) ? 1 : 0);
            return;
        case FieldKind::Flags:
            appendAs(f.wire, flagWord(f, owner), out);
            return;
        case FieldKind::Choice:
            out.appendByte(choiceCode(f, owner));
            return;
        case FieldKind::PortLowFirst:
            out.append(swapBytes(held<uint16_t>(f, owner)));
            return;
        case FieldKind::Text:
            out.appendString(held<std::string>(f, owner));
            return;
        case FieldKind::Bytes: {
            const ByteArray& b = held<ByteArray>(f, owner);
            // The length goes out as 32 bits, then the raw bytes follow in order.
            out.append(static_cast<uint32_t>(b.size));
            out.appendBytes(b.data, b.size);
            return;
        }
        case FieldKind::Record:
            out.appendData(held<BinaryData>(f, owner));
            return;
        case FieldKind::Nested:
            f.codec->write(memberOf(f, owner), out);
            return;
        case FieldKind::Vec3Block:
            out.append(held<Vec3d>(f, owner));
            return;
        case FieldKind::Vec3Parts:
            // Only components whose bit is set travel, with x as bit 0: components 0b101 writes x,
            // then z.
            for (int i = 0; i < 3; ++i) {
                if ((f.components & (1u << i)) != 0) {
                    appendAs(f.wire, component(held<Vec3d>(f, owner), i), out);
                }
            }
            return;
        case FieldKind::List: {
            const void* list = memberOf(f, owner);
            uint64_t n = f.list->size(list);
            // The count is capped, then cut to what its wire width holds, and the same n bounds
            // the loop so the count and the elements agree. 300 elements with a U8 count send 300
            // & 255 = 44 elements.
            if (f.writeCap != 0) {
                n = std::min(n, f.writeCap);
            }
            // The length held in the count's width, and exactly that many.
            n &= widthMask(f.wire);
            appendAs(f.wire, n, out);
            for (size_t i = 0; i < n; ++i) {
                writeFields(f.list->at(const_cast<void*>(list), i), f.subFields(), out);
            }
            return;
        }
        case FieldKind::Group:
            // A group's sub-fields belong to the owner itself, not to a separate member. Reading
            // applies the same present test, so present must give the same answer on both sides.
            if (f.present(owner)) {
                writeFields(owner, f.subFields(), out);
            }
            return;
        case FieldKind::Array:
            walkColumns({&f, 1}, const_cast<void*>(owner), [&](const MsgField& a, uint8_t* p) {
                writeNumber(a, p, out);
                return true;
            });
            return;
        case FieldKind::Interleaved:
            walkColumns(f.subFields(), const_cast<void*>(owner),
                        [&](const MsgField& a, uint8_t* p) {
                            writeNumber(a, p, out);
                            return true;
                        });
            return;
        case FieldKind::Custom:
            f.custom->write(owner, out);
            return;
    }
}

// Reads a count and that many elements. The list grows by one element per
// element read, so a count beyond the bytes left costs no more than the
// bytes there are: its reading fails when they run out.
ReadResult readList(const MsgField& f, void* owner, BinaryData& in) {
    void* list = f.at(owner);
    f.list->clear(list);
    bool ok = false;
    const uint64_t count = readCount(f.wire, in, &ok);
    // A count outside [min, max] fails before any element is made.
    if (!ok || count < f.min || count > f.max) {
        return ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    for (uint64_t i = 0; i < count; ++i) {
        void* element = f.list->append(list);
        const ReadResult r = readFields(element, f.subFields(), in);
        if (r == ReadResult::Ok) {
            continue;
        }
        // A refused element is logged with its index appended to the field's line.
        if (r == ReadResult::Refused && f.refusedLine != nullptr) {
            writeErrorLine(f.refusedLine + std::to_string(i));
        }
        if (f.keepFailed) {
            // The first non-Ok result is kept, later ones do not replace it, and the failed
            // element stays in the list.
            result = result == ReadResult::Ok ? r : result;
            continue;
        }
        // A Failed element may be half read, so it is removed; a Refused one stays in the list
        // when returning.
        if (r == ReadResult::Failed) {
            f.list->removeLast(list);
        }
        return r;
    }
    return result;
}

ReadResult readField(const MsgField& f, void* owner, BinaryData& in) {
    constexpr ReadResult kFailed = ReadResult::Failed;
    switch (f.kind) {
        case FieldKind::Number: {
            void* value = f.at(owner);
            if (readNumber(f, value, in)) {
                return ReadResult::Ok;
            }
            // An optional number missing at the end of the record takes f.fallback, converted to
            // the held type, instead of failing.
            if (!f.optional) {
                return kFailed;
            }
            withNumber(f.held, value, [&](auto& v) {
                v = static_cast<std::remove_cvref_t<decltype(v)>>(f.fallback);
            });
            return ReadResult::Ok;
        }
        case FieldKind::BoolByte: {
            uint8_t byte = 0;
            if (!in.read(byte)) {
                return kFailed;
            }
            // A byte of 2 reads true under NonZero, false under Bit0, and false under the
            // remaining rule, which wants exactly 1.
            const bool value = f.rule == BoolRule::NonZero ? byte != 0
                               : f.rule == BoolRule::Bit0  ? (byte & 1) != 0
                                                           : byte == 1;
            held<bool>(f, owner) = value;
            return ReadResult::Ok;
        }
        case FieldKind::Flags: {
            uint16_t word = 0;
            if (!readAs(f.wire, word, in)) {
                return kFailed;
            }
            // Bits of the word beyond bitCount are ignored.
            for (size_t i = 0; i < f.bitCount; ++i) {
                *static_cast<bool*>(f.bits[i].at(owner)) = ((word >> i) & 1) != 0;
            }
            return ReadResult::Ok;
        }
        case FieldKind::Choice: {
            uint8_t code = 0;
            if (!in.read(code)) {
                return kFailed;
            }
            // Code 0, and any code above bitCount, clears every bool; code k sets only bits[k-1].
            for (size_t i = 0; i < f.bitCount; ++i) {
                *static_cast<bool*>(f.bits[i].at(owner)) = code == i + 1;
            }
            return ReadResult::Ok;
        }
        case FieldKind::PortLowFirst: {
            uint16_t swapped = 0;
            if (!in.read(swapped)) {
                return kFailed;
            }
            held<uint16_t>(f, owner) = swapBytes(swapped);
            return ReadResult::Ok;
        }
        case FieldKind::Text:
            // readString gets f.max as its bound.
            return in.readString(held<std::string>(f, owner), f.max) ? ReadResult::Ok : kFailed;
        case FieldKind::Bytes: {
            uint32_t n = 0;
            // The length is checked against the bytes left before anything is allocated, so a huge
            // claimed length fails cheaply. The same check guarantees that the readBytes below
            // succeeds, which is why its result is discarded.
            if (!in.read(n) || n < f.min || n > f.max || n > in.bytesLeft()) {
                return kFailed;
            }
            ByteArray value;
            if (n > 0) {
                auto* block = new uint8_t[n];
                value.adopt(block, n);
                static_cast<void>(in.readBytes(block, n));
            }
            held<ByteArray>(f, owner) = std::move(value);
            return ReadResult::Ok;
        }
        case FieldKind::Record: {
            BinaryData nested;
            if (!in.readData(nested)) {
                return kFailed;
            }
            held<BinaryData>(f, owner) = std::move(nested);
            return ReadResult::Ok;
        }
        case FieldKind::Nested: {
            BinaryData nested;
            // The nested body is cut out as its own record first. A codec that rejects it gives
            // Refused rather than Failed, so a list can log or keep that element.
            if (!in.readData(nested)) {
                return kFailed;
            }
            return f.codec->read(f.at(owner), nested) ? ReadResult::Ok : ReadResult::Refused;
        }
        case FieldKind::Vec3Block:
            return in.read(held<Vec3d>(f, owner)) ? ReadResult::Ok : kFailed;
        case FieldKind::Vec3Parts: {
            Vec3d& v = held<Vec3d>(f, owner);
            for (int i = 0; i < 3; ++i) {
                double& c = component(v, i);
                // A component not on the wire is zeroed, unless keepOthers keeps its old value.
                if ((f.components & (1u << i)) == 0) {
                    c = f.keepOthers ? c : 0;
                } else if (!readAs(f.wire, c, in)) {
                    return kFailed;
                }
            }
            return ReadResult::Ok;
        }
        case FieldKind::List:
            return readList(f, owner, in);
        case FieldKind::Group:
            return f.present(owner) ? readFields(owner, f.subFields(), in) : ReadResult::Ok;
        case FieldKind::Array:
        case FieldKind::Interleaved: {
            // A lone Array is read as a one-column group and shares the block path with
            // Interleaved.
            const FieldList arrays = f.kind == FieldKind::Array ? FieldList{&f, 1} : f.subFields();
            return readColumns(arrays, owner, in) ? ReadResult::Ok : kFailed;
        }
        case FieldKind::Custom:
            return f.custom->read(owner, in) ? ReadResult::Ok : kFailed;
    }
    // A kind not handled above fails the read.
    return kFailed;
}

bool fieldEqual(const MsgField& f, const void* a, const void* b) {
    switch (f.kind) {
        case FieldKind::Number:
            // Numbers compare byte for byte at the held width, so float 0.0 and -0.0 differ, while
            // two NaNs with the same bits are equal.
            return std::memcmp(memberOf(f, a), memberOf(f, b), widthOf(f.held)) == 0;
        case FieldKind::BoolByte:
            return held<bool>(f, a) == held<bool>(f, b);
        case FieldKind::Flags:
        case FieldKind::Choice:
            return sameBits(f, a, b);
        case FieldKind::PortLowFirst:
            return held<uint16_t>(f, a) == held<uint16_t>(f, b);
        case FieldKind::Text:
            return held<std::string>(f, a) == held<std::string>(f, b);
        case FieldKind::Bytes:
            return held<ByteArray>(f, a) == held<ByteArray>(f, b);
        case FieldKind::Record:
            return held<BinaryData>(f, a) == held<BinaryData>(f, b);
        case FieldKind::Nested:
            return f.codec->equal(memberOf(f, a), memberOf(f, b));
        case FieldKind::Vec3Block:
        case FieldKind::Vec3Parts:
            // Both Vec3 kinds compare all three doubles bitwise, including components that
            // Vec3Parts does not send.
            return std::memcmp(memberOf(f, a), memberOf(f, b), sizeof(Vec3d)) == 0;
        case FieldKind::List: {
            const void* la = memberOf(f, a);
            const void* lb = memberOf(f, b);
            const size_t n = f.list->size(la);
            // Lists of different lengths differ without any element being looked at.
            if (n != f.list->size(lb)) {
                return false;
            }
            for (size_t i = 0; i < n; ++i) {
                if (!fieldsEqual(f.list->at(const_cast<void*>(la), i),
                                 f.list->at(const_cast<void*>(lb), i), f.subFields())) {
                    return false;
                }
            }
            return true;
        }
        case FieldKind::Group:
        case FieldKind::Interleaved:
        case FieldKind::Custom:
            // Group, Interleaved and Custom compare their sub-fields on the same owners. A Group's
            // presence is not checked, so its sub-fields count even when absent.
            return fieldsEqual(a, b, f.subFields());
        case FieldKind::Array:
            // The whole array of max elements is compared bytewise.
            return std::memcmp(memberOf(f, a), memberOf(f, b), f.max * widthOf(f.held)) == 0;
    }
    return false;
}

void printNumber(std::ostream& out, double value) {
    char text[32];
    // to_chars writes the shortest form that reads back to the same value, with no locale
    // involved; 0.1 prints as 0.1.
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.write(text, result.ptr - text);
}

void printHex(std::ostream& out, const uint8_t* bytes, uint64_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out << '<';
    for (uint64_t i = 0; i < n; ++i) {
        // The high nibble prints before the low, in lowercase: bytes 0x0A, 0xFF print as <0aff>.
        out << kDigits[bytes[i] >> 4] << kDigits[bytes[i] & 15];
    }
    out << '>';
}

void printText(std::ostream& out, const std::string& text) {
    out << '"';
    printEscaped(out, text);
    out << '"';
}

void printValue(std::ostream& out, const MsgField& f, const void* owner) {
    switch (f.kind) {
        case FieldKind::Number:
            withNumber(f.held, memberOf(f, owner), [&](const auto& v) {
                if constexpr (std::is_floating_point_v<std::remove_cvref_t<decltype(v)>>) {
                    printNumber(out, v);
                } else {
                    // Unary plus promotes 8-bit integers so they print as numbers, not as
                    // characters.
                    out << +v;
                }
            });
            return;
        case FieldKind::BoolByte:
            out << (held<bool>(f, owner) ? 1 : 0);
            return;
        case FieldKind::PortLowFirst:
            out << held<uint16_t>(f, owner);
            return;
        case FieldKind::Text:
            printText(out, held<std::string>(f, owner));
            return;
        case FieldKind::Bytes: {
            const ByteArray& b = held<ByteArray>(f, owner);
            printHex(out, b.data, b.size);
            return;
        }
        case FieldKind::Record: {
            const BinaryData& r = held<BinaryData>(f, owner);
            out << '{' << r.getType() << ':';
            printHex(out, r.payload(), r.size());
            out << '}';
            return;
        }
        case FieldKind::Nested:
            f.codec->print(out, memberOf(f, owner));
            return;
        case FieldKind::Vec3Block:
        case FieldKind::Vec3Parts: {
            const Vec3d& v = held<Vec3d>(f, owner);
            out << '(';
            printNumber(out, v.x);
            out << ',';
            printNumber(out, v.y);
            out << ',';
            printNumber(out, v.z);
            out << ')';
            return;
        }
        case FieldKind::List: {
            const void* list = memberOf(f, owner);
            out << '[';
            for (size_t i = 0; i < f.list->size(list); ++i) {
                out << (i == 0 ? "" : ", ");
                printFields(out, f.list->at(const_cast<void*>(list), i), f.subFields());
            }
            out << ']';
            return;
        }
        case FieldKind::Array:
            // Byte arrays print as one hex string; other arrays print as comma-separated numbers.
            if (f.held == NumberType::U8) {
                printHex(out, static_cast<const uint8_t*>(memberOf(f, owner)), f.max);
                return;
            }
            out << '[';
            for (uint64_t i = 0; i < f.max; ++i) {
                out << (i == 0 ? "" : ",");
                withNumber(f.held, elementOf(f, owner, i), [&](const auto& v) { out << +v; });
            }
            out << ']';
            return;
        case FieldKind::Flags:
        case FieldKind::Choice:
        case FieldKind::Group:
        case FieldKind::Interleaved:
        case FieldKind::Custom:
            // These kinds have no single value, and printFields prints their bits or sub-fields
            // itself.
            return;
    }
}

}  // namespace

void writeFields(const void* owner, FieldList list, BinaryData& out) {
    for (const MsgField& f : list) {
        writeField(f, owner, out);
    }
}

// Stops at the first non-Ok field, leaving the later fields as they were.
ReadResult readFields(void* owner, FieldList list, BinaryData& in) {
    for (const MsgField& f : list) {
        const ReadResult r = readField(f, owner, in);
        if (r != ReadResult::Ok) {
            return r;
        }
    }
    return ReadResult::Ok;
}

bool fieldsEqual(const void* a, const void* b, FieldList list) {
    for (const MsgField& f : list) {
        if (!fieldEqual(f, a, b)) {
            return false;
        }
    }
    return true;
}

void printFields(std::ostream& out, const void* owner, FieldList list) {
    bool first = true;
    const auto name = [&](const char* fieldName) {
        out << (first ? "" : " ") << fieldName << '=';
        first = false;
    };
    for (const MsgField& f : list) {
        // Each bit prints as its own name=0 or name=1.
        if (f.kind == FieldKind::Flags || f.kind == FieldKind::Choice) {
            for (const FlagBit& bit : f.flagBits()) {
                name(bit.name);
                out << (*static_cast<const bool*>(bit.at(const_cast<void*>(owner))) ? 1 : 0);
            }
        } else if (f.kind == FieldKind::Group || f.kind == FieldKind::Interleaved ||
                   f.kind == FieldKind::Custom) {
            // Sub-fields print inline with no name of their own, and a Group that is not present
            // prints nothing.
            if (f.kind != FieldKind::Group || f.present(owner)) {
                out << (first ? "" : " ");
                printFields(out, owner, f.subFields());
                first = false;
            }
        } else {
            name(f.name);
            // Masked fields print (hidden) in place of their value.
            if (f.masked) {
                out << "(hidden)";
            } else {
                printValue(out, f, owner);
            }
        }
    }
}

BinaryData packFields(const Msg& msg, FieldList list) {
    // The record is created with the message's type so that unpackFields can check it.
    BinaryData data(msg.getType());
    writeFields(static_cast<const void*>(&msg), list, data);
    return data;
}

bool unpackFields(Msg& msg, BinaryData& data, FieldList list) {
    // Rewinding lets the same record be unpacked again from its start.
    data.rewind();
    // A record of another type is refused before any field is touched.
    if (static_cast<uint32_t>(data.getType()) != msg.getType()) {
        return false;
    }
    // Here Refused counts as a failure, just as Failed does.
    return readFields(static_cast<void*>(&msg), list, data) == ReadResult::Ok;
}
