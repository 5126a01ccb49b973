/*
 * Tests the field layer: ProbeMsg lists its fields once, in kProbeFields, and FieldMsg uses that
 * table to pack, unpack, compare and print the message. Each test starts from filledProbe or the
 * hand-written kProbeHex, edits bytes at known payload offsets, and checks what unpack accepts,
 * where its read position stops, what it leaves in the message and what it writes to stderr.
 * Nested creatures pass through kCreatureCodec, whose four callbacks write, read, compare and
 * print a Creature through untyped pointers. Every offset depends on the field order and widths in
 * kProbeFields, so widening one field shifts all the constants after it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "net/msg/field_builders.h"
#include "net/msg/field_msg.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"

// The field kinds on a probe message that uses every one of them, including
// those no built class needs yet: widened numbers, a vec3 block, a flag
// word, a counted list of small records, a group under a condition, and a
// list of objects read through a nested-record codec the way the world
// model's players are.

namespace {

// A stand-in for a world object with a record of its own: type 51 holding a
// u8 level. Its reader refuses another record type and a level of 0.
struct Creature {
    uint8_t level = 0;
    // The defaulted equality serves both the codec's compare callback and the probe's
    // whole-message comparison.
    bool operator==(const Creature&) const = default;
};

// The callbacks run in the order write, read, compare, print, and each casts its void pointer back
// to Creature.
const NestedCodec kCreatureCodec = {
    "creature",
    [](const void* object, BinaryData& out) {
        BinaryData record(51);
        record.append(static_cast<const Creature*>(object)->level);
        // Appended as a nested record: a 16-byte header with type 51, then the level byte, 17
        // bytes for each creature.
        out.appendData(record);
    },
    [](void* object, BinaryData& record) {
        auto* c = static_cast<Creature*>(object);
        // A wrong type, a missing byte or a level of 0 refuses the record; the level is stored
        // before the check, so a refused creature keeps the 0 it read.
        return record.getType() == 51 && record.read(c->level) && c->level != 0;
    },
    [](const void* a, const void* b) {
        return *static_cast<const Creature*>(a) == *static_cast<const Creature*>(b);
    },
    [](std::ostream& out, const void* object) {
        // The unary plus prints the u8 as a number, not as a character.
        out << "creature(" << +static_cast<const Creature*>(object)->level << ')';
    },
};

// count is wider than the one byte it travels in.
struct Slot {
    uint16_t item = 0;
    uint32_t count = 0;
};

// The record type 0xABCD is also the one probeRecord builds.
class ProbeMsg : public FieldMsg<ProbeMsg, 0xABCD> {
public:
    static FieldList fields();
    // The group's condition is judged on fields already read, so kind must come before the group
    // in the table.
    static bool hasExtra(const ProbeMsg& m) { return m.kind == 1; }

    uint32_t wideByte = 0;
    int16_t signedShort = 0;
    double narrowed = 0;
    bool nonZero = false;
    bool bit0 = false;
    bool equalsOne = false;
    bool f0 = false, f1 = false, f2 = false, f3 = false, f4 = false, f5 = false, f6 = false,
         f7 = false, f8 = false;
    uint16_t port = 0;
    std::string name;
    ByteArray blob;
    Vec3d block{0, 0, 0};
    Vec3d ground{0, 0, 0};
    std::vector<Slot> slots;
    uint8_t kind = 0;
    uint64_t extra = 0;
    std::vector<Creature> creatures;
    uint64_t tail = 0;
};

using namespace field;

// Each slot takes three bytes on the wire, its count narrowed to a u8.
constexpr MsgField kSlotFields[] = {u16<&Slot::item>("item"), u8<&Slot::count>("count")};
constexpr MsgField kCreatureElement[] = {nestedElement("creature", kCreatureCodec)};
constexpr MsgField kExtra[] = {u64<&ProbeMsg::extra>("extra")};
// Nine bits are more than a byte holds, so the flags travel in a U16 word.
constexpr FlagBit kNineFlags[] = {
    bit<&ProbeMsg::f0>("f0"), bit<&ProbeMsg::f1>("f1"), bit<&ProbeMsg::f2>("f2"),
    bit<&ProbeMsg::f3>("f3"), bit<&ProbeMsg::f4>("f4"), bit<&ProbeMsg::f5>("f5"),
    bit<&ProbeMsg::f6>("f6"), bit<&ProbeMsg::f7>("f7"), bit<&ProbeMsg::f8>("f8"),
};

// Offsets below count from the payload's start.
constexpr MsgField kProbeFields[] = {
    id(),                                                              // 0
    u8<&ProbeMsg::wideByte>("wideByte"),                               // 4
    number<&ProbeMsg::signedShort>("signedShort", NumberType::I16),    // 5
    f32<&ProbeMsg::narrowed>("narrowed"),                              // 7
    boolByte<&ProbeMsg::nonZero>("nonZero", BoolRule::NonZero),        // 11
    boolByte<&ProbeMsg::bit0>("bit0", BoolRule::Bit0),                 // 12
    boolByte<&ProbeMsg::equalsOne>("equalsOne", BoolRule::EqualsOne),  // 13
    flags("flags", NumberType::U16, kNineFlags),                       // 14
    portLowFirst<&ProbeMsg::port>("port"),                             // 16
    text<&ProbeMsg::name>("name", 5),                                  // 18
    bytes<&ProbeMsg::blob>("blob", 1, 4, true),
    vec3<&ProbeMsg::block>("block"),
    vec3Parts<&ProbeMsg::ground>("ground", kX | kZ, NumberType::F32),
    list<&ProbeMsg::slots>("slots", NumberType::U32, 0, 3, kSlotFields),
    u8<&ProbeMsg::kind>("kind"),
    group<ProbeMsg, &ProbeMsg::hasExtra>("extra", kExtra),
    list<&ProbeMsg::creatures>("creatures", NumberType::U8, 0, 255, kCreatureElement,
                               "probe: refused creature #"),
    optionalU64<&ProbeMsg::tail>("tail", 0x7777),
};

// Returns the static table; printFields takes it straight from here.
FieldList ProbeMsg::fields() {
    return kProbeFields;
}

ProbeMsg filledProbe() {
    ProbeMsg m;
    m.id = 0x01020304;
    // Only the low byte is written, so reading back gives 0xFF.
    m.wideByte = 0x1FF;
    m.signedShort = -2;
    m.narrowed = 0.1;
    m.nonZero = m.bit0 = m.equalsOne = true;
    m.f8 = true;
    // 0x2B07 is 11015, written as 07 then 2b.
    m.port = 0x2B07;
    m.name = "abc";
    const uint8_t blob[] = {9, 8};
    m.blob = ByteArray(blob, 2);
    m.block = Vec3d(1, 2, 3);
    m.ground = Vec3d(0.5, 7, -4);
    m.slots = {{0x0102, 0x3F}, {0x0A0B, 1}};
    m.kind = 1;
    // In decimal, 0x0908070605040302 is 650777868590383874, which the printing test looks for.
    m.extra = 0x0908070605040302;
    m.creatures = {{5}, {6}};
    m.tail = 42;
    return m;
}

// The probe's wire form, written out by hand.
const char* const kProbeHex =
    "01020304"          // id
    "ff"                // a u8 held in 32 bits: its low byte
    "fffe"              // i16
    "3dcccccd"          // 0.1 narrowed to f32
    "010101"            // three bool bytes
    "0100"              // flag word: only the ninth flag
    "072b"              // the port, low byte first
    "00000003616263"    // text
    "000000020908"      // byte array
    "4008000000000000"  // the vec3 block: z,
    "4000000000000000"  //   y,
    "3ff0000000000000"  //   x
    "3f000000c0800000"  // ground x and z as f32
    "00000002"
    "01023f"
    "0a0b01"            // two slots
    "01"                // kind 1: the group follows
    "0908070605040302"  // extra
    "02"                // two creatures
    "0000000000000033000000000000000105"
    "0000000000000033000000000000000106"
    "000000000000002a";  // tail

BinaryData probeRecord(const std::string& hex) {
    const Bytes payload = fromHex(hex);
    // Wraps a hex payload in a record of the probe's type, ready for unpack.
    return BinaryData(0xABCD, payload.size(), payload.data());
}

TEST(MessageFields, packWritesEveryKindInItsWireForm) {
    EXPECT_EQ(toHex(payloadOf(filledProbe().pack())), kProbeHex);
}

TEST(MessageFields, unpackReadsEveryKindBackWidenedAndNarrowed) {
    BinaryData record = probeRecord(kProbeHex);
    ProbeMsg got;
    // The wire carries no y for ground; after unpack y must be 0, not 99, so reading the parts
    // resets the one not sent.
    got.ground.y = 99;
    ASSERT_TRUE(got.unpack(record));
    ProbeMsg want = filledProbe();
    // The expected message takes the widened byte and the value 0.1 becomes after passing through
    // an f32.
    want.wideByte = 0xFF;
    want.narrowed = static_cast<double>(0.1f);
    want.ground.y = 0;
    EXPECT_TRUE(got == want);
    EXPECT_EQ(got.narrowed, 0.10000000149011612);
}

TEST(MessageFields, boolBytesAndFlagBitsReadByTheirRules) {
    struct Case {
        uint8_t byte;
        bool nonZero, bit0, equalsOne;
    };
    for (const Case c : {Case{0, false, false, false}, Case{1, true, true, true},
                         Case{2, true, false, false}, Case{3, true, true, false}}) {
        std::string hex = kProbeHex;
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c.byte);
        // Hex offset 22 is payload byte 11, the first of the three bool bytes; all three get the
        // same byte.
        hex.replace(22, 6, std::string(two) + two + two);
        // Byte 14's flag word becomes 0xFFFE: bit 0 clear and bits 1 to 15 set, so f0 reads false
        // and f1 to f8 true.
        hex.replace(28, 4, "fffe");
        BinaryData record = probeRecord(hex);
        ProbeMsg got;
        ASSERT_TRUE(got.unpack(record));
        EXPECT_EQ(got.nonZero, c.nonZero) << int{c.byte};
        EXPECT_EQ(got.bit0, c.bit0) << int{c.byte};
        EXPECT_EQ(got.equalsOne, c.equalsOne) << int{c.byte};
        EXPECT_FALSE(got.f0);
        EXPECT_TRUE(got.f1 && got.f7 && got.f8);
    }
}

TEST(MessageFields, aGroupIsReadOnlyUnderItsConditionOnWhatWasReadBefore) {
    ProbeMsg m = filledProbe();
    // Kind 2 fails hasExtra, so pack leaves out extra and unpack skips straight to the creatures.
    m.kind = 2;
    const std::string hex = toHex(payloadOf(m.pack()));
    EXPECT_EQ(hex.find("0908070605040302"), std::string::npos);
    BinaryData record = probeRecord(hex);
    ProbeMsg got;
    ASSERT_TRUE(got.unpack(record));
    EXPECT_EQ(got.extra, 0u);
    EXPECT_EQ(got.creatures.size(), 2u);
}

// Byte offsets of the probe's length and count fields.
constexpr size_t kBlobLength = 25;
// The blob length sits at 18 + 4 + 3 ("abc") = 25, and the slot count at 25 + 6 for the blob + 24
// for block + 8 for ground = 63.
constexpr size_t kSlotCount = kBlobLength + 6 + 24 + 8;

TEST(MessageFields, lengthsAndCountsOutsideTheirRangeStopTheReadRightAfterThem) {
    struct Case {
        const char* name;
        size_t at;
        const char* value;
    };
    for (const Case c :
         {Case{"blob 0", kBlobLength, "00000000"}, Case{"blob 5", kBlobLength, "00000005"},
          Case{"slots 4", kSlotCount, "00000004"}, Case{"slots 2^32-1", kSlotCount, "ffffffff"}}) {
        std::string hex = kProbeHex;
        // The offset is doubled because each byte is two hex digits.
        hex.replace(2 * c.at, 8, c.value);
        BinaryData record = probeRecord(hex);
        ProbeMsg got;
        EXPECT_FALSE(got.unpack(record)) << c.name;
        // The read stops just past the refused word: the header plus its offset plus four, e.g. 67
        // bytes past the header for the slot count.
        EXPECT_EQ(record.getReadPos() - BinaryData::kHeaderSize, c.at + 4) << c.name;
    }
}

TEST(MessageFields, aCountTheBytesLeftCannotHoldReservesNothing) {
    ProbeMsg m = filledProbe();
    m.slots.clear();
    BinaryData record = m.pack();
    std::vector<uint8_t> payload = payloadOf(record);
    // Three slots claimed within the range, the bytes of one and a half.
    const std::vector<uint8_t> claim = {0, 0, 0, 3, 1, 2, 3, 4};
    // The old zero count is swapped for a claim of three, followed by one whole 3-byte slot and
    // one stray byte; everything after is cut off.
    payload.erase(payload.begin() + kSlotCount, payload.begin() + kSlotCount + 4);
    payload.insert(payload.begin() + kSlotCount, claim.begin(), claim.end());
    payload.resize(kSlotCount + claim.size());
    BinaryData cut(0xABCD, payload.size(), payload.data());
    ProbeMsg got;
    EXPECT_FALSE(got.unpack(cut));
    EXPECT_EQ(got.slots.size(), 1u);
    // A capacity under 3 shows the list was not reserved from the claimed count.
    EXPECT_LT(got.slots.capacity(), 3u);
}

TEST(MessageFields, aRefusedNestedRecordNamesItsIndexAndKeepsWhatWasReadBefore) {
    ProbeMsg m = filledProbe();
    // The second creature's level 0 is one the codec refuses.
    m.creatures = {{4}, {0}, {7}};
    BinaryData record = m.pack();
    ProbeMsg got;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(got.unpack(record));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "probe: refused creature #1\n");
    // The list keeps the accepted first creature and the refused second one, still at level 0; the
    // third is never read.
    ASSERT_EQ(got.creatures.size(), 2u);
    EXPECT_EQ(got.creatures[0].level, 4);
    EXPECT_EQ(got.tail, 0u) << "nothing after the refused record is read";

    // A record cut short is no refusal: no line, and no element for it.
    std::vector<uint8_t> payload = payloadOf(filledProbe().pack());
    // Dropping the 8-byte tail and 3 more bytes cuts the second creature's 17-byte record short.
    payload.resize(payload.size() - 8 - 3);
    BinaryData cut(0xABCD, payload.size(), payload.data());
    ProbeMsg short_;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(short_.unpack(cut));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(short_.creatures.size(), 1u);
}

TEST(MessageFields, anOptionalLastNumberThatCannotBeReadTakesItsFallback) {
    // Cutting 8 bytes removes the tail entirely and cutting 3 leaves five of its bytes; either way
    // the fallback is taken.
    for (const size_t cut : {size_t{8}, size_t{3}}) {
        std::vector<uint8_t> payload = payloadOf(filledProbe().pack());
        payload.resize(payload.size() - cut);
        BinaryData record(0xABCD, payload.size(), payload.data());
        ProbeMsg got;
        EXPECT_TRUE(got.unpack(record)) << cut;
        EXPECT_EQ(got.tail, 0x7777u) << cut;
    }
}

TEST(MessageFields, printingShowsValuesAndHidesMaskedFields) {
    std::ostringstream out;
    ProbeMsg m = filledProbe();
    // A quote and a newline check how text is escaped when printed.
    m.name = "a\"\n";
    printFields(out, static_cast<const Msg*>(&m), ProbeMsg::fields());
    const std::string text = out.str();
    // wideByte prints as the 511 it holds, not the single byte it sends.
    for (const char* shown :
         {"wideByte=511", "signedShort=-2", "narrowed=0.1", "f8=1", "f0=0", "port=11015",
          R"(name="a\"\x0a")", "block=(1,2,3)", "creatures=[creature=creature(5), creature=creature(6)]",
          "extra=650777868590383874", "blob=(hidden)"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
    }
    // The hidden blob's bytes 09 08 must not appear anywhere in the output.
    EXPECT_EQ(text.find("0908>"), std::string::npos) << text;
}

TEST(MessageFields, aNestedRecordCutAfterItsTypeLeavesTheHeaderEqualToTheType) {
    BinaryData outer(1);
    const uint64_t nestedType = 0x0102030405060708;
    // The outer record holds only these 8 bytes, which readData takes as the nested type before it
    // runs out.
    outer.append(nestedType);
    outer.rewind();
    BinaryData dest;
    EXPECT_FALSE(outer.readData(dest));
    EXPECT_EQ(dest.getType(), nestedType);
    const auto header = dest.getHeader();
    uint64_t headerType = 0;
    for (int i = 0; i < 8; ++i) {
        // The first eight header bytes, read big-endian, must equal the type, so a header only
        // partly read stays consistent with getType.
        headerType = headerType << 8 | header[i];
    }
    EXPECT_EQ(headerType, nestedType);
}

}  // namespace
