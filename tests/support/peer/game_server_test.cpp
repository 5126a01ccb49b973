// The stand-in game server (tests/peer/game_server.py) against a real client
// socket: what the client sends on the AES and plain layers is acknowledged
// and shows on the side channel decoded; numbered messages are resent until
// acknowledged, within their bound; the ready message is answered with the
// game init of the given record file once the silent ones are spent;
// interleaved fragments reassemble; the simulated loss and duplication act
// on both directions. Its creature scripts send what the client's own
// message classes read back as scripted; it confirms the client's own steps
// when asked to and answers a who-is with the creature's add. The sample of
// every class of the pump's queues 26 to 77, its ground grids, drops and
// quest lists, equipment changes and trade statuses of the kit's items read
// back in the client's classes, their records in the world model's readers.
// It answers shop list requests by their kind, guild member requests by
// their guild and, when told, a logout request with its notice and the
// forced logout; it enters Edda and adds the keepers around the start. Its
// hostile stream repeats each item from the seed and index and runs at its
// rate, timing the client's ping replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/admin_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/movement_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_type.h"
#include "net/udp_socket.h"
#include "session/msg_queue_table.h"
#include "support/peer/aes_receive.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"
#include "world/armor.h"
#include "world/item_record.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/quest.h"
#include "world/weapon.h"

namespace {

using Words = std::vector<std::string>;


// The side-channel lines holding text.
size_t linesWith(const std::vector<std::string>& lines, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : lines) {
        n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

// The client's datagram socket talking to the first of the server's two
// ports with a fresh session key.
class GameServerPeer : public ::testing::Test {
protected:
    GameServerPeer() : server("game_server.py", {keyHex(key), "3"}) {}

    void SetUp() override {
        ASSERT_TRUE(server.started()) << "the game server did not start";
        ASSERT_EQ(server.ports().size(), 2u);
        client.connectTo("127.0.0.1", std::to_string(server.port()));
    }

    // A ping tells the server the client's address and asks for nothing.
    void introduce() {
        client.sendAes(AesPingMsg(0.0, 0).pack(), key);
        ASSERT_EQ(server.ask("wait AesPingMsg 1 5")[0], "ok");
    }

    template <class M>
    M receive(double seconds = 5.0) {
        return receiveAes<M>(client, key, seconds);
    }

    // True when nothing at all arrives within the time.
    bool quietFor(double seconds) {
        return client.rxAesWithTimeout(key, seconds).getType() == TYPE_TIMEOUT;
    }

    AesKey key;
    PythonPeer server;
    UdpSocket client;
};

TEST_F(GameServerPeer, acknowledgesARequestAndLogsItDecoded) {
    AesChatRequestMsg request("hello there", "", true, false, false, false);
    request.id = 7;
    ASSERT_GT(client.sendAes(request.pack(), key), 0u);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 7u);

    const std::string decoded =
        "AesChatRequestMsg id=7 text=\"hello there\" whisperTarget=\"\" globalChannel=1 "
        "townChannel=0 guildChannel=0 partyChannel=0";
    const auto in = server.waitForDatagramLine(" aes AesChatRequestMsg", 5.0);
    ASSERT_TRUE(in.has_value());
    // "in 1 PORT NUMBER:0/1 aes CLASS fields"
    EXPECT_EQ(in->substr(0, 5), "in 1 ");
    EXPECT_EQ(in->substr(in->size() - decoded.size()), decoded);
    EXPECT_NE(in->find(":0/1 aes "), std::string::npos);
    const auto out = server.waitForDatagramLine("aes AckIdMsg ackedId=7", 5.0);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->substr(0, 6), "out 1 ");
    // The client's port, seen from both sides of the exchange.
    EXPECT_EQ(in->substr(5, in->find(' ', 5) - 5), out->substr(6, out->find(' ', 6) - 6));

    EXPECT_EQ(server.askLine("last AesChatRequestMsg"), "ok " + decoded);
    EXPECT_EQ(server.ask("ids AesChatRequestMsg"), Words({"ok", "7"}));
    EXPECT_EQ(server.ask("count AesChatRequestMsg from=2"), Words({"ok", "0"}));
}

TEST_F(GameServerPeer, resendsANumberedMessageUntilItsAcknowledgementWithinItsBound) {
    introduce();
    ASSERT_EQ(server.ask("resend 0.1 2")[0], "ok");
    EXPECT_EQ(server.ask("send AesChatMsg text=\"hi\" sender=\"Bo\""), Words({"ok", "1"}));
    for (int copy = 0; copy < 3; ++copy) {
        const AesChatMsg m = receive<AesChatMsg>();
        EXPECT_EQ(m.id, 1u);
        EXPECT_EQ(m.text, "hi");
        EXPECT_EQ(m.sender, "Bo");
    }
    EXPECT_TRUE(quietFor(0.5));
    EXPECT_EQ(server.ask("pending"), Words({"ok"}));
    // The first send and its resends are counted apart.
    EXPECT_EQ(server.ask("sent AesChatMsg"), Words({"ok", "1"}));
    EXPECT_EQ(server.ask("resent"), Words({"ok", "2"}));
    EXPECT_EQ(server.ask("resent from=2"), Words({"ok", "0"}));

    ASSERT_EQ(server.ask("resend 0.1 50")[0], "ok");
    EXPECT_EQ(server.ask("send AesChatMsg text=\"again\""), Words({"ok", "2"}));
    EXPECT_EQ(receive<AesChatMsg>().id, 2u);
    EXPECT_EQ(server.ask("pending"), Words({"ok", "2"}));
    client.sendAes(AckIdMsg(2).pack(), key);
    ASSERT_EQ(server.ask("wait AckIdMsg 1 5")[0], "ok");
    EXPECT_EQ(server.ask("pending"), Words({"ok"}));
    const size_t sent = linesWith(server.datagramLines(), "aes AesChatMsg id=2 ");
    while (!quietFor(0.3)) {
    }
    EXPECT_EQ(linesWith(server.datagramLines(), "aes AesChatMsg id=2 "), sent);
}

TEST_F(GameServerPeer, answersThePlainReadyMessageWithTheRecordFileOnceTheSilentOnesAreSpent) {
    const std::string file = std::string(EQ_CONTENT_DIR) + "records/bram.51.rec";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 16u);
    ASSERT_EQ(server.ask("silent 2")[0], "ok");
    ASSERT_EQ(server.ask("init " + file + " timeOfDay=600.0 rainLevel=0.5")[0], "ok");

    AesReadyForInitMsg ready("enter", 9);
    ready.id = 5;
    for (int i = 0; i < 2; ++i) {
        client.sendPlain(ready.pack());
        ASSERT_EQ(server.ask("wait AesReadyForInitMsg " + std::to_string(i + 1) + " 5")[0], "ok");
    }
    EXPECT_TRUE(quietFor(0.3));
    client.sendPlain(ready.pack());
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 5u);
    const BinaryData init = client.rxAesWithTimeout(key, 5.0);
    ASSERT_EQ(init.getType(), TYPE_AES_GAME_INIT);
    // The player record is the init message's last field, the file whole.
    ASSERT_GE(init.size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(init.payload()) + init.size() - bytes.size(),
                          bytes.size()),
              bytes);
    EXPECT_EQ(linesWith(server.datagramLines(),
                        "plain AesReadyForInitMsg id=5 initText=\"enter\" initNumber=9"),
              3u);
    const auto line = server.waitForDatagramLine("aes AesGameInitMsg id=1 timeOfDay=600.0", 5.0);
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->find(" rainLevel=0.5 "), std::string::npos);
    EXPECT_NE(line->find(" player={51:" +
                         hexText(reinterpret_cast<const uint8_t*>(bytes.data()) + 16,
                             bytes.size() - 16) +
                         "}"),
              std::string::npos);

    // A resent ready is acknowledged again, not answered again.
    client.sendAes(AckIdMsg(1).pack(), key);
    ASSERT_EQ(server.ask("wait AckIdMsg 1 5")[0], "ok");
    while (!quietFor(0.2)) {
    }
    client.sendPlain(ready.pack());
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 5u);
    EXPECT_TRUE(quietFor(0.4));
}

TEST_F(GameServerPeer, reassemblesInterleavedFragmentsOfTwoMessages) {
    std::vector<std::vector<std::vector<uint8_t>>> frames;
    for (const uint32_t id : {21u, 22u}) {
        AesChatRequestMsg request(std::string(50, static_cast<char>('a' + id - 21)), "", false,
                                  false, false, false);
        request.id = id;
        const ByteArray sealed = client.encodeAes(request.pack(), key);
        const uint64_t fragment = 16;
        const auto count = static_cast<uint8_t>((sealed.size + fragment - 1) / fragment);
        frames.emplace_back();
        for (uint8_t i = 0; i < count; ++i) {
            const uint64_t n = std::min(fragment, sealed.size - i * fragment);
            std::vector<uint8_t> frame(n + 12);
            ASSERT_EQ(Socket::buildFrame(sealed.data + i * fragment, n,
                                         static_cast<uint16_t>(700 + id), i, count, frame.data(),
                                         frame.size()),
                      frame.size());
            frames.back().push_back(frame);
        }
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    // The second message's frames first at each index, the first message's
    // last frame last.
    for (size_t i = 0; i < frames[0].size(); ++i) {
        for (const size_t m : {size_t{1}, size_t{0}}) {
            ASSERT_GT(client.sendRaw(frames[m][i].data(), frames[m][i].size()), 0u);
        }
    }
    EXPECT_EQ(server.ask("wait AesChatRequestMsg 2 5"), Words({"ok", "2"}));
    EXPECT_EQ(server.ask("ids AesChatRequestMsg"), Words({"ok", "22", "21"}));
    EXPECT_EQ(linesWith(server.datagramLines(), " fragment"), 2 * frames[0].size() - 2);
}

TEST_F(GameServerPeer, simulatedLossAndDuplicationActOnEachDirection) {
    introduce();
    AesChatRequestMsg request("x", "", false, false, false, false);

    ASSERT_EQ(server.ask("lossy in dup=1")[0], "ok");
    request.id = 31;
    client.sendAes(request.pack(), key);
    EXPECT_EQ(server.ask("wait AesChatRequestMsg 2 5"), Words({"ok", "2"}));
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 31u);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 31u);

    ASSERT_EQ(server.ask("lossy in loss=1")[0], "ok");
    request.id = 32;
    client.sendAes(request.pack(), key);
    ASSERT_TRUE(server.waitForDatagramLine("aes AesChatRequestMsg id=32 ", 5.0).has_value());
    EXPECT_EQ(server.ask("count AesChatRequestMsg"), Words({"ok", "2"}));
    EXPECT_EQ(linesWith(server.datagramLines(), "in-lost 1 "), 1u);
    EXPECT_TRUE(quietFor(0.3));

    ASSERT_EQ(server.ask("lossy both")[0], "ok");
    ASSERT_EQ(server.ask("lossy out loss=1")[0], "ok");
    EXPECT_EQ(server.ask("send once AesChatMsg id=40 text=\"lost\"")[1], "40");
    EXPECT_TRUE(quietFor(0.3));
    EXPECT_EQ(linesWith(server.datagramLines(), "out-lost 1 "), 1u);
}

// A record file of the kit, as the server's commands name it.
std::string kitRecord(const std::string& file) {
    return std::string(EQ_CONTENT_DIR) + "records/" + file;
}

// One creature script and what the client's reader of its message finds.
struct ScriptCase {
    const char* name;
    std::string command;
    uint32_t type;
    std::function<void(BinaryData&)> check;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

template <class M>
M readAs(BinaryData& record) {
    M m;
    EXPECT_EQ(record.getType(), M::kType);
    EXPECT_TRUE(m.unpack(record));
    return m;
}

void expectKitWolf(const Npc* npc) {
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->npcId, 1001u);
    EXPECT_EQ(npc->name, "Wolf");
    EXPECT_EQ(npc->getType(), 12);
}

const ScriptCase kScriptCases[] = {
    {"addFromAFile", "add " + kitRecord("wolf.86.rec"), TYPE_AES_ADD_ENTITY,
     [](BinaryData& r) {
         const auto m = readAs<AesAddEntityMsg>(r);
         EXPECT_EQ(m.player.get(), nullptr);
         expectKitWolf(m.npc.get());
     }},
    {"addFromFields",
     "add 86 name=\"Grey Wolf\" npcType=12 id=5001 x=43 z=57 town=1 hostile=1",
     TYPE_AES_ADD_ENTITY,
     [](BinaryData& r) {
         const auto m = readAs<AesAddEntityMsg>(r);
         ASSERT_NE(m.npc.get(), nullptr);
         EXPECT_EQ(m.npc->name, "Grey Wolf");
         EXPECT_EQ(m.npc->npcId, 5001u);
         EXPECT_EQ(m.npc->getType(), 12);
         EXPECT_EQ(m.npc->position.x, 43.5);
         EXPECT_EQ(m.npc->position.z, 57.5);
         EXPECT_EQ(m.npc->town, 1);
         EXPECT_TRUE(m.npc->hostile);
     }},
    {"addAPlayer", "add " + kitRecord("dain.118.rec"), TYPE_AES_ADD_ENTITY,
     [](BinaryData& r) {
         const auto m = readAs<AesAddEntityMsg>(r);
         ASSERT_NE(m.player.get(), nullptr);
         EXPECT_EQ(m.player->name, "Dain");
         EXPECT_TRUE(m.player->hostile);
     }},
    {"walkOfAnNpc", "walk id=1001 43.5 57.5", TYPE_AES_WALK,
     [](BinaryData& r) {
         const auto m = readAs<AesWalkMsg>(r);
         EXPECT_EQ(m.name, "");
         EXPECT_EQ(m.entityId, 1001u);
         EXPECT_EQ(m.destination, Vec3d(43.5, 0, 57.5));
         EXPECT_EQ(m.clientTime, 0.0);
     }},
    {"runOfAFilesPlayer", "run " + kitRecord("dain.118.rec") + " 44.5 56.5 clientTime=2.5",
     TYPE_AES_RUN,
     [](BinaryData& r) {
         const auto m = readAs<AesRunMsg>(r);
         EXPECT_EQ(m.name, "Dain");
         EXPECT_EQ(m.entityId, kPlayerEntityId);
         EXPECT_EQ(m.destination, Vec3d(44.5, 0, 56.5));
         EXPECT_EQ(m.clientTime, 2.5);
     }},
    {"remove", "remove name=\"Dain\"", TYPE_AES_REMOVE_ENTITY,
     [](BinaryData& r) {
         const auto m = readAs<AesRemoveEntityMsg>(r);
         EXPECT_EQ(m.name, "Dain");
         EXPECT_EQ(m.entityId, kPlayerEntityId);
     }},
    {"swingWithItsRecord",
     "swing with " + kitRecord("wolf.86.rec") +
         " position=(30.5,0.0,40.5) target=(31.5,1.0,40.5) critical=1 fire=1",
     TYPE_AES_SWING,
     [](BinaryData& r) {
         const auto m = readAs<AesSwingMsg>(r);
         EXPECT_EQ(m.entityId, 1001u);
         EXPECT_EQ(m.position, Vec3d(30.5, 0, 40.5));
         EXPECT_EQ(m.target, Vec3d(31.5, 1, 40.5));
         EXPECT_EQ(m.duration, 0.5f);
         EXPECT_TRUE(m.critical && m.fire);
         EXPECT_FALSE(m.arrowUsed || m.dash);
         ASSERT_TRUE(m.includeRecord);
         expectKitWolf(dynamic_cast<const Npc*>(m.attacker.get()));
     }},
    {"swingAlone", "swing id=1001 duration=0.75 dash=1 dashDestination=(2.0,0.0,3.0)",
     TYPE_AES_SWING,
     [](BinaryData& r) {
         const auto m = readAs<AesSwingMsg>(r);
         EXPECT_EQ(m.duration, 0.75f);
         EXPECT_FALSE(m.includeRecord);
         EXPECT_EQ(m.attacker.get(), nullptr);
         EXPECT_TRUE(m.dash);
         EXPECT_EQ(m.dashDestination, Vec3d(2, 0, 3));
     }},
    {"chargeOfAPlayerWithItsRecord", "charge with " + kitRecord("dain.15.rec") + " 3 1.5",
     TYPE_AES_CAST_CHARGE,
     [](BinaryData& r) {
         const auto m = readAs<AesCastChargeMsg>(r);
         EXPECT_EQ(m.spellId, 3u);
         EXPECT_EQ(m.chargeTime, 1.5f);
         EXPECT_EQ(m.name, "Dain");
         EXPECT_EQ(m.casterKind, AesCastChargeMsg::kPlayerCaster);
         ASSERT_NE(m.player.get(), nullptr);
         EXPECT_EQ(m.player->name, "Dain");
     }},
    {"chargeOfAnNpcWithItsRecord", "charge with " + kitRecord("wolf.86.rec") + " 9 2.25",
     TYPE_AES_CAST_CHARGE,
     [](BinaryData& r) {
         const auto m = readAs<AesCastChargeMsg>(r);
         EXPECT_EQ(m.casterKind, AesCastChargeMsg::kNpcCaster);
         expectKitWolf(m.npc.get());
     }},
    {"chargeAlone", "charge id=1001 9 2.25", TYPE_AES_CAST_CHARGE,
     [](BinaryData& r) {
         const auto m = readAs<AesCastChargeMsg>(r);
         EXPECT_EQ(m.entityId, 1001u);
         EXPECT_EQ(m.casterKind, AesCastChargeMsg::kNoCaster);
         EXPECT_EQ(m.player.get(), nullptr);
         EXPECT_EQ(m.npc.get(), nullptr);
     }},
    {"cast",
     "cast id=1001 7 from=(1.0,2.0,3.0) to=(4.0,5.0,6.0) groundSeconds=5.0 facing=1.5",
     TYPE_AES_CAST,
     [](BinaryData& r) {
         const auto m = readAs<AesCastMsg>(r);
         EXPECT_EQ(m.entityId, 1001u);
         EXPECT_EQ(m.spellId, 7u);
         EXPECT_EQ(m.from, Vec3d(1, 2, 3));
         EXPECT_EQ(m.to, Vec3d(4, 5, 6));
         EXPECT_EQ(m.groundSeconds, 5.0f);
         EXPECT_EQ(m.facing, 1.5f);
     }},
};

class GameServerScript : public GameServerPeer, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(GameServerScript, sendsWhatTheClientReadsAsScripted) {
    const ScriptCase& c = GetParam();
    introduce();
    ASSERT_EQ(server.ask(std::string("tool ") + EQ_RECORDS_GEN)[0], "ok");
    const Words answer = server.ask(c.command);
    // Every script is a numbered send: its id, resent until acknowledged.
    ASSERT_GE(answer.size(), 2u);
    ASSERT_EQ(answer[0] + " " + answer[1], "ok 1") << server.askLine(c.command);
    BinaryData record = client.rxAesWithTimeout(key, 5.0);
    ASSERT_EQ(record.getType(), c.type);
    c.check(record);
    EXPECT_EQ(server.ask("pending"), Words({"ok", "1"}));
}

INSTANTIATE_TEST_SUITE_P(Peer, GameServerScript, ::testing::ValuesIn(kScriptCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The add answers with the ref the later scripts take; a record the tool
// refuses, and a record with no creature, are refused with nothing sent.
TEST_F(GameServerPeer, addsNameTheirCreatureAndRefuseWhatHoldsNone) {
    introduce();
    EXPECT_EQ(server.ask("add " + kitRecord("wolf.86.rec")), Words({"ok", "1", "id=1001"}));
    EXPECT_EQ(server.ask("add " + kitRecord("dain.15.rec")),
              Words({"ok", "2", "name=\"Dain\""}));
    EXPECT_EQ(server.ask("add 86 npcType=12")[0], "fail") << "no tool given";
    ASSERT_EQ(server.ask(std::string("tool ") + EQ_RECORDS_GEN)[0], "ok");
    EXPECT_EQ(server.ask("add 86 colour=3")[0], "fail");
    EXPECT_EQ(server.ask("charge with " + kitRecord("dain.51.rec") + " 3 1.0")[0], "fail")
        << "an owner record travels in no charge";
    EXPECT_EQ(server.ask("swing with id=77")[0], "fail") << "no record of an unknown creature";
    EXPECT_EQ(server.ask("pending"), Words({"ok", "1", "2"}));
}

// With echo on, the client's own step (empty name) comes back once per id,
// naming the player of the init record at the step; others' names and a
// resent id get only the ack.
TEST_F(GameServerPeer, confirmsTheClientsOwnStepsOncePerIdWhenAsked) {
    // Its own messages go once, so whatever else arrives is an answer.
    ASSERT_EQ(server.ask("resend 1 0")[0], "ok");
    AesWalkMsg walk("", Vec3d(43.5, 0, 57.5), 12.25);
    walk.id = 10;
    client.sendAes(walk.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 10u);
    EXPECT_TRUE(quietFor(0.3)) << "echo is off by default";

    ASSERT_EQ(server.ask("echo on")[0], "ok");
    walk.id = 11;
    client.sendAes(walk.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 11u);
    const auto echoed = receive<AesWalkMsg>();
    EXPECT_EQ(echoed.name, "Ann");
    EXPECT_EQ(echoed.entityId, kPlayerEntityId);
    EXPECT_EQ(echoed.destination, Vec3d(43.5, 0, 57.5));
    EXPECT_EQ(echoed.clientTime, 12.25);

    AesRunMsg run("", Vec3d(44.5, 0, 58.5), 12.5);
    run.id = 12;
    client.sendAes(run.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 12u);
    EXPECT_EQ(receive<AesRunMsg>().destination, Vec3d(44.5, 0, 58.5));

    client.sendAes(run.pack(), key);
    AesWalkMsg other("Dain", Vec3d(1.5, 0, 1.5), 1.0);
    other.id = 13;
    client.sendAes(other.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 12u);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 13u);
    EXPECT_TRUE(quietFor(0.3));
}

// A who-is naming a creature the server was shown (by add, or by a script
// naming its record file) brings its add, once per id; one it was never
// shown only the ack.
TEST_F(GameServerPeer, answersAWhoIsOfAKnownCreatureWithItsAdd) {
    introduce();
    ASSERT_EQ(server.ask("resend 1 0")[0], "ok");
    AesWhoIsMsg unknown(4242u);
    unknown.id = 20;
    client.sendAes(unknown.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 20u);
    EXPECT_TRUE(quietFor(0.3));

    ASSERT_EQ(server.ask("walk " + kitRecord("dain.118.rec") + " 43.5 57.5")[0], "ok");
    EXPECT_EQ(receive<AesWalkMsg>().name, "Dain");
    AesWhoIsMsg dain("Dain");
    dain.id = 21;
    client.sendAes(dain.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 21u);
    const auto added = receive<AesAddEntityMsg>();
    ASSERT_NE(added.player.get(), nullptr);
    EXPECT_EQ(added.player->name, "Dain");

    ASSERT_EQ(server.ask("add " + kitRecord("wolf.86.rec"))[0], "ok");
    (void)receive<AesAddEntityMsg>();
    AesWhoIsMsg wolf(1001u);
    wolf.id = 22;
    client.sendAes(wolf.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 22u);
    expectKitWolf(receive<AesAddEntityMsg>().npc.get());
    client.sendAes(wolf.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 22u);
    EXPECT_TRUE(quietFor(0.3)) << "a resent who-is is answered once";
}

// What the world model's reader makes of an item record: the item, or
// null (a test failure) when the record does not read.
std::unique_ptr<Item> itemOf(const BinaryData& record) {
    BinaryData copy = record;
    bool ok = false;
    std::unique_ptr<Item> item = readItem(copy, ok);
    EXPECT_TRUE(ok) << "item record of type " << record.getType();
    return ok ? std::move(item) : nullptr;
}

// The quest ids of quest records, each read by the world model's reader.
std::vector<uint32_t> questIds(const std::vector<BinaryData>& records) {
    std::vector<uint32_t> ids;
    for (BinaryData record : records) {
        Quest quest;
        EXPECT_TRUE(quest.fromBinary(record));
        ids.push_back(quest.id);
    }
    return ids;
}

template <class M>
void decodes(BinaryData& record) {
    (void)readAs<M>(record);
}

// One item script and what the client's reader of its message finds; plain
// ones arrive outside the AES layer.
struct ItemScriptCase {
    const char* name;
    std::string command;
    uint32_t type;
    std::function<void(BinaryData&)> check;
    bool plain = false;
};

void PrintTo(const ItemScriptCase& c, std::ostream* out) {
    *out << c.name;
}

const ItemScriptCase kItemScriptCases[] = {
    {"AesWhInventoryMsg", "sample AesWhInventoryMsg", TYPE_AES_WH_INVENTORY,
     [](BinaryData& r) {
         const auto m = readAs<AesWhInventoryMsg>(r);
         ASSERT_EQ(m.items.size(), 4u);
         std::vector<uint64_t> types;
         for (const BinaryData& item : m.items) {
             EXPECT_NE(itemOf(item), nullptr);
             types.push_back(item.getType());
         }
         EXPECT_EQ(types, (std::vector<uint64_t>{kGoldRecord, kArmorRecord, kWeaponRecord,
                                                 kItemRecord}));
     }},
    {"AesRestatMsg", "sample AesRestatMsg", TYPE_AES_RESTAT, decodes<AesRestatMsg>},
    {"AesEquipEndMsg", "sample AesEquipEndMsg", TYPE_AES_EQUIP_END, decodes<AesEquipEndMsg>},
    {"AesEquipChangeMsg", "sample AesEquipChangeMsg", TYPE_AES_EQUIP_CHANGE,
     [](BinaryData& r) {
         const auto m = readAs<AesEquipChangeMsg>(r);
         EXPECT_EQ(m.name, "Dain");
         std::vector<int32_t> ids;
         for (const Armor& piece : m.armor) {
             ids.push_back(piece.getArmorId());
         }
         // Chain mail, and the empty piece of every other slot.
         EXPECT_EQ(ids, (std::vector<int32_t>{10, 1000, 2000, 5000, 3000, 4000, 6000}));
         EXPECT_EQ(m.weapon.getWeaponId(), 1004);
     }},
    {"AesEquipMsg", "sample AesEquipMsg", TYPE_AES_EQUIP, decodes<AesEquipMsg>},
    {"AesUnequipMsg", "sample AesUnequipMsg", TYPE_AES_UNEQUIP, decodes<AesUnequipMsg>},
    {"AesOwnerUpdateMsg", "sample AesOwnerUpdateMsg", TYPE_AES_OWNER_UPDATE,
     [](BinaryData& r) { EXPECT_EQ(readAs<AesOwnerUpdateMsg>(r).player->name, "Ann"); }},
    {"AesGroundInfoMsg", "sample AesGroundInfoMsg", TYPE_AES_GROUND_INFO,
     [](BinaryData& r) {
         const auto m = readAs<AesGroundInfoMsg>(r);
         EXPECT_EQ(m.minX, 41);
         EXPECT_EQ(m.maxZ, 58);
         ASSERT_EQ(m.cellCount, 9u);
         EXPECT_EQ(m.cellRecords[0].getType(), kItemIdRecord);
         EXPECT_EQ(m.cellRecords[4].getType(), kWeaponIdRecord);
         EXPECT_NE(itemOf(m.cellRecords[4]), nullptr);
     }},
    {"AesDropItemMsg", "sample AesDropItemMsg", TYPE_AES_DROP_ITEM,
     [](BinaryData& r) {
         const auto m = readAs<AesDropItemMsg>(r);
         EXPECT_EQ(m.position, Vec3d(42.5, 0, 57.5));
         EXPECT_EQ(m.item.getType(), kGoldIdRecord);
         EXPECT_NE(itemOf(m.item), nullptr);
     }},
    {"AesPickUpResponseMsg", "sample AesPickUpResponseMsg", TYPE_AES_PICK_UP_RESPONSE,
     [](BinaryData& r) {
         const auto m = readAs<AesPickUpResponseMsg>(r);
         EXPECT_TRUE(m.itemGone);
         EXPECT_FALSE(m.failed);
     }},
    {"AesPlayerPickedUpMsg", "sample AesPlayerPickedUpMsg", TYPE_AES_PLAYER_PICKED_UP,
     decodes<AesPlayerPickedUpMsg>},
    {"AesTradeStatusMsg", "sample AesTradeStatusMsg", TYPE_AES_TRADE_STATUS,
     [](BinaryData& r) {
         const auto m = readAs<AesTradeStatusMsg>(r);
         ASSERT_EQ(m.leftItems.size(), 1u);
         ASSERT_EQ(m.rightItems.size(), 1u);
         EXPECT_NE(itemOf(m.leftItems[0]), nullptr);
         EXPECT_NE(itemOf(m.rightItems[0]), nullptr);
     }},
    {"AesExpMsg", "sample AesExpMsg", TYPE_AES_EXP, decodes<AesExpMsg>},
    {"AesConsumeResponseMsg", "sample AesConsumeResponseMsg", TYPE_AES_CONSUME_RESPONSE,
     decodes<AesConsumeResponseMsg>},
    {"AesPgpMsg", "sample AesPgpMsg", TYPE_AES_PGP, decodes<AesPgpMsg>},
    {"AesShopListMsg", "sample AesShopListMsg", TYPE_AES_SHOP_LIST, decodes<AesShopListMsg>},
    {"AesPurchaseResponseMsg", "sample AesPurchaseResponseMsg", TYPE_AES_PURCHASE_RESPONSE,
     decodes<AesPurchaseResponseMsg>},
    {"AesRepairResponseMsg", "sample AesRepairResponseMsg", TYPE_AES_REPAIR_RESPONSE,
     decodes<AesRepairResponseMsg>},
    {"AesSellResponseMsg", "sample AesSellResponseMsg", TYPE_AES_SELL_RESPONSE,
     decodes<AesSellResponseMsg>},
    {"NakMsg", "sample NakMsg", TYPE_NAK, decodes<NakMsg>, true},
    {"AesSpellListMsg", "sample AesSpellListMsg", TYPE_AES_SPELL_LIST, decodes<AesSpellListMsg>},
    {"AesSpellResponseMsg", "sample AesSpellResponseMsg", TYPE_AES_SPELL_RESPONSE,
     decodes<AesSpellResponseMsg>},
    {"AesCitizenshipResponseMsg", "sample AesCitizenshipResponseMsg",
     TYPE_AES_CITIZENSHIP_RESPONSE, decodes<AesCitizenshipResponseMsg>},
    {"AesCreateGuildRespMsg", "sample AesCreateGuildRespMsg", TYPE_AES_CREATE_GUILD_RESP,
     decodes<AesCreateGuildRespMsg>},
    {"AesDisbandGuildMsg", "sample AesDisbandGuildMsg", TYPE_AES_DISBAND_GUILD,
     decodes<AesDisbandGuildMsg>},
    {"AesJoinGuildRequestMsg", "sample AesJoinGuildRequestMsg", TYPE_AES_JOIN_GUILD_REQUEST,
     decodes<AesJoinGuildRequestMsg>},
    {"AesJoinGuildResponseMsg", "sample AesJoinGuildResponseMsg", TYPE_AES_JOIN_GUILD_RESPONSE,
     decodes<AesJoinGuildResponseMsg>},
    {"AesKickGuildMemberMsg", "sample AesKickGuildMemberMsg", TYPE_AES_KICK_GUILD_MEMBER,
     decodes<AesKickGuildMemberMsg>},
    {"AesGuildMembersMsg", "sample AesGuildMembersMsg", TYPE_AES_GUILD_MEMBERS,
     decodes<AesGuildMembersMsg>},
    {"AesCritChangeMsg", "sample AesCritChangeMsg", TYPE_AES_CRIT_CHANGE,
     decodes<AesCritChangeMsg>},
    {"AesManuMsg", "sample AesManuMsg", TYPE_AES_MANU, decodes<AesManuMsg>},
    {"AesAlchemyMsg", "sample AesAlchemyMsg", TYPE_AES_ALCHEMY, decodes<AesAlchemyMsg>},
    {"AesFishingMsg", "sample AesFishingMsg", TYPE_AES_FISHING, decodes<AesFishingMsg>},
    {"AesReviveMsg", "sample AesReviveMsg", TYPE_AES_REVIVE, decodes<AesReviveMsg>},
    {"AesPlayerKillMsg", "sample AesPlayerKillMsg", TYPE_AES_PLAYER_KILL,
     decodes<AesPlayerKillMsg>},
    {"AesPendingShutdownMsg", "sample AesPendingShutdownMsg", TYPE_AES_PENDING_SHUTDOWN,
     decodes<AesPendingShutdownMsg>},
    {"AesSpecialUseMsg", "sample AesSpecialUseMsg", TYPE_AES_SPECIAL_USE,
     decodes<AesSpecialUseMsg>},
    {"AesFootstepMsg", "sample AesFootstepMsg", TYPE_AES_FOOTSTEP, decodes<AesFootstepMsg>},
    {"AesPretendMsg", "sample AesPretendMsg", TYPE_AES_PRETEND, decodes<AesPretendMsg>},
    {"AesAdminKickMsg", "sample AesAdminKickMsg", TYPE_AES_ADMIN_KICK, decodes<AesAdminKickMsg>},
    {"AesAdminBanMsg", "sample AesAdminBanMsg", TYPE_AES_ADMIN_BAN, decodes<AesAdminBanMsg>},
    {"AesAdminNameChangeMsg", "sample AesAdminNameChangeMsg", TYPE_AES_ADMIN_NAME_CHANGE,
     decodes<AesAdminNameChangeMsg>},
    {"AesPartyMsg", "sample AesPartyMsg", TYPE_AES_PARTY, decodes<AesPartyMsg>},
    {"AesPartyListMsg", "sample AesPartyListMsg", TYPE_AES_PARTY_LIST,
     [](BinaryData& r) {
         const auto m = readAs<AesPartyListMsg>(r);
         ASSERT_EQ(m.members.size(), 2u);
         EXPECT_EQ(m.members[1].memberName, "Bram");
         EXPECT_EQ(m.members[1].hpLevel, 200);
     }},
    {"AesPartyVitalMsg", "sample AesPartyVitalMsg", TYPE_AES_PARTY_VITAL,
     decodes<AesPartyVitalMsg>},
    {"AesQuestListMsg", "sample AesQuestListMsg", TYPE_AES_QUEST_LIST,
     [](BinaryData& r) {
         EXPECT_EQ(questIds(readAs<AesQuestListMsg>(r).quests),
                   (std::vector<uint32_t>{101, 102, 103, 104, 105}));
     }},
    {"AesQuestsUpdateMsg", "sample AesQuestsUpdateMsg", TYPE_AES_QUESTS_UPDATE,
     [](BinaryData& r) {
         const auto m = readAs<AesQuestsUpdateMsg>(r);
         EXPECT_EQ(m.activeQuestIds[0], 101);
         EXPECT_EQ(m.completedQuests[105 / 8], 1 << (105 % 8));
     }},
    {"AesQuestRequestMsg", "sample AesQuestRequestMsg", TYPE_AES_QUEST_REQUEST,
     decodes<AesQuestRequestMsg>},
    {"AesPopupMsg", "sample AesPopupMsg", TYPE_AES_POPUP, decodes<AesPopupMsg>},
    {"AesPvpCapeMsg", "sample AesPvpCapeMsg", TYPE_AES_PVP_CAPE, decodes<AesPvpCapeMsg>},
    {"AesHeroCapeMsg", "sample AesHeroCapeMsg", TYPE_AES_HERO_CAPE, decodes<AesHeroCapeMsg>},
    {"AesUpgradeResponseMsg", "sample AesUpgradeResponseMsg", TYPE_AES_UPGRADE_RESPONSE,
     decodes<AesUpgradeResponseMsg>},
    {"sampleWithAField", "sample AesExpMsg experience=-2", TYPE_AES_EXP,
     [](BinaryData& r) { EXPECT_EQ(readAs<AesExpMsg>(r).experience, -2); }},
    {"gridWithRecordsInChosenCells",
     "grid -1 5 2 3 0=red-potion.18 4=" + kitRecord("chain-mail.22.rec") +
         " cellEffects=[0,0,0,0,0,1281]",
     TYPE_AES_GROUND_INFO,
     [](BinaryData& r) {
         const auto m = readAs<AesGroundInfoMsg>(r);
         EXPECT_EQ(m.minX, -1);
         EXPECT_EQ(m.minZ, 5);
         EXPECT_EQ(m.maxX, 0);
         EXPECT_EQ(m.maxZ, 7);
         ASSERT_EQ(m.cellCount, 6u);
         std::vector<uint64_t> types;
         for (size_t i = 0; i < m.cellCount; ++i) {
             types.push_back(m.cellRecords[i].getType());
         }
         EXPECT_EQ(types, (std::vector<uint64_t>{kItemIdRecord, 0, 0, 0, kArmorIdRecord, 0}));
         const auto potion = itemOf(m.cellRecords[0]);
         const auto mail = itemOf(m.cellRecords[4]);
         ASSERT_TRUE(potion && mail);
         EXPECT_EQ(potion->getItemId(), 4);
         EXPECT_EQ(dynamic_cast<const Armor&>(*mail).getArmorId(), 10);
         // Fire (kind 1) for 5 seconds on the last tile.
         EXPECT_EQ(m.cellEffects, (std::vector<uint16_t>{0, 0, 0, 0, 0, 0x0501}));
     }},
    {"dropAtAPoint", "drop long-sword.38 -0.5 3.25", TYPE_AES_DROP_ITEM,
     [](BinaryData& r) {
         const auto m = readAs<AesDropItemMsg>(r);
         EXPECT_EQ(m.position, Vec3d(-0.5, 0, 3.25));
         const auto sword = itemOf(m.item);
         ASSERT_NE(sword, nullptr);
         EXPECT_EQ(dynamic_cast<const Weapon&>(*sword).getWeaponId(), 1004);
     }},
    {"questsNamed", "quests quest103 101", TYPE_AES_QUEST_LIST,
     [](BinaryData& r) {
         EXPECT_EQ(questIds(readAs<AesQuestListMsg>(r).quests),
                   (std::vector<uint32_t>{103, 101}));
     }},
    {"equipChangeWearingKitItems", "equipchange Edda chest=chain-mail.54 weapon=long-sword.62",
     TYPE_AES_EQUIP_CHANGE,
     [](BinaryData& r) {
         const auto m = readAs<AesEquipChangeMsg>(r);
         EXPECT_EQ(m.name, "Edda");
         std::vector<int32_t> ids;
         for (const Armor& piece : m.armor) {
             ids.push_back(piece.getArmorId());
         }
         // Full records of the kit's items in the slots named, the empty
         // piece in every other.
         EXPECT_EQ(ids, (std::vector<int32_t>{10, 1000, 2000, 5000, 3000, 4000, 6000}));
         EXPECT_EQ(m.weapon.getWeaponId(), 1004);
     }},
    {"equipChangeOfNothingWorn", "equipchange Bram", TYPE_AES_EQUIP_CHANGE,
     [](BinaryData& r) {
         const auto m = readAs<AesEquipChangeMsg>(r);
         EXPECT_EQ(m.name, "Bram");
         EXPECT_EQ(m.armor[0].getArmorId(), 1);
         EXPECT_EQ(m.weapon.getWeaponId(), 1);
     }},
    {"tradeStatusOfKitItems",
     "trade Ann Dain left=red-potion.52,gold.53 right=long-sword.62 rightAccepted=1",
     TYPE_AES_TRADE_STATUS,
     [](BinaryData& r) {
         const auto m = readAs<AesTradeStatusMsg>(r);
         EXPECT_EQ(m.leftName, "Ann");
         EXPECT_EQ(m.rightName, "Dain");
         EXPECT_FALSE(m.leftAccepted);
         EXPECT_TRUE(m.rightAccepted);
         ASSERT_EQ(m.leftItems.size(), 2u);
         ASSERT_EQ(m.rightItems.size(), 1u);
         EXPECT_EQ(m.leftItems[1].getType(), kGoldRecord);
         const auto sword = itemOf(m.rightItems[0]);
         ASSERT_NE(sword, nullptr);
         EXPECT_EQ(dynamic_cast<const Weapon&>(*sword).getWeaponId(), 1004);
     }},
    {"tradeClosedWithItsText", "trade Ann Dain closed=1 text=\"Dain walked away\"",
     TYPE_AES_TRADE_STATUS,
     [](BinaryData& r) {
         const auto m = readAs<AesTradeStatusMsg>(r);
         EXPECT_TRUE(m.closed);
         EXPECT_EQ(m.text, "Dain walked away");
         EXPECT_TRUE(m.leftItems.empty());
     }},
};

class GameServerItemScript : public GameServerPeer,
                             public ::testing::WithParamInterface<ItemScriptCase> {};

TEST_P(GameServerItemScript, sendsWhatTheClientReadsAsScripted) {
    const ItemScriptCase& c = GetParam();
    introduce();
    const Words answer = server.ask(c.command);
    ASSERT_GE(answer.size(), 2u);
    // Numbered sends take the socket's first id; a plain nak goes with none.
    ASSERT_EQ(answer[0] + " " + answer[1], c.plain ? "ok -" : "ok 1")
        << server.askLine(c.command);
    BinaryData record = c.plain ? client.rxPlainWithTimeout(5.0) : client.rxAesWithTimeout(key, 5.0);
    ASSERT_EQ(record.getType(), c.type);
    c.check(record);
}

INSTANTIATE_TEST_SUITE_P(Peer, GameServerItemScript, ::testing::ValuesIn(kItemScriptCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Every class of the pump's queues 26 to 77 has its sample among the cases
// above, and none lacks one.
TEST(GameServerSamples, coverEveryQueueFromTheWarehouseToTheUpgrades) {
    std::set<uint32_t> queues;
#define EQ_QUEUE_TYPE(index, type, cls, word, filter) \
    if ((index) >= 26) {                               \
        queues.insert(type);                           \
    }
    EQ_MSG_QUEUES(EQ_QUEUE_TYPE)
#undef EQ_QUEUE_TYPE
    std::set<uint32_t> sampled;
    for (const ItemScriptCase& c : kItemScriptCases) {
        if (c.command == std::string("sample ") + c.name) {
            sampled.insert(c.type);
        }
    }
    EXPECT_EQ(queues.size(), 52u);
    EXPECT_EQ(sampled, queues);
}

// A grid names real tiles, a sample a class of those queues, a record the
// kit or a file; refused with nothing sent.
TEST_F(GameServerPeer, refusesItemScriptsThatNameNothing) {
    introduce();
    for (const char* command :
         {"grid 0 0 0 3", "grid 0 0 2 2 4=gold.20", "sample AesChatMsg", "drop no-such.18 1 1",
          "quests quest999", "drop gold.20 1"}) {
        EXPECT_EQ(server.ask(command)[0], "fail") << command;
    }
    EXPECT_EQ(server.ask("pending"), Words({"ok"}));
    EXPECT_TRUE(quietFor(0.3));
}

// Shop list requests are answered by their kind: items and armour, weapons,
// the warehouse, the spells; guild members for the guild asked. A resent
// request is acknowledged again, not answered again.
TEST_F(GameServerPeer, answersShopListsByTheirKindAndGuildMembersByTheirGuild) {
    introduce();
    ASSERT_EQ(server.ask("resend 1 0")[0], "ok");
    const auto kinds = [](const AesShopListMsg& list) {
        std::set<std::pair<int, int>> got;
        for (const ShopEntry& e : list.entries) {
            got.insert({e.itemKind, e.itemId});
        }
        return got;
    };
    AesShopListRequestMsg items(true, false, false, false, 1.0);
    items.id = 30;
    client.sendAes(items.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 30u);
    const auto itemShop = kinds(receive<AesShopListMsg>());
    // Red potions; armour only for men, only for women, cut for both, and
    // one piece for all; no weapon.
    for (const std::pair<int, int>& entry :
         {std::pair{0, 4}, std::pair{1, 2}, std::pair{1, 3}, std::pair{1, 10}, std::pair{1, 4001}}) {
        EXPECT_EQ(itemShop.count(entry), 1u) << entry.first << " " << entry.second;
    }
    EXPECT_EQ(std::count_if(itemShop.begin(), itemShop.end(),
                            [](const auto& e) { return e.first == 2; }),
              0);
    client.sendAes(items.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 30u);
    EXPECT_TRUE(quietFor(0.3));

    AesShopListRequestMsg weapons(false, true, false, false, 1.5);
    weapons.id = 31;
    client.sendAes(weapons.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 31u);
    EXPECT_EQ(kinds(receive<AesShopListMsg>()).count({2, 1004}), 1u);

    AesShopListRequestMsg warehouse(false, false, true, false, 2.0);
    warehouse.id = 32;
    client.sendAes(warehouse.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 32u);
    EXPECT_EQ(receive<AesWhInventoryMsg>().items.size(), 4u);

    AesShopListRequestMsg spells(false, false, false, true, 2.5);
    spells.id = 33;
    client.sendAes(spells.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 33u);
    EXPECT_EQ(receive<AesSpellListMsg>().spellIds, (std::vector<uint16_t>{1, 2, 3, 13, 14, 15}));

    AesGetGuildMembersMsg members("Lanterns", "Ann");
    members.id = 34;
    client.sendAes(members.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 34u);
    const auto list = receive<AesGuildMembersMsg>();
    EXPECT_EQ(list.guildName, "Lanterns");
    EXPECT_EQ(list.memberNames, (std::vector<std::string>{"Ann", "Bram", "Cora", "Edda"}));
}

// Unless told, a logout request is only acknowledged; told, it brings the
// notice of those seconds and, after them, the forced logout, unless the
// stop request came first.
TEST_F(GameServerPeer, answersALogoutRequestWithItsNoticeThenTheForcedLogout) {
    introduce();
    ASSERT_EQ(server.ask("resend 1 0")[0], "ok");
    AesLogoutRequestMsg leave;
    leave.id = 40;
    client.sendAes(leave.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 40u);
    EXPECT_TRUE(quietFor(0.4));

    ASSERT_EQ(server.ask("logout 0.6")[0], "ok");
    leave.id = 41;
    const auto sent = std::chrono::steady_clock::now();
    client.sendAes(leave.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 41u);
    EXPECT_FLOAT_EQ(receive<AesLogoutNoticeMsg>().seconds, 0.6f);
    (void)receive<AesForceLogoutMsg>();
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(),
              0.55);

    leave.id = 42;
    client.sendAes(leave.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 42u);
    (void)receive<AesLogoutNoticeMsg>();
    AesStopLogoutRequestMsg stay;
    stay.id = 43;
    client.sendAes(stay.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 43u);
    (void)receive<AesLogoutStoppedMsg>();
    EXPECT_TRUE(quietFor(1.0)) << "a stopped logout is not forced";
}

// Told, the server pings the client at its interval with the given time,
// from the first at once, until told to stop.
TEST_F(GameServerPeer, pingsAtItsIntervalUntilToldToStop) {
    introduce();
    ASSERT_EQ(server.ask("pings 0.3 time=7.5")[0], "ok");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(receive<AesPingMsg>(2.0).time, 7.5);
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.55);
    EXPECT_LT(took, 2.0);
    ASSERT_EQ(server.ask("pings off")[0], "ok");
    // One may have been on its way when the stop came.
    (void)client.rxAesWithTimeout(key, 0.1);
    EXPECT_TRUE(quietFor(0.8));
    for (const char* bad : {"pings 0", "pings -1", "pings nan"}) {
        EXPECT_EQ(server.ask(bad)[0].rfind("fail", 0), 0u) << bad;
    }
}

// World entry as Edda, the kit's character with a full bag, with the kit's
// keepers near the start added after the init; they are known creatures.
TEST_F(GameServerPeer, entersEddaWithTheKeepersNearTheStartWhenAsked) {
    ASSERT_EQ(server.ask("init edda.51")[0], "ok");
    ASSERT_EQ(server.ask("npcs on")[0], "ok");
    ASSERT_EQ(server.ask("init no-such.51")[0], "fail");
    AesReadyForInitMsg ready("enter", 1);
    ready.id = 3;
    client.sendPlain(ready.pack());
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 3u);
    const auto init = receive<AesGameInitMsg>();
    EXPECT_EQ(init.player.name, "Edda");
    EXPECT_EQ(std::count_if(init.player.bag.begin(), init.player.bag.end(),
                            [](const auto& item) { return item != nullptr; }),
              50);
    std::vector<int> types;
    for (int i = 0; i < 7; ++i) {
        const auto added = receive<AesAddEntityMsg>();
        ASSERT_NE(added.npc.get(), nullptr);
        types.push_back(added.npc->getType());
        EXPECT_LE(std::abs(added.npc->position.x - 42.5), 3.0);
        EXPECT_LE(std::abs(added.npc->position.z - 57.5), 2.0);
    }
    EXPECT_EQ(types, (std::vector<int>{52, 54, 56, 58, 60, 62, 70}));
    AesWhoIsMsg keeper(2002u);
    keeper.id = 4;
    client.sendAes(keeper.pack(), key);
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 4u);
    const auto again = receive<AesAddEntityMsg>();
    ASSERT_NE(again.npc.get(), nullptr);
    EXPECT_EQ(again.npc->name, "Warehouse Keeper");
}

}  // namespace

namespace {

// The item lines ("item 1 PORT - hostile SEED:INDEX ...") of a server's side
// channel, in order.
std::vector<std::string> itemLines(const PythonPeer& server) {
    std::vector<std::string> items;
    for (const std::string& line : server.datagramLines()) {
        const size_t at = line.find(" hostile ");
        if (line.rfind("item ", 0) == 0 && at != std::string::npos) {
            items.push_back(line.substr(at + 1));
        }
    }
    return items;
}

// One item of the hostile stream is the same item whenever it is asked for:
// its kind, class, way and values come from the seed and its index alone.
TEST_F(GameServerPeer, hostileItemsRepeatFromTheirSeedAndIndex) {
    introduce();
    PythonPeer other("game_server.py", {keyHex(key), "9"});
    ASSERT_TRUE(other.started());
    // Its items go to a port nobody reads.
    ASSERT_EQ(other.ask("client 9")[0], "ok");
    for (const int index : {0, 6, 17, 40, 83, 84, 120, 255}) {
        for (PythonPeer* s : {&server, &other}) {
            ASSERT_EQ(s->ask("hostile item 5 " + std::to_string(index) + " skip=handover")[0],
                      "ok");
        }
    }
    const std::vector<std::string> items = itemLines(server);
    EXPECT_EQ(items.size(), 8u);
    EXPECT_EQ(items, itemLines(other));
    ASSERT_EQ(server.ask("hostile item 6 17 skip=handover")[0], "ok");
    EXPECT_NE(itemLines(server).back(), items[2]);
    EXPECT_EQ(server.ask("hostile status")[0], "ok");
}

// Started, the stream sends its items at its rate and pings between them
// for its time, and times the client's ping replies.
TEST_F(GameServerPeer, hostileStreamRunsAtItsRateAndTimesThePingReplies) {
    introduce();
    // This client only answers pings; it follows no hand-over.
    ASSERT_EQ(server.ask("hostile start 3 2 rate=20 skip=handover,frame,reentry")[0], "ok");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    int pings = 0;
    while (std::chrono::steady_clock::now() < end) {
        BinaryData record = client.rxAesWithTimeout(key, 0.1);
        if (record.getType() == TYPE_AES_PING) {
            ++pings;
            client.sendAes(AesPingMsg(1.0, 0).pack(), key);
        }
    }
    const std::string status = server.askLine("hostile status");
    EXPECT_EQ(status.rfind("ok done items=", 0), 0u) << status;
    const int items = std::atoi(status.c_str() + status.find("items=") + 6);
    EXPECT_GE(items, 36) << status;
    EXPECT_LE(items, 44) << status;
    EXPECT_GE(pings, 3);
    EXPECT_GE(std::atoi(status.c_str() + status.find("replies=") + 8), 3) << status;
    EXPECT_LT(std::atof(status.c_str() + status.find("maxgap=") + 7), 1.5) << status;
    EXPECT_EQ(linesWith(server.datagramLines(), " failed: "), 0u);
}

}  // namespace
