/*
 * Builds one sample message per built class from the golden table's "main" rows, then derives
 * further checks from each class's own field list rather than from hand-written cases. The string
 * test raises every text reachable from a sample to its cap and one byte past it. The count and
 * length tests patch a packed payload at the offset that the field list gives. The factory test
 * compares the built classes against the peer's type table. The copy and printing tests walk the
 * same samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "net/msg/field_builders.h"
#include "net/msg/msg_factory.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"

// Tables made from the field lists themselves: every string, length and
// count bound of every built class, the factory against the peer's type
// table, copies and printing.

namespace {

// Each built class in the state of its golden "main" case.
struct Sample {
    // The class descriptor that created and filled msg; msg is the owned instance that the tests
    // mutate and restore.
    const MsgClass* cls;
    std::unique_ptr<Msg> msg;
};

// A row is skipped when its class is not built or its case is not "main", so each built class with
// a main row gives one sample. A row whose fields fail to set is still kept, with its error
// reported.
std::vector<Sample> samples() {
    std::vector<Sample> out;
    for (const GoldenRow& row : loadGoldenRows()) {
        const MsgClass* cls = msgClassNamed(row.className);
        if (cls == nullptr || row.caseName != "main") {
            continue;
        }
        auto msg = cls->create();
        std::string error;
        EXPECT_TRUE(setFields(*msg, cls->fields(), row.fields, &error)) << error;
        out.push_back({cls, std::move(msg)});
    }
    return out;
}

// Where a top-level field starts in the sample's payload.
uint64_t offsetOf(const Msg& msg, FieldList fields, size_t index) {
    // Serialises only the fields before index into a scratch record, so the record's size is the
    // byte offset of field index. With index 0 nothing is written and the offset is 0.
    BinaryData prefix;
    writeFields(static_cast<const Msg*>(&msg), fields.first(index), prefix);
    return prefix.size();
}

// Packs msg and reads the record back into a fresh instance of the same class, so msg itself is
// never changed by the read.
bool unpacksAgain(const MsgClass& cls, const Msg& msg, uint64_t* stoppedAt = nullptr) {
    BinaryData record = msg.pack();
    auto fresh = cls.create();
    const bool ok = fresh->unpack(record);
    if (stoppedAt != nullptr) {
        *stoppedAt = record.getReadPos() - BinaryData::kHeaderSize;
    }
    return ok;
}

// Every text a sample writes: its own, those of the groups it writes, and
// that of the first element of each list it holds.
void collectTexts(void* owner, FieldList fields,
                  std::vector<std::pair<std::string*, uint64_t>>* out) {
    // Gathers pointers into the live object, so callers can overwrite a text in place and restore
    // it. Absent groups and empty lists write no text, so they are skipped, and only element 0 of
    // a list is visited.
    for (const MsgField& f : fields) {
        if (f.kind == FieldKind::Text) {
            out->emplace_back(static_cast<std::string*>(f.at(owner)), f.max);
        } else if (f.kind == FieldKind::Group && f.present(owner)) {
            collectTexts(owner, f.subFields(), out);
        } else if (f.kind == FieldKind::List && f.list->size(f.at(owner)) > 0) {
            collectTexts(f.list->at(f.at(owner), 0), f.subFields(), out);
        }
    }
}

TEST(MessageFieldTables, everyStringReadsAtItsCapAndFailsOneByteBeyond) {
    int strings = 0;
    for (const Sample& s : samples()) {
        std::vector<std::pair<std::string*, uint64_t>> texts;
        collectTexts(static_cast<Msg*>(s.msg.get()), s.cls->fields(), &texts);
        for (const auto& [text, cap] : texts) {
            ++strings;
            const std::string kept = *text;
            // Exactly cap characters must still read back, and the push_back below gives cap + 1,
            // which must fail.
            text->assign(cap, 't');
            EXPECT_TRUE(unpacksAgain(*s.cls, *s.msg)) << s.cls->name << " " << kept;
            text->push_back('t');
            EXPECT_FALSE(unpacksAgain(*s.cls, *s.msg)) << s.cls->name << " " << kept;
            *text = kept;
        }
    }
    // The total across all samples, so adding or removing a capped text anywhere changes this
    // count.
    EXPECT_EQ(strings, 111);
}

TEST(MessageFieldTables, everyCountBeyondItsBoundFailsRightAfterTheCount) {
    int bounded = 0;
    for (const Sample& s : samples()) {
        const FieldList fields = s.cls->fields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const MsgField& f = fields[i];
            // Counts are at most 32 bits wide.
            if (f.kind != FieldKind::List ||
                f.max >= (uint64_t{1} << (8 * field::widthOf(f.wire))) - 1) {
                // A bound that fills the count's whole width cannot be exceeded on the wire. With
                // a one-byte count, (1 << 8) - 1 is 255, so a bound of 255 or more is skipped.
                continue;
            }
            ++bounded;
            std::vector<uint8_t> payload = payloadOf(s.msg->pack());
            const uint64_t at = offsetOf(*s.msg, fields, i);
            const unsigned width = field::widthOf(f.wire);
            for (unsigned k = 0; k < width; ++k) {
                // Writes max + 1 most significant byte first over the count. With width 4 and max
                // 1000, the value 1001 becomes the bytes 00 00 03 e9.
                payload[at + k] = static_cast<uint8_t>((f.max + 1) >> (8 * (width - 1 - k)));
            }
            BinaryData record(s.cls->type, payload.size(), payload.data());
            EXPECT_FALSE(s.cls->create()->unpack(record)) << s.cls->name << "." << f.name;
            // The read must stop right after the count, so no element of the oversized list is
            // read.
            EXPECT_EQ(record.getReadPos() - BinaryData::kHeaderSize, at + width) << s.cls->name;
        }
    }
    // The shop list (1000) and the sell request (50).
    EXPECT_EQ(bounded, 2);
}

TEST(MessageFieldTables, everyLengthOutsideItsRangeFailsBeforeAnythingAfterItIsRead) {
    int ranges = 0;
    for (const Sample& s : samples()) {
        const FieldList fields = s.cls->fields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const MsgField& f = fields[i];
            if (f.kind != FieldKind::Bytes) {
                continue;
            }
            ++ranges;
            auto& bytes = *static_cast<ByteArray*>(f.at(static_cast<Msg*>(s.msg.get())));
            const ByteArray kept = bytes;
            // A bytes field is preceded by a four-byte length, and the read must stop right after
            // it when the length is out of range. The fill is long enough to cut any tested size
            // from it.
            const uint64_t lengthEnd = offsetOf(*s.msg, fields, i) + 4;
            std::vector<uint8_t> fill(f.max + 1, 0x5A);
            for (const uint64_t n : {f.min, f.max}) {
                bytes = ByteArray(fill.data(), n);
                EXPECT_TRUE(unpacksAgain(*s.cls, *s.msg)) << s.cls->name << "." << f.name << n;
            }
            std::vector<uint64_t> outside = {f.max + 1};
            // min - 1 is tried only when min is positive, since 0 - 1 would wrap around to the
            // largest uint64_t.
            if (f.min > 0) {
                outside.push_back(f.min - 1);
            }
            for (const uint64_t n : outside) {
                bytes = ByteArray(fill.data(), n);
                uint64_t stoppedAt = 0;
                EXPECT_FALSE(unpacksAgain(*s.cls, *s.msg, &stoppedAt)) << s.cls->name << n;
                EXPECT_EQ(stoppedAt, lengthEnd) << s.cls->name << "." << f.name << " " << n;
            }
            bytes = kept;
        }
    }
    EXPECT_EQ(ranges, 2);
}

// The peer's table maps each type number to a class name. A number may have a name but no built
// class, so createMsg can return null there. Every built class must appear in the table, and every
// other number must give null.
TEST(MessageFactory, givesTheClassOfThePeersTableAndNullForEveryOtherNumber) {
    const auto table = loadTypeTable();
    ASSERT_EQ(table.size(), 141u);
    std::set<uint32_t> messageTypes;
    for (const auto& [type, name] : table) {
        messageTypes.insert(type);
        EXPECT_STREQ(msgClassName(type), name.c_str()) << type;
        const auto msg = createMsg(type);
        if (msg != nullptr) {
            EXPECT_EQ(msg->getType(), type);
            ASSERT_NE(msgClassOf(type), nullptr);
            EXPECT_EQ(msgClassOf(type)->name, name);
        }
    }
    size_t built = 0;
    for (const MsgClass& c : msgClasses()) {
        EXPECT_EQ(messageTypes.count(c.type), 1u) << c.name;
        ++built;
    }
    EXPECT_EQ(built, 141u);
    // Every number below 70000 that is missing from the table must have neither a class nor a
    // name.
    for (uint32_t type = 0; type < 70000; ++type) {
        if (messageTypes.count(type) == 0) {
            EXPECT_EQ(createMsg(type), nullptr) << type;
            EXPECT_EQ(msgClassName(type), nullptr) << type;
        }
    }
}

// The copy is checked after the source is freed, against a second copy taken while the source
// lived. Both equality and the packed bytes are compared.
TEST(MessageCopies, stayEqualAfterTheSourceIsDestroyed) {
    for (Sample& s : samples()) {
        const auto reference = s.cls->copy(*s.msg);
        std::unique_ptr<Msg> copy = s.cls->copy(*s.msg);
        s.msg.reset();
        EXPECT_TRUE(sameMsg(*copy, *reference)) << *copy;
        EXPECT_EQ(payloadOf(copy->pack()), payloadOf(reference->pack())) << s.cls->name;
    }
}

// The printed value a field would show if it were not masked.
std::string plainValue(const MsgField& f, const Msg& msg) {
    const void* p = f.at(const_cast<Msg*>(&msg));
    if (f.kind == FieldKind::Text) {
        return *static_cast<const std::string*>(p);
    }
    if (f.kind == FieldKind::Bytes) {
        const auto* b = static_cast<const ByteArray*>(p);
        return toHex(b->data, b->size);
    }
    // A nested object: the last bytes of its record (a key's own bytes).
    BinaryData record;
    f.codec->write(p, record);
    // Only up to the last 16 bytes of the nested record are kept, the part that holds the key's
    // own bytes.
    const uint64_t n = std::min<uint64_t>(record.size(), 16);
    return toHex(record.payload() + record.size() - n, n);
}

TEST(MessagePrinting, namesEveryFieldAndHidesSecrets) {
    int secrets = 0;
    for (const Sample& s : samples()) {
        std::ostringstream out;
        out << *s.msg;
        const std::string text = out.str();
        EXPECT_EQ(text.rfind(std::string(s.cls->name) + "{", 0), 0u) << text;
        for (const MsgField& f : s.cls->fields()) {
            // Flags and choices print under their first bit's name, and interleaved, custom and
            // group fields print under their first sub-field's name; any other field prints under
            // its own name.
            const char* shown = f.kind == FieldKind::Flags || f.kind == FieldKind::Choice
                                    ? f.bits[0].name
                                : f.kind == FieldKind::Interleaved || f.kind == FieldKind::Custom ||
                                        f.kind == FieldKind::Group
                                    ? f.sub[0].name
                                    : f.name;
            if (f.kind != FieldKind::Group || f.present(static_cast<const Msg*>(s.msg.get()))) {
                EXPECT_NE(text.find(shown), std::string::npos) << text;
            }
            if (f.masked) {
                ++secrets;
                const std::string value = plainValue(f, *s.msg);
                // A value shorter than three characters could turn up elsewhere in the text by
                // chance, so the absence check would prove nothing.
                ASSERT_GE(value.size(), 3u) << s.cls->name << "." << f.name;
                EXPECT_EQ(text.find(value), std::string::npos) << text;
                EXPECT_NE(text.find(std::string(f.name) + "=(hidden)"), std::string::npos) << text;
            }
        }
    }
    // Four passwords, e-mail, secret question and answer, the ticket and the
    // session key.
    EXPECT_EQ(secrets, 9);
    // A default popup prints its zero id and empty text. The trailing ' ' checks that the operator
    // returns the stream for chaining.
    std::ostringstream unknown;
    unknown << *createMsg(TYPE_AES_POPUP) << ' ';
    EXPECT_EQ(unknown.str(), "AesPopupMsg{id=0 text=\"\"} ");
}

}  // namespace
