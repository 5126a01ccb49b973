#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/msg/ack_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/init_load_msg.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"

namespace {

// Each class's field-values constructor, called with the values a row gives
// (taken from the object the row's fields filled in). With every value
// distinct, a parameter stored in the wrong member shows.
template <class M>
const M& as(const Msg& m) {
    return static_cast<const M&>(m);
}

using Construct = std::function<std::unique_ptr<Msg>(const Msg&)>;

const std::map<std::string, Construct>& constructors() {
    static const std::map<std::string, Construct> table = {
        {"RsaLoginInitMsg",
         [](const Msg& m) {
             const auto& e = as<RsaLoginInitMsg>(m);
             return std::make_unique<RsaLoginInitMsg>(e.versionMajor, e.versionMinor,
                                                      e.versionPatch, e.contentDigest, e.clientKey);
         }},
        {"RsaLoginAckMsg",
         [](const Msg& m) {
             const auto& e = as<RsaLoginAckMsg>(m);
             return std::make_unique<RsaLoginAckMsg>(e.sessionKey, std::to_string(e.port),
                                                     e.readyText, e.readyNumber);
         }},
        {"AesLoginInfoMsg",
         [](const Msg& m) {
             const auto& e = as<AesLoginInfoMsg>(m);
             return std::make_unique<AesLoginInfoMsg>(e.userName, e.password);
         }},
        {"RsaCreateAcctInitMsg",
         [](const Msg& m) {
             const auto& e = as<RsaCreateAcctInitMsg>(m);
             return std::make_unique<RsaCreateAcctInitMsg>(
                 e.versionMajor, e.versionMinor, e.versionPatch, e.clientKey, e.accountName,
                 e.password, e.email, e.secretQuestion, e.secretAnswer);
         }},
        {"RsaCreateAcctInitRespMsg",
         [](const Msg& m) {
             const auto& e = as<RsaCreateAcctInitRespMsg>(m);
             return std::make_unique<RsaCreateAcctInitRespMsg>(e.success, e.text);
         }},
        {"RsaCreateAcctRobotCheckMsg",
         [](const Msg& m) {
             return std::make_unique<RsaCreateAcctRobotCheckMsg>(
                 as<RsaCreateAcctRobotCheckMsg>(m).code);
         }},
        {"AesCreateCharacterMsg",
         [](const Msg& m) {
             const auto& e = as<AesCreateCharacterMsg>(m);
             return std::make_unique<AesCreateCharacterMsg>(
                 e.name, e.gender, e.skinColour, e.hairStyle, e.hairColour, e.underwearColour,
                 e.strength, e.vitality, e.dexterity, e.magic, e.intelligence, e.charisma);
         }},
        {"AesDeleteCharRequestMsg",
         [](const Msg& m) {
             return std::make_unique<AesDeleteCharRequestMsg>(as<AesDeleteCharRequestMsg>(m).name);
         }},
        {"AesLogoutMsg", [](const Msg&) { return std::make_unique<AesLogoutMsg>(); }},
        {"AesChangePasswordMsg",
         [](const Msg& m) {
             const auto& e = as<AesChangePasswordMsg>(m);
             return std::make_unique<AesChangePasswordMsg>(e.currentPassword, e.newPassword);
         }},
        {"AesStartMsg",
         [](const Msg& m) { return std::make_unique<AesStartMsg>(as<AesStartMsg>(m).name); }},
        {"AesLogoutNoticeMsg",
         [](const Msg& m) {
             return std::make_unique<AesLogoutNoticeMsg>(as<AesLogoutNoticeMsg>(m).seconds);
         }},
        {"AesChatDistributeMsg",
         [](const Msg& m) {
             const auto& e = as<AesChatDistributeMsg>(m);
             return std::make_unique<AesChatDistributeMsg>(e.text1, e.text2, e.flag1, e.flag2,
                                                           e.text3, e.number, e.text4);
         }},
        {"AesPendingShutdownMsg",
         [](const Msg& m) {
             return std::make_unique<AesPendingShutdownMsg>(as<AesPendingShutdownMsg>(m).text);
         }},
        {"MultiClientMsg",
         [](const Msg& m) {
             const auto& e = as<MultiClientMsg>(m);
             return std::make_unique<MultiClientMsg>(e.ownName, e.otherName);
         }},
        {"AesSteamLoginMsg",
         [](const Msg& m) {
             const auto& e = as<AesSteamLoginMsg>(m);
             return std::make_unique<AesSteamLoginMsg>(e.ticket.data, e.ticket.size, e.steamId);
         }},
        {"InitLoadMsg",
         [](const Msg& m) {
             const auto& e = as<InitLoadMsg>(m);
             return std::make_unique<InitLoadMsg>(e.loaded, e.versionMajor, e.versionMinor,
                                                  e.versionPatch, e.text, e.steamId);
         }},
        {"AckIdMsg",
         [](const Msg& m) { return std::make_unique<AckIdMsg>(as<AckIdMsg>(m).ackedId); }},
        {"AesRainChangeMsg",
         [](const Msg& m) {
             const auto& e = as<AesRainChangeMsg>(m);
             return std::make_unique<AesRainChangeMsg>(e.rainLevel, e.wind);
         }},
        {"AesPingMsg",
         [](const Msg& m) {
             const auto& e = as<AesPingMsg>(m);
             return std::make_unique<AesPingMsg>(e.time, e.activityWord);
         }},
        {"AesReadyForInitMsg",
         [](const Msg& m) {
             const auto& e = as<AesReadyForInitMsg>(m);
             return std::make_unique<AesReadyForInitMsg>(e.initText, e.initNumber);
         }},
        {"AesHandoverMsg",
         [](const Msg& m) {
             const auto& e = as<AesHandoverMsg>(m);
             return std::make_unique<AesHandoverMsg>(e.serverAddress, e.serverPort, e.mapId,
                                                     e.notice, e.initText, e.initNumber,
                                                     e.handoverStamp);
         }},
        {"AesPopupMsg",
         [](const Msg& m) { return std::make_unique<AesPopupMsg>(as<AesPopupMsg>(m).text); }},
        {"AesPvpCapeMsg",
         [](const Msg& m) {
             const auto& e = as<AesPvpCapeMsg>(m);
             return std::make_unique<AesPvpCapeMsg>(e.position, e.holderName, e.damageFactor,
                                                    e.damageBonus);
         }},
        {"AesHeroCapeMsg",
         [](const Msg& m) {
             const auto& e = as<AesHeroCapeMsg>(m);
             return std::make_unique<AesHeroCapeMsg>(e.damageFactor, e.damageBonus,
                                                     e.requiredKills);
         }},
        {"AesPurchaseHeroGearMsg",
         [](const Msg& m) {
             return std::make_unique<AesPurchaseHeroGearMsg>(
                 as<AesPurchaseHeroGearMsg>(m).purchase);
         }},
        {"AesReqUpgradeMsg",
         [](const Msg& m) {
             return std::make_unique<AesReqUpgradeMsg>(as<AesReqUpgradeMsg>(m).bagSlot);
         }},
        {"AesUpgradeResponseMsg",
         [](const Msg& m) {
             const auto& e = as<AesUpgradeResponseMsg>(m);
             return std::make_unique<AesUpgradeResponseMsg>(e.upgraded, e.text);
         }},
    };
    return table;
}

// Every row of the golden table, checked against the C++ field lists.
class GoldenTable : public ::testing::TestWithParam<GoldenRow> {
protected:
    void SetUp() override {
        const GoldenRow& row = GetParam();
        cls = msgClassNamed(row.className);
        if (cls == nullptr && row.has("player")) {
            GTEST_SKIP() << "needs the world model's players";
        }
        ASSERT_NE(cls, nullptr) << row.className << " is not built";
        const auto bytes = payloadBytes(row.payload);
        if (!bytes) {
            GTEST_SKIP() << "needs the world model's records";
        }
        payload = *bytes;
        expected = cls->create();
        std::string error;
        ASSERT_TRUE(setFields(*expected, cls->fields(), row.fields, &error)) << error;
    }

    // The message read from the payload, and whether it read.
    std::unique_ptr<Msg> unpacked(const Bytes& bytes, bool* ok) const {
        auto msg = cls->create();
        BinaryData record(cls->type, bytes.size(), bytes.data());
        *ok = msg->unpack(record);
        return msg;
    }

    const MsgClass* cls = nullptr;
    Bytes payload;
    std::unique_ptr<Msg> expected;
};

TEST_P(GoldenTable, packWritesTheGoldenBytesFromTheFieldsAndTheConstructor) {
    const GoldenRow& row = GetParam();
    if (row.has("unpack-only")) {
        return;  // these bytes are not what pack writes
    }
    EXPECT_EQ(expected->pack().getType(), cls->type);
    EXPECT_EQ(toHex(payloadOf(expected->pack())), row.payload);
    // Msg::id goes on the wire only where the field list carries it.
    if (findField(cls->fields(), "id") == nullptr) {
        auto stamped = cls->copy(*expected);
        stamped->id = 12345;
        EXPECT_EQ(payloadOf(stamped->pack()), payload);
    }
    const auto ctor = constructors().find(row.className);
    if (ctor != constructors().end()) {
        const auto built = ctor->second(*expected);
        EXPECT_EQ(built->id, 0u);
        built->id = expected->id;
        EXPECT_TRUE(sameMsg(*built, *expected)) << *built << "\n" << *expected;
    }
}

TEST_P(GoldenTable, unpackGivesTheRowsResultAndValuesAlsoWithTrailingBytes) {
    const GoldenRow& row = GetParam();
    std::string error;
    ASSERT_TRUE(setFields(*expected, cls->fields(), row.read, &error)) << error;
    testing::internal::CaptureStderr();
    bool ok = false;
    const auto got = unpacked(payload, &ok);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, row.ok) << *got;
    EXPECT_EQ(log, row.mark("stderr") ? *row.mark("stderr") + "\n" : "");
    if (!row.ok) {
        return;
    }
    EXPECT_TRUE(sameMsg(*got, *expected)) << *got << "\n" << *expected;
    EXPECT_EQ(got->id, findField(cls->fields(), "id") != nullptr ? expected->id : 0u);

    Bytes longer = payload;
    longer.insert(longer.end(), {0xA5, 0x5A, 0x00});
    const auto again = unpacked(longer, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sameMsg(*again, *expected)) << *again;
}

TEST_P(GoldenTable, onlyTheLow32BitsOfTheTypeAreCompared) {
    const GoldenRow& row = GetParam();
    auto msg = cls->create();
    const auto before = cls->copy(*msg);
    for (uint64_t other : {uint64_t{cls->type == TYPE_NAK ? TYPE_ACK : TYPE_NAK}, uint64_t{0},
                           uint64_t{cls->type} + 1}) {
        BinaryData record = recordWithType(other, payload);
        EXPECT_FALSE(msg->unpack(record)) << other;
        EXPECT_EQ(record.getReadPos(), BinaryData::kHeaderSize);
        EXPECT_TRUE(sameMsg(*msg, *before)) << "the message changed on type " << other;
    }
    BinaryData high = recordWithType(uint64_t{1} << 32 | cls->type, payload);
    testing::internal::CaptureStderr();
    EXPECT_EQ(msg->unpack(high), row.ok);
    testing::internal::GetCapturedStderr();
}

TEST_P(GoldenTable, everyStrictPrefixFails) {
    const GoldenRow& row = GetParam();
    if (!row.ok) {
        return;  // the whole payload fails already
    }
    const auto okFrom = row.mark("prefix-ok-from");
    const size_t readsFrom = okFrom ? std::stoul(*okFrom) : payload.size();
    for (size_t n = 0; n < payload.size(); ++n) {
        bool ok = false;
        unpacked(Bytes(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n)), &ok);
        EXPECT_EQ(ok, n >= readsFrom) << "prefix of " << n << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, GoldenTable, ::testing::ValuesIn(loadGoldenRows()),
                         [](const auto& row) { return row.param.label(); });

TEST(GoldenTableFile, holdsACaseForEveryBuiltClass) {
    const auto rows = loadGoldenRows();
    ASSERT_GT(rows.size(), 40u);
    for (const MsgClass& c : msgClasses()) {
        bool found = false;
        for (const GoldenRow& row : rows) {
            found = found || row.className == c.name;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

}  // namespace
