/*
 * Checks the C++ datagram socket against the Python peer, which speaks the same wire format. Both
 * sides must compute the same checksums and scrambled bytes, and the peer's frames must match ours
 * byte for byte. Fragments sent either way must reassemble, damaged or interrupting frames must be
 * dropped, and AES and RSA blocks, signatures and keys must cross in both directions. Every test
 * uses the PeerInterop fixture, whose set-up has already introduced the socket to the peer, and
 * drives the peer through ask() commands whose answer words start with "ok" on success.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/aes_key.h"
#include "net/frame.h"
#include "net/msg_type.h"
#include "net/net_test_support.h"
#include "net/peer_fixture.h"
#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "support/peer/python_peer.h"

namespace {

using Words = std::vector<std::string>;

// A datagram socket whose fragment size the test chooses.
class FragmentingUdpSocket : public UdpSocket {
public:
    using Socket::sendFragments;
};

// The peer splits commands at whitespace, so an empty byte string would leave no word at all; "-"
// is sent in its place, the same mark the peer's answers use for nothing.
std::string hexOr(const Bytes& b) {
    return b.empty() ? "-" : toHex(b);
}

Bytes payloadOf(const BinaryData& r) {
    return Bytes(r.payload(), r.payload() + r.size());
}

// A key record around DER bytes the peer made.
BinaryData derRecord(uint32_t type, const Bytes& der) {
    // The payload is a 4-byte length of the DER bytes followed by the bytes themselves, which is
    // the form the key constructors below accept (the tests assert ok).
    BinaryData r(type);
    const auto n = static_cast<uint32_t>(der.size());
    r.appendNumber(&n, 4);
    r.appendBytes(der.data(), der.size());
    return r;
}

// Byte i is (i * 31 + 7) mod 256, so the first three are 7, 38 and 69; a fragment written at the
// wrong offset therefore changes the bytes that are compared.
BinaryData sampleRecord(uint32_t type, size_t payload) {
    Bytes p(payload);
    for (size_t i = 0; i < p.size(); ++i) {
        p[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return recordOf(type, p);
}

// The C++ datagram socket and the Python peer on 127.0.0.1, each knowing the
// other's port.
class PeerInterop : public PeerSocketTest<FragmentingUdpSocket> {
protected:
    // The message the peer collected from our frames (checked on its side).
    Bytes peerReceivesMessage() {
        // Waits up to 5000 ms for the peer to collect one message. On failure the second answer
        // word, if any, is printed, and the result is empty, just as it is for "-".
        const Words w = ask("recvmsg 5000");
        EXPECT_EQ(w[0], "ok") << (w.size() > 1 ? w[1] : "");
        return w[0] == "ok" && w[1] != "-" ? fromHex(w[1]) : Bytes{};
    }

    // The buffer is filled to 65471 bytes before the read and then cut to the n bytes that came,
    // so out holds exactly the message; 0 means nothing arrived within seconds.
    uint64_t receive(Bytes* out, double seconds = 3.0) {
        out->assign(65471, 0);
        const uint64_t n = socket.rxWithTimeout(out->data(), 1, out->size(), seconds);
        out->resize(n);
        return n;
    }
};

// Every payload, including the empty one, must give the same checksum and the same scrambled bytes
// on both sides; a checksum mismatch prints the payload size.
TEST_F(PeerInterop, checksumsAndScrambleAgree) {
    const std::vector<Bytes> payloads = {{}, {0x61, 0x62, 0x63}, Bytes(300, 0), Bytes(1000, 0xA7)};
    for (const Bytes& p : payloads) {
        const Words w = ask("checksum " + hexOr(p));
        ASSERT_EQ(w[0], "ok");
        EXPECT_EQ(std::stoul(w[1]), frameChecksum(p.data(), p.size())) << p.size();
        Bytes mine = p;
        scrambleBytes(mine.data(), mine.size());
        EXPECT_EQ(ask("scramble " + hexOr(p))[1], hexOr(mine));
    }
}

TEST_F(PeerInterop, threeByteMessageIsTheFrameThePeerBuilds) {
    const Bytes message = {0x61, 0x62, 0x63};
    ASSERT_EQ(socket.sendData(message.data(), 3), 3u);
    const Words got = ask("recv 5000");
    ASSERT_EQ(got[0], "ok");
    const Bytes datagram = fromHex(got[1]);
    ASSERT_EQ(datagram.size(), 15u);
    // A 3-byte message travels as one 15-byte datagram. Bytes 6 and 7, read low byte first, give
    // the number the socket chose, and the peer's frame for that number with index 0 and count 1
    // must equal what arrived.
    const unsigned number = datagram[6] | datagram[7] << 8;
    EXPECT_EQ(got[1], ask("frame " + std::to_string(number) + " 0 1 616263")[1]);
}

TEST_F(PeerInterop, peerReassemblesOurFragments) {
    const Bytes message = payloadOf(sampleRecord(1, 25));
    // 25 payload bytes in fragments of 10 go out as frames of 10, 10 and 5 bytes, so the peer's
    // fourth word must read 3.
    ASSERT_EQ(socket.sendFragments(message.data(), message.size(), 10), message.size());
    const Words w = ask("recvmsg 5000");
    ASSERT_EQ(w[0], "ok");
    EXPECT_EQ(w[1], toHex(message));
    EXPECT_EQ(w[3], "3");
}

TEST_F(PeerInterop, outOfOrderFragmentsReassemble) {
    const Bytes message = payloadOf(sampleRecord(1, 95));
    const auto frames = peerFrames(message, 10, 300);
    ASSERT_EQ(frames.size(), 10u);
    // 95 bytes at 10 per fragment make ten frames; sending them last to first makes the socket
    // place each one by its index.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        peerSends(*it);
    }
    Bytes got;
    ASSERT_EQ(receive(&got), message.size());
    EXPECT_EQ(got, message);
}

TEST_F(PeerInterop, garbageBeforeAFrameIsSkipped) {
    const Bytes message = {5, 6, 7};
    // Five bytes that form no frame precede the frame in the same datagram. Stderr is captured
    // only to keep the skip message out of the output.
    peerSends("0102030405" + peerFrames(message, 100, 1)[0]);
    Bytes got;
    testing::internal::CaptureStderr();
    ASSERT_EQ(receive(&got), 3u);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, message);
}

TEST_F(PeerInterop, corruptedFrameIsDroppedAndTheNextOneReceived) {
    Bytes bad = fromHex(peerFrames({1, 2, 3, 4, 5}, 100, 2)[0]);
    // Flipping one bit of the first message's frame makes its checksum fail, so only the second
    // message, {9, 9}, may come out.
    bad[12] ^= 0x10;
    peerSends(toHex(bad));
    peerSends(peerFrames({9, 9}, 100, 3)[0]);
    Bytes got;
    testing::internal::CaptureStderr();
    ASSERT_EQ(receive(&got), 2u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": socket error: checksum failed"), std::string::npos) << log;
    EXPECT_EQ(got, Bytes({9, 9}));
}

TEST_F(PeerInterop, interruptingFragmentIsIgnored) {
    const Bytes first = {1, 1, 1, 2, 2};
    const auto a = peerFrames(first, 3, 40);
    const auto b = peerFrames({8}, 3, 41);
    // With 3-byte fragments the 5-byte message needs two frames. The one-frame message 41, sent
    // between them, is dropped as an interruption, and message 40 still completes.
    peerSends(a[0]);
    peerSends(b[0]);
    peerSends(a[1]);
    Bytes got;
    testing::internal::CaptureStderr();
    ASSERT_EQ(receive(&got), first.size());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("interrupted by"), std::string::npos) << log;
    EXPECT_EQ(got, first);
}

// Checked on the fastest of three tries: a loaded machine may deschedule the
// thread once, a receive that overruns its limit does it every time.
TEST_F(PeerInterop, silenceYieldsTheTimeoutTypeWithinTheLimit) {
    double fastest = 1e9;
    // The loop ends as soon as one try finishes under 0.35 s, and every try must report the
    // timeout type.
    for (int attempt = 0; attempt < 3 && fastest >= 0.35; ++attempt) {
        Timer timer;
        const BinaryData r = socket.rxAesWithTimeout(AesKey(), 0.3);
        fastest = std::min(fastest, timer.getSeconds());
        EXPECT_EQ(r.getType(), TYPE_TIMEOUT);
    }
    EXPECT_LT(fastest, 0.35);
}

TEST_F(PeerInterop, plainRefusalOnAnAesChannelGivesTheSecondRecord) {
    const BinaryData nak = recordOf(43, {0, 0, 0, 1, 0, 0, 0, 2});
    // A type-43 record sent as plain bytes cannot decrypt under a fresh key; the fragment size
    // 65000 keeps it in a single frame, hence only frames[0] is sent.
    peerSends(peerFrames(bytesOf(nak), 65000, 5)[0]);
    BinaryData second;
    EXPECT_EQ(socket.rxAesWithTimeout(AesKey(), 3.0, &second).getType(), TYPE_DECRYPT_FAILURE);
    EXPECT_EQ(second, nak);
}

TEST_F(PeerInterop, aesBlocksTravelBothWays) {
    const AesKey key;
    const std::string keyHex = toHex(key.bytes(), key.length());
    const BinaryData record = sampleRecord(96, 500);

    const Words enc = ask("aes_enc " + keyHex + " " + toHex(bytesOf(record)));
    ASSERT_EQ(enc[0], "ok");
    // The peer's block must be exactly 48 bytes longer than the full record, and sendAes below is
    // held to the same length.
    EXPECT_EQ(fromHex(enc[1]).size(), record.fullSize() + 48);
    for (const auto& f : peerFrames(fromHex(enc[1]), 200, 9)) {
        peerSends(f);
    }
    EXPECT_EQ(socket.rxAesWithTimeout(key, 3.0), record);

    ASSERT_EQ(socket.sendAes(record, key), record.fullSize() + 48);
    const Bytes block = peerReceivesMessage();
    // The peer decrypts what it collected with the same key, which must give back the record's
    // bytes.
    const Words dec = ask("aes_dec " + keyHex + " " + hexOr(block));
    ASSERT_EQ(dec[0], "ok");
    EXPECT_EQ(dec[1], toHex(bytesOf(record)));
}

TEST_F(PeerInterop, rsaBlocksAndSignaturesTravelBothWays) {
    const Words pair = ask("rsa_gen");
    ASSERT_EQ(pair[0], "ok");
    // The peer answers with its new private key as DER in the second word and its public key in
    // the third.
    BinaryData peerPubRecord = derRecord(TYPE_PUBLIC_KEY, fromHex(pair[2]));
    bool ok = false;
    const PublicRsaKey peerPub(peerPubRecord, &ok);
    ASSERT_TRUE(ok);
    const std::string ourPubDer = toHex(testPublicKey().der.data, testPublicKey().der.size);
    const BinaryData record = sampleRecord(12, 400);

    // Ours to the peer, signed: the peer verifies our signature and decrypts.
    ASSERT_GT(socket.sendRsa(record, peerPub, &testPrivateKey()), 0u);
    // The peer gets its private key, our public key to check the signature, and the block it
    // collected.
    const Words dec =
        ask("rsa_dec " + pair[1] + " " + ourPubDer + " " + hexOr(peerReceivesMessage()));
    ASSERT_EQ(dec[0], "ok") << dec[1];
    EXPECT_EQ(dec[1], toHex(bytesOf(record)));

    // The peer's to us, signed with its key.
    const Words enc = ask("rsa_enc " + ourPubDer + " " + toHex(bytesOf(record)) + " " + pair[1]);
    ASSERT_EQ(enc[0], "ok");
    EXPECT_EQ(fromHex(enc[1]).size(), 2u * 256 + 256);
    peerSends(peerFrames(fromHex(enc[1]), 65000, 11)[0]);
    EXPECT_EQ(socket.rxRsaWithTimeout(testPrivateKey(), &peerPub, 3.0), record);

    // A private key the peer made loads from its PKCS#8 form and decrypts.
    BinaryData peerPrivRecord = derRecord(TYPE_PRIVATE_KEY, fromHex(pair[1]));
    const PrivateRsaKey peerPriv(peerPrivRecord, &ok);
    ASSERT_TRUE(ok);
    ByteArray signedBytes("text", 4);
    // Signing with the loaded private key and verifying with the peer's public key shows that both
    // loaded halves belong to one pair.
    ASSERT_TRUE(peerPriv.sign(signedBytes));
    EXPECT_TRUE(peerPub.verify(signedBytes));
}

TEST_F(PeerInterop, wrongKeyGivesTheFailureTypeWithTheBufferUnchanged) {
    // The test needs these two separately constructed keys to differ, so the peer's block cannot
    // decrypt under ours.
    const AesKey ours;
    const AesKey theirs;
    const BinaryData record = sampleRecord(96, 100);
    const Words enc =
        ask("aes_enc " + toHex(theirs.bytes(), theirs.length()) + " " + toHex(bytesOf(record)));
    const Bytes block = fromHex(enc[1]);
    peerSends(peerFrames(block, 65000, 12)[0]);
    ASSERT_EQ(socket.rxDeferredWithTimeout(3.0), block.size());
    BinaryData second;
    EXPECT_EQ(socket.decodeDeferredAes(ours, &second).getType(), TYPE_DECRYPT_FAILURE);
    // After a failed decode the deferred buffer still holds the received block byte for byte, so
    // another key can be tried on it.
    EXPECT_EQ(Bytes(socket.getDeferredBuffer(), socket.getDeferredBuffer() + block.size()), block);

    const std::string otherPubDer = toHex(otherPublicKey().der.data, otherPublicKey().der.size);
    // "-" gives the peer no signing key, and the block is encrypted to the unrelated public key,
    // so our private key cannot open it.
    const Words rsa = ask("rsa_enc " + otherPubDer + " " + toHex(bytesOf(record)) + " -");
    const Bytes rsaBlock = fromHex(rsa[1]);
    peerSends(peerFrames(rsaBlock, 65000, 13)[0]);
    ASSERT_EQ(socket.rxDeferredWithTimeout(3.0), rsaBlock.size());
    EXPECT_EQ(socket.decodeDeferredRsa(testPrivateKey(), nullptr).getType(), TYPE_DECRYPT_FAILURE);
    EXPECT_EQ(Bytes(socket.getDeferredBuffer(), socket.getDeferredBuffer() + rsaBlock.size()),
              rsaBlock);
}

}  // namespace
