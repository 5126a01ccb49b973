// The stand-in game server (tests/peer/game_server.py) against a real client
// socket: what the client sends on the AES and plain layers is acknowledged
// and shows on the side channel decoded; numbered messages are resent until
// acknowledged, within their bound; the ready message is answered with the
// game init of the given record file once the silent ones are spent;
// interleaved fragments reassemble; the simulated loss and duplication act
// on both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_type.h"
#include "net/udp_socket.h"
#include "support/peer/aes_receive.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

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

}  // namespace
