/*
 * Packs client messages and hands each record to the Python peer's decoder. The peer's answer must
 * name the class and each field in the same text form that its pack command accepts. The cases run
 * as one parameterized test over kCases, sharing one peer process. The last test feeds one answer
 * back to pack and expects the client's exact bytes, so for that message the text form loses
 * nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/vec3d.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/init_load_msg.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_type.h"
#include "net/net_test_support.h"
#include "support/peer/python_peer.h"

// Records the client's messages pack, read back by the Python peer's own
// decoder (peer.py unpack, messages.decode): the peer names the class and
// every field in the text form its pack command takes.

namespace {

PythonPeer& peer() {
    // Started on first use and then shared by every test here, so one peer process serves all the
    // cases.
    static PythonPeer p;
    return p;
}

// The peer's whole answer line (its words joined by single spaces; no
// expected text here holds two spaces in a row).
std::string peerUnpacks(const BinaryData& record) {
    const std::vector<std::string> words =
        peer().ask("unpack " + toHex(record.buffer(), record.fullSize()));
    std::string line;
    for (const std::string& w : words) {
        line += (line.empty() ? "" : " ") + w;
    }
    return line;
}

std::string keyRecordHex(const PublicRsaKey& key) {
    const BinaryData r = key.getBinary();
    // Payload only, because the text form writes an embedded record as {type:payload}, as the
    // clientKey answer shows.
    return toHex(r.payload(), r.size());
}

struct UnpackCase {
    const char* name;
    // Called inside the test, so each record is packed only when its own case runs.
    std::function<BinaryData()> record;
    // The answer without its "ok " or with its "fail ".
    std::function<std::string()> answer;
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const UnpackCase& c, std::ostream* out) {
    *out << c.name;
}

const UnpackCase kCases[] = {
    {"initLoad",
     [] { return InitLoadMsg(true, 2, 6, 7, "Loading failed: 5167", 76561197960265729ull).pack(); },
     [] {
         return std::string(
             "ok InitLoadMsg versionMajor=2 versionMinor=6 versionPatch=7 "
             "text=\"Loading failed: 5167\" loaded=1 steamId=76561197960265729");
     }},
    {"initLoadNotLoaded", [] { return InitLoadMsg(false, 2, 6, 7, "", 0).pack(); },
     [] {
         return std::string(
             "ok InitLoadMsg versionMajor=2 versionMinor=6 versionPatch=7 "
             "text=\"\" loaded=0 steamId=0");
     }},
    {"loginInit",
     [] {
         uint8_t digest[32];
         for (uint8_t i = 0; i < 32; ++i) {
             // Gives bytes 0xa0 through 0xbf, which the answer writes as the contentDigest between
             // angle brackets.
             digest[i] = static_cast<uint8_t>(0xA0 + i);
         }
         return RsaLoginInitMsg(2, 6, 7, ByteArray(digest, 32), testPublicKey()).pack();
     },
     [] {
         return "ok RsaLoginInitMsg versionMajor=2 versionMinor=6 versionPatch=7 contentDigest=<"
                "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf> clientKey={10:" +
                keyRecordHex(testPublicKey()) + "}";
     }},
    {"vitalsWithNegatives",
     [] {
         AesVitalsChangeMsg m(-12, 7, -3, 250, 140, 90);
         m.id = 51;
         return m.pack();
     },
     [] {
         return std::string(
             "ok AesVitalsChangeMsg id=51 hpChange=-12 mpChange=7 spChange=-3 "
             "hp=250 mp=140 sp=90");
     }},
    {"rainWithFloats",
     [] {
         AesRainChangeMsg m(0.1f, Vec3d(-1.5, 0.5, 3.0));
         m.id = 9;
         return m.pack();
     },
     [] {
         // 0.1f widened to a double prints as 0.10000000149011612, so the float field is compared
         // as the peer reads it.
         return std::string(
             "ok AesRainChangeMsg id=9 rainLevel=0.10000000149011612 wind=(-1.5,0.5,3.0)");
     }},
    {"shutdownTextEscaped",
     [] {
         // Holds both a quote and a backslash, so the answer checks that each one is escaped in
         // the text form.
         AesPendingShutdownMsg m("Down \"soon\" \\ 5 min");
         m.id = 3;
         return m.pack();
     },
     [] { return std::string(R"(ok AesPendingShutdownMsg id=3 text="Down \"soon\" \\ 5 min")"); }},
    {"logoutWithoutFields", [] { return AesLogoutMsg().pack(); },
     [] { return std::string("ok AesLogoutMsg"); }},
    {"cutRecord", [] { return BinaryData(TYPE_INIT_LOAD); },
     [] { return std::string("fail InitLoadMsg does not read"); }},
    {"keyRecord", [] { return testPublicKey().getBinary(); },
     [] { return std::string("fail no message type 10"); }},
};

class PeerUnpack : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(PeerUnpack, namesTheClassAndFieldsInThePackTextForm) {
    ASSERT_TRUE(peer().started()) << "the Python peer did not start";
    EXPECT_EQ(peerUnpacks(GetParam().record()), GetParam().answer());
}

INSTANTIATE_TEST_SUITE_P(Messages, PeerUnpack, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The peer's pack of the unpacked text gives the client's record back.
TEST(PeerUnpackRoundTrip, theTextPacksBackToTheClientsRecord) {
    ASSERT_TRUE(peer().started()) << "the Python peer did not start";
    const BinaryData record =
        InitLoadMsg(true, 2, 6, 7, "Loading failed: 5167", 76561197960265729ull).pack();
    const std::string line = peerUnpacks(record);
    ASSERT_EQ(line.rfind("ok ", 0), 0u) << line;
    // Drops the leading "ok " so the rest is exactly the text that pack takes.
    const std::vector<std::string> packed = peer().ask("pack " + line.substr(3));
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_EQ(packed[0], "ok");
    EXPECT_EQ(packed[1], toHex(record.buffer(), record.fullSize()));
}

}  // namespace
