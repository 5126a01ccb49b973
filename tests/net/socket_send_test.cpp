/*
 * Checks how UdpSocket and a scripted socket split a message into numbered frames, what the send
 * calls return, and what the socket log prints. Each frame is 10 header bytes, a slice of the
 * message and 2 trailing bytes. In the header, bytes 6 and 7 carry a message number shared by all
 * sockets, byte 8 the fragment index and byte 9 the fragment count. Tests that turn socketPrints
 * off set it back to true before they end, since the later tests expect logging on.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/frame.h"
#include "net/net_test_support.h"
#include "net/socket_log.h"
#include "net/udp_socket.h"

namespace {

// Reads the message number little-endian from bytes 6 and 7, so the bytes 0x34 and 0x12 give
// 0x1234.
uint16_t numberOf(const Bytes& frame) {
    return static_cast<uint16_t>(frame[6] | frame[7] << 8);
}

TEST(SendData, threeBytesOnLoopbackArriveAsTheExactDatagram) {
    RawUdpEndpoint receiver;
    UdpSocket socket;
    socket.connectTo("127.0.0.1", std::to_string(receiver.port()));
    const Bytes message = {0x61, 0x62, 0x63};
    ASSERT_EQ(socket.sendData(message.data(), message.size()), 3u);

    const Bytes datagram = receiver.receive(2.0);
    // 3 message bytes plus the 12 bytes of header and trailer.
    ASSERT_EQ(datagram.size(), 15u);
    const uint16_t number = numberOf(datagram);
    EXPECT_EQ(datagram, frameBytes(message, number, 0, 1));
    // The two hex checks skip characters 12 to 15, the two number bytes, whose value depends on
    // how many sends came before this one.
    EXPECT_EQ(toHex(datagram).substr(0, 12), "1fa5f8000f00");
    EXPECT_EQ(toHex(datagram).substr(16), "0001616263fedb");
    EXPECT_TRUE(socket.wasSent());
}

TEST(SendData, fragmentSizeTenCutsTwentyFiveBytesIntoThreeFramesOfOneNumber) {
    ScriptedSocket socket;
    Bytes message(25);
    for (size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<uint8_t>(i * 7);
    }
    ASSERT_EQ(socket.send(message.data(), message.size(), 10), 25u);
    ASSERT_EQ(socket.frames.size(), 3u);
    const uint16_t number = numberOf(socket.frames[0]);
    // 25 bytes at 10 per fragment make two full slices and a 5-byte tail, all under the number of
    // the first frame.
    const size_t lengths[] = {10, 10, 5};
    size_t offset = 0;
    for (uint8_t k = 0; k < 3; ++k) {
        const Bytes slice(message.begin() + offset, message.begin() + offset + lengths[k]);
        EXPECT_EQ(socket.frames[k], frameBytes(slice, number, k, 3)) << "fragment " << int{k};
        offset += lengths[k];
    }
}

TEST(SendData, exactlyOneFragmentAndOneMore) {
    ScriptedSocket socket;
    const Bytes message(11, 0x5A);
    // Exactly 10 bytes fit one fragment, so its count byte is 1; 11 bytes need two frames, of
    // 10+12 and 1+12 bytes.
    ASSERT_EQ(socket.send(message.data(), 10, 10), 10u);
    ASSERT_EQ(socket.frames.size(), 1u);
    EXPECT_EQ(socket.frames[0][9], 1);
    ASSERT_EQ(socket.send(message.data(), 11, 10), 11u);
    ASSERT_EQ(socket.frames.size(), 3u);
    EXPECT_EQ(socket.frames[1].size(), 22u);
    EXPECT_EQ(socket.frames[2].size(), 13u);
    EXPECT_EQ(socket.frames[2][8], 1);
    EXPECT_EQ(socket.frames[2][9], 2);
    EXPECT_EQ(numberOf(socket.frames[1]), numberOf(socket.frames[2]));
}

TEST(SendData, consecutiveCallsOnAnySocketTakeConsecutiveNumbers) {
    ScriptedSocket a;
    ScriptedSocket b;
    const uint8_t byte = 1;
    a.sendData(&byte, 1);
    b.sendData(&byte, 0);  // an empty send still takes a number
    b.sendData(&byte, 1);
    ASSERT_EQ(a.frames.size(), 1u);
    ASSERT_EQ(b.frames.size(), 1u);
    // a takes N, b's empty send takes N+1 and b's real send N+2; the cast keeps the sum in 16 bits
    // across a wrap.
    EXPECT_EQ(static_cast<uint16_t>(numberOf(a.frames[0]) + 2), numberOf(b.frames[0]));
}

TEST(SendData, numbersWrapAfter65535) {
    ScriptedSocket socket;
    const uint8_t byte = 1;
    socket.sendData(&byte, 1);
    const uint16_t first = numberOf(socket.frames[0]);
    // 65535 empty sends use N+1 to N+65535, so the next send gets N+65536, which wraps back to N.
    for (int i = 0; i < 65535; ++i) {
        socket.sendData(&byte, 0);
    }
    socket.sendData(&byte, 1);
    EXPECT_EQ(numberOf(socket.frames[1]), first);
}

struct FailureCase {
    const char* name;
    uint64_t size;
    int failFromFrame;
    bool closed;
    size_t framesTried;
};

class SendDataFailure : public ::testing::TestWithParam<FailureCase> {};

// Anything short of every fragment going out is a failed send: 0, never the
// bytes of the fragments that happened to go first.
TEST_P(SendDataFailure, returnsZeroUnlessEveryFragmentWentOut) {
    const FailureCase& c = GetParam();
    ScriptedSocket socket;
    socket.failFromFrame = c.failFromFrame;
    if (c.closed) {
        socket.close();
    }
    const Bytes message(c.size, 3);
    EXPECT_EQ(socket.send(message.data(), message.size(), 10), 0u);
    // framesTried counts the frames handed out before the send gave up. A failure at frame 2 of 25
    // bytes still returns 0 after all three were tried.
    EXPECT_EQ(socket.frames.size(), c.framesTried);
}

// At 10 bytes per fragment, 2551 bytes make 255 full frames and one 1-byte frame.
const FailureCase kFailureCases[] = {
    {"empty", 0, -1, false, 0},
    {"firstFragmentFails", 25, 0, false, 1},
    {"lastFragmentFails", 25, 2, false, 3},
    {"closedSocket", 25, -1, true, 0},
    // 256 fragments cannot be described by a one-byte count.
    {"tooManyFragments", 2551, -1, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Net, SendDataFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SendData, tooManyFragmentsAreReportedWhateverTheSwitch) {
    ScriptedSocket socket;
    // The error line must appear even with logging off; socketPrints is set back before the
    // checks, so a failed expectation still leaves it on.
    socketPrints = false;
    const Bytes message(2551, 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(socket.send(message.data(), message.size(), 10), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    socketPrints = true;
    EXPECT_NE(log.find(": error sendData sent 0 bytes, intended to send 2551"), std::string::npos)
        << log;
}

TEST(SendPlain, handsTheWholeRecordToSendData) {
    ScriptedSocket socket;
    const BinaryData record = recordOf(7, Bytes(20, 9));
    // 36 is what sendData reports for the record, and the frame's bytes between its 10-byte header
    // and 2-byte trailer are the whole record.
    EXPECT_EQ(socket.sendPlain(record), 36u);
    ASSERT_EQ(socket.frames.size(), 1u);
    EXPECT_EQ(Bytes(socket.frames[0].begin() + 10, socket.frames[0].end() - 2), bytesOf(record));
}

TEST(SocketLog, linesBeginWithTheUtcTimeAndFollowTheSwitch) {
    UdpSocket closed;
    const uint8_t byte = 1;
    testing::internal::CaptureStderr();
    closed.sendRaw(&byte, 1);
    std::string log = testing::internal::GetCapturedStderr();
    // "2026-03-07 09:05:01: UDP error: cannot send, socket not open"
    ASSERT_GE(log.size(), 20u);
    // The 19-character stamp has a dash at index 4, a space at 10 and a colon at 13, and the
    // message starts at index 19.
    EXPECT_EQ(log[4], '-');
    EXPECT_EQ(log[10], ' ');
    EXPECT_EQ(log[13], ':');
    EXPECT_EQ(log.substr(19), ": UDP error: cannot send, socket not open\n");

    // With logging off, the same error prints nothing.
    socketPrints = false;
    testing::internal::CaptureStderr();
    closed.sendRaw(&byte, 1);
    log = testing::internal::GetCapturedStderr();
    socketPrints = true;
    EXPECT_EQ(log, "");
}

}  // namespace
