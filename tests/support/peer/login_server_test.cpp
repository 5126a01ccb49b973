// The stand-in login server (tests/peer/login_server.py) against the client's
// own socket layer: the RSA init with the key of pack4.zla is acknowledged
// with a session key the client decrypts and whose signature it verifies,
// the ready pair comes back plain, the scripted response carries the record
// files, the start is answered with a hand-over resent until acknowledged
// and the game server behind it speaks the same key; refusals and garbage
// reach the client as the undecodable bytes it reads refusals from.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/msg/world_entry_msgs.h"
#include "net/msg_type.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/udp_socket.h"
#include "support/peer/aes_receive.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

namespace {

using Words = std::vector<std::string>;

// Indexes into server.ports(), in the order the peer announces them on its first line; SetUp
// requires exactly four.
enum Port { kInit, kSession, kGame1, kGame2 };

// Each test starts its own Python peer and a fresh client key pair, loads the server's public key
// from pack4.zla and the expected digest, then points the client at the init port.
class LoginServerPeer : public ::testing::Test {
protected:
    LoginServerPeer()
        : server("login_server.py",
                 {std::string(EQ_SOURCE_DIR) + "/test-keys/login.pk8", EQ_CONTENT_DIR, "7"}),
          clientKey(generateRandomKeyPair()) {}

    // A failed ASSERT here makes gtest skip the test body, so no test runs against a peer that did
    // not start.
    void SetUp() override {
        ASSERT_TRUE(server.started()) << "the login server did not start";
        ASSERT_EQ(server.ports().size(), 4u);
        BinaryData pack;
        ASSERT_TRUE(pack.load(std::string(EQ_CONTENT_DIR) + "pack4.zla"));
        ASSERT_TRUE(serverKey.load(pack));
        // The digest comes from the Python script, so the client sends exactly the digest the
        // server will compare against; the init expects 32 bytes.
        digest = bytesOfHex(scriptContentDigest(EQ_CONTENT_DIR));
        ASSERT_EQ(digest.size, 32u);
        talkTo(kInit);
    }

    // The peer listens on loopback only; this switches the client to one of its announced ports.
    void talkTo(Port p) { client.connectTo("127.0.0.1", std::to_string(server.ports()[p])); }

    void sendInit(uint32_t patch, const ByteArray& contentDigest) {
        const RsaLoginInitMsg init(2, 6, patch, contentDigest, getPub(clientKey));
        // A send count of zero fails the test here, before any reply is awaited.
        ASSERT_GT(client.sendRsa(init.pack(), serverKey, nullptr), 0u);
    }

    // The init, its acknowledgement and the ready pair: the session key.
    void logIn() {
        sendInit(7, digest);
        // The reply is decrypted with the client's private key and checked against the server's
        // public key; waiting is capped at 5 seconds.
        BinaryData record = client.rxRsaWithTimeout(clientKey, &serverKey, 5.0);
        ASSERT_EQ(record.getType(), TYPE_RSA_LOGIN_ACK);
        bool ok = false;
        const RsaLoginAckMsg ack(record, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ack.port, server.ports()[kSession]);
        key = ack.sessionKey;
        // The server reports the key it issued in hex, so matching keyHex proves both sides hold
        // the same 32 bytes.
        EXPECT_EQ(server.askLine("key"), "ok " + keyHex(key));

        // From here the client talks to the session port that the acknowledgement names, not to
        // the init port.
        client.setPeer("127.0.0.1", std::to_string(ack.port));
        client.sendPlain(AesReadyForInitMsg(ack.readyText, ack.readyNumber).pack());
        // The ready pair is not encrypted, and the server must echo the text and number it handed
        // out in the acknowledgement.
        BinaryData reply = client.rxPlainWithTimeout(2.0);
        ASSERT_EQ(reply.getType(), TYPE_AES_READY_FOR_INIT);
        AesReadyForInitMsg echoed;
        ASSERT_TRUE(echoed.unpack(reply));
        EXPECT_EQ(echoed.initText, ack.readyText);
        EXPECT_EQ(echoed.initNumber, ack.readyNumber);
    }

    // Reads one AES message of type M under the session key, waiting 5 seconds unless told
    // otherwise.
    template <class M>
    M receive(double seconds = 5.0) {
        return receiveAes<M>(client, key, seconds);
    }

    PythonPeer server;
    PrivateRsaKey clientKey;
    PublicRsaKey serverKey;
    ByteArray digest;
    AesKey key;
    UdpSocket client;
};

TEST_F(LoginServerPeer, carriesALoginFromTheInitToTheGameServerUnderOneKey) {
    // Scripts the login response: a notice text and two characters, given in lower case.
    ASSERT_EQ(server.ask("response info=\"Two of four\" ann bram"), Words({"ok"}));
    ASSERT_NO_FATAL_FAILURE(logIn());

    client.sendAes(AesLoginInfoMsg("ann", "secret").pack(), key);
    AesLoginRespMsg response = receive<AesLoginRespMsg>();
    EXPECT_TRUE(response.success);
    // The three version parts are packed as major*100 + minor*10 + patch, so 267 means 2, 6 and 7.
    EXPECT_EQ(response.serverVersionMajor * 100 + response.serverVersionMinor * 10 +
                  response.serverVersionPatch,
              267u);
    EXPECT_EQ(response.failureText, "Welcome");
    EXPECT_EQ(response.noticeText, "Two of four");
    ASSERT_EQ(response.characters.size(), 2u);
    EXPECT_EQ(response.characters[0].getName(), "Ann");
    EXPECT_EQ(response.characters[1].getName(), "Bram");

    // The hand-over is resent until its acknowledgement.
    client.sendAes(AesStartMsg("Ann").pack(), key);
    const AesHandoverMsg first = receive<AesHandoverMsg>();
    // The second read waits only a second for a resend; the equal id shows it is the same
    // hand-over sent again, not a new one.
    const AesHandoverMsg again = receive<AesHandoverMsg>(1.0);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(first.serverAddress, "127.0.0.1");
    EXPECT_EQ(first.serverPort, server.ports()[kGame1]);
    EXPECT_EQ(first.mapId, 28u);
    client.sendAes(AckIdMsg(first.id).pack(), key);
    // The server is made to confirm the acknowledgement arrived before pending is asked, so the
    // bare "ok" cannot come from a race.
    ASSERT_EQ(server.ask("wait AckIdMsg 1 5")[0], "ok");
    EXPECT_EQ(server.ask("pending"), Words({"ok"}));
    // Drains resends already in flight, so a late hand-over is not read as the game server's
    // reply.
    while (client.rxAesWithTimeout(key, 0.4).getType() != TYPE_TIMEOUT) {
    }

    talkTo(kGame1);
    AesReadyForInitMsg ready(first.initText, first.initNumber);
    // The game server acknowledges this id first, then sends its game init under the same session
    // key.
    ready.id = 1;
    client.sendPlain(ready.pack());
    EXPECT_EQ(receive<AckIdMsg>().ackedId, 1u);
    EXPECT_EQ(client.rxAesWithTimeout(key, 5.0).getType(), TYPE_AES_GAME_INIT);

    // The peer records every message per port, so exactly one init on the init port and the
    // start's name on the session port can be checked.
    EXPECT_EQ(server.ask("count RsaLoginInitMsg from=init"), Words({"ok", "1"}));
    EXPECT_EQ(server.ask("values AesStartMsg name from=session"), Words({"ok", "\"Ann\""}));
    // The "in init " line is the peer's decoded log of the datagram it received, showing the
    // version fields as the server read them.
    const auto init = server.waitForDatagramLine("in init ", 1.0);
    ASSERT_TRUE(init.has_value());
    EXPECT_NE(init->find(" rsa RsaLoginInitMsg versionMajor=2 "), std::string::npos);
}

// command scripts the server's answer; patch and rightDigest choose what the client's init
// carries.
struct InitCase {
    const char* name;
    std::string command;
    uint32_t patch;
    bool rightDigest;
    // The refusal's text; empty when what comes back is no refusal.
    std::string refusal;
    // A refusal whose text the client cannot read (over its 100 bytes).
    bool unreadable = false;
};

const InitCase kInitCases[] = {
    {"olderClient", "init ack", 6, true, "Client version is invalid, try re-downloading"},
    {"otherContent", "init ack", 7, false, "Versions mismatch, please re-download your client"},
    {"scriptedRefusal", "init refuse Server is full", 7, true, "Server is full"},
    {"refusalOverOneHundredBytes", "init refuse from=init " + std::string(101, 'x'), 7, true,
     std::string(101, 'x'), true},
    {"garbage", "init garbage", 7, true, ""},
};

void PrintTo(const InitCase& c, std::ostream* os) {
    *os << c.name;
}

class LoginServerInit : public LoginServerPeer, public ::testing::WithParamInterface<InitCase> {};

TEST_P(LoginServerInit, answersWithWhatTheClientReadsAsNoAcknowledgement) {
    const InitCase& c = GetParam();
    ASSERT_EQ(server.ask(c.command), Words({"ok"}));
    // A wrong digest is 32 zero bytes, the right length with the wrong content.
    sendInit(c.patch, c.rightDigest ? digest : ByteArray(std::string(32, '\0').data(), 32));
    BinaryData raw;
    const BinaryData got = client.rxRsaWithTimeout(clientKey, &serverKey, 5.0, &raw);
    // Every case must look like no acknowledgement to the client; raw keeps the bytes that could
    // not be decoded.
    ASSERT_TRUE(got.getType() == TYPE_RSA_FAILURE || got.getType() == TYPE_DECRYPT_FAILURE)
        << got.getType();
    // With no refusal text, as for garbage, the bytes must not even parse as a NAK.
    if (c.refusal.empty()) {
        EXPECT_NE(raw.getType(), TYPE_NAK);
        return;
    }
    ASSERT_EQ(raw.getType(), TYPE_NAK);
    bool ok = false;
    const NakMsg nak(raw, &ok);
    // A NAK decodes only when its text is readable, so the 101-byte refusal has to fail.
    EXPECT_EQ(ok, !c.unreadable);
    if (!c.unreadable) {
        EXPECT_EQ(nak.text, c.refusal);
    }
    // The server must have seen the client's init once, with no second copy.
    EXPECT_EQ(server.ask("count RsaLoginInitMsg"), Words({"ok", "1"}));
}

// Each case's name becomes the test's name, so every name must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(LoginServerPeer, LoginServerInit, ::testing::ValuesIn(kInitCases),
                         [](const auto& p) { return std::string(p.param.name); });

// request builds a fresh packed message each time a case runs.
struct SelectionCase {
    const char* name;
    const char* command;
    BinaryData (*request)();
    // The answer's type; a plain refusal carries text.
    uint32_t answer;
    std::string text;
};

const SelectionCase kSelectionCases[] = {
    {"logoutAcknowledged", "logout ack", [] { return AesLogoutMsg().pack(); }, TYPE_ACK, ""},
    {"logoutAnsweredInKind", "logout logout", [] { return AesLogoutMsg().pack(); }, TYPE_AES_LOGOUT,
     ""},
    {"startRefused", "start refuse An account character is already logged in",
     [] { return AesStartMsg("Ann").pack(); }, TYPE_NAK,
     "An account character is already logged in"},
    {"deleteRefused", "delete refuse Not yours",
     [] { return AesDeleteCharRequestMsg("Ann").pack(); }, TYPE_NAK, "Not yours"},
    {"passwordChanged", "password ack", [] { return AesChangePasswordMsg("a", "b").pack(); },
     TYPE_ACK, ""},
    {"forcedLogout", "forcelogout ack", [] { return AesForceLogoutMsg().pack(); }, TYPE_ACK, ""},
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class LoginServerSelection : public LoginServerPeer,
                             public ::testing::WithParamInterface<SelectionCase> {};

// Logs in first, then scripts the server's reply to the request and sends the request under AES.
TEST_P(LoginServerSelection, answersARequestAsScripted) {
    const SelectionCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_EQ(server.ask(c.command), Words({"ok"}));
    client.sendAes(c.request(), key);
    BinaryData raw;
    BinaryData got = client.rxAesWithTimeout(key, 5.0, &raw);
    // Answers other than a refusal are compared only by type.
    if (c.answer != TYPE_NAK) {
        EXPECT_EQ(got.getType(), c.answer);
        return;
    }
    // A refusal travels plain: the AES layer hands out its bytes.
    ASSERT_EQ(raw.getType(), TYPE_NAK);
    bool ok = false;
    const NakMsg nak(raw, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(nak.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(LoginServerPeer, LoginServerSelection,
                         ::testing::ValuesIn(kSelectionCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
