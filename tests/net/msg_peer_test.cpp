/*
 * Exercises the client's receive path against the Python peer. The peer packs a message record
 * with its own codec and cuts it into transport frames. Those frames go to the client's UDP
 * socket, where the client's receive calls and record constructors must read the message back
 * field by field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/aes_key.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/login_msgs.h"
#include "net/net_test_support.h"
#include "net/peer_fixture.h"
#include "net/udp_socket.h"

// Messages that the Python peer packs with its own codec, sent over the real
// transport layers to the client's socket on 127.0.0.1, and read there by
// the client's record constructors.

namespace {

class MessagePeer : public PeerSocketTest<UdpSocket> {
protected:
    // The record the peer packs for a class and its field values.
    std::string peerPacks(const std::string& classAndFields) {
        // If the first word is not ok, the EXPECT prints the peer's second word as the reason, and
        // "-" is returned in place of a record.
        const Words w = ask("pack " + classAndFields);
        EXPECT_EQ(w[0], "ok") << (w.size() > 1 ? w[1] : "");
        return w.size() > 1 ? w[1] : "-";
    }

    void peerSendsInOneFrame(const std::string& hex, unsigned number) {
        // Only the first frame from peerFrames is sent, so the record has to fit in a single frame
        // under the 65000 limit given.
        peerSends(peerFrames(fromHex(hex), 65000, number).at(0));
    }
};

TEST_F(MessagePeer, aPlainRefusalOnTheAesChannelReadsFromTheSecondRecord) {
    peerSendsInOneFrame(peerPacks("NakMsg id=7 text=\"Fail34\""), 31);
    BinaryData second;
    // The plain record does not decrypt under a fresh key, so the call reports
    // TYPE_DECRYPT_FAILURE and hands the received record back through second.
    EXPECT_EQ(socket.rxAesWithTimeout(AesKey(), 3.0, &second).getType(), TYPE_DECRYPT_FAILURE);
    ASSERT_EQ(second.getType(), TYPE_NAK);
    bool ok = false;
    const NakMsg nak(second, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(nak.id, 7u);
    EXPECT_EQ(nak.text, "Fail34");
}

TEST_F(MessagePeer, aLoginAcknowledgementEncryptedAndSignedByThePeerReadsBack) {
    const Words pair = ask("rsa_gen");
    ASSERT_EQ(pair[0], "ok");
    // The peer's DER key is wrapped as a public-key record, a 32-bit length and then the bytes, so
    // PublicRsaKey reads it like any other key record.
    BinaryData peerKeyRecord = recordOf(TYPE_PUBLIC_KEY, {});
    const Bytes der = fromHex(pair[2]);
    const auto derLength = static_cast<uint32_t>(der.size());
    peerKeyRecord.append(derLength);
    peerKeyRecord.appendBytes(der.data(), der.size());
    bool ok = false;
    const PublicRsaKey peerKey(peerKeyRecord, &ok);
    ASSERT_TRUE(ok);

    const AesKey sessionKey;
    const BinaryData keyRecord = sessionKey.getBinary();
    const std::string record =
        peerPacks("RsaLoginAckMsg sessionKey={11:" + toHex(keyRecord.payload(), keyRecord.size()) +
                  "} port=11016 readyText=\"ready for 7\" readyNumber=4242");
    const std::string ourKey = toHex(testPublicKey().der.data, testPublicKey().der.size);
    // The peer encrypts the record for our public key and signs it with the private key that
    // rsa_gen returned.
    const Words block = ask("rsa_enc " + ourKey + " " + record + " " + pair[1]);
    ASSERT_EQ(block[0], "ok");
    peerSendsInOneFrame(block[1], 32);

    BinaryData received = socket.rxRsaWithTimeout(testPrivateKey(), &peerKey, 3.0);
    ASSERT_EQ(received.getType(), TYPE_RSA_LOGIN_ACK);
    const RsaLoginAckMsg ack(received, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ack.sessionKey == sessionKey);
    EXPECT_EQ(ack.port, 11016);
    EXPECT_EQ(ack.readyText, "ready for 7");
    EXPECT_EQ(ack.readyNumber, 4242);
}

}  // namespace
