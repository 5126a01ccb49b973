#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/aes_key.h"
#include "net/msg_type.h"
#include "net/net_test_support.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"

namespace {

bool contains(const std::string& log, const std::string& text) {
    return log.find(text) != std::string::npos;
}

// Receives through a scripted transport on a manual clock: time limits pass
// without sleeping.
class Receive : public ::testing::Test {
protected:
    ManualClock clock;
    ScriptedSocket socket{&clock};
    Bytes dest = Bytes(70000);

    uint64_t timed(double seconds = 1.0, uint64_t capacity = 65471) {
        return socket.rxWithTimeout(dest.data(), 1, capacity, seconds);
    }
    Bytes got(uint64_t n) const { return Bytes(dest.begin(), dest.begin() + n); }
};

TEST_F(Receive, oneFrameDatagramIsDeliveredAndConsumed) {
    socket.queue(frameBytes({1, 2, 3}, 5, 0, 1));
    ASSERT_EQ(timed(), 3u);
    EXPECT_EQ(got(3), Bytes({1, 2, 3}));
    EXPECT_EQ(socket.getRxLength(), 0u);
    EXPECT_TRUE(socket.wasReceived());
    EXPECT_EQ(socket.getBytesReceived(), 15u);
}

TEST_F(Receive, fragmentsInReverseOrderAreWrittenInIndexOrder) {
    socket.queue(frameBytes({4, 5}, 9, 2, 3));
    socket.queue(frameBytes({2, 3}, 9, 1, 3));
    socket.queue(frameBytes({0, 1}, 9, 0, 3));
    ASSERT_EQ(timed(), 6u);
    EXPECT_EQ(got(6), Bytes({0, 1, 2, 3, 4, 5}));
}

TEST_F(Receive, garbageBeforeAFrameIsSkipped) {
    socket.queue(concat({{9, 8, 7, 6, 5}, frameBytes({42}, 1, 0, 1)}));
    testing::internal::CaptureStderr();
    ASSERT_EQ(timed(), 1u);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), ": socket error: front rx fail"));
    EXPECT_EQ(dest[0], 42);
}

TEST_F(Receive, corruptedFrameIsDroppedAndTheNextOneReceived) {
    Bytes bad = frameBytes({1, 2, 3, 4}, 1, 0, 1);
    bad[11] ^= 0x40;
    socket.queue(bad);
    socket.queue(frameBytes({7, 7}, 2, 0, 1));
    testing::internal::CaptureStderr();
    ASSERT_EQ(timed(), 2u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(log, ": socket error: checksum failed")) << log;
    EXPECT_TRUE(contains(log, ": socket error: front rx fail")) << log;
    EXPECT_EQ(got(2), Bytes({7, 7}));
}

TEST_F(Receive, timedReceiveKeepsTheFirstMessageAndDropsAnInterruptingOne) {
    socket.queue(frameBytes({1}, 10, 0, 2));
    socket.queue(frameBytes({9}, 11, 0, 1));
    socket.queue(frameBytes({2}, 10, 1, 2));
    testing::internal::CaptureStderr();
    ASSERT_EQ(timed(), 2u);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(),
                         ": socket error: pkt 2560 interrupted by 2816 ignoring latter"));
    EXPECT_EQ(got(2), Bytes({1, 2}));
}

TEST_F(Receive, incompleteMessageAtTheLimitIsLostWhole) {
    socket.queue(frameBytes({1}, 10, 0, 2));
    socket.queue(frameBytes({9}, 11, 0, 1));
    const uint64_t start = clock.nowMs();
    EXPECT_EQ(timed(0.5), 0u);
    EXPECT_GE(clock.nowMs() - start, 500u);
}

TEST_F(Receive, blockingReceiveDropsPendingFragmentsForANewMessage) {
    socket.queue(frameBytes({1}, 10, 0, 2));
    socket.queue(frameBytes({9, 9}, 11, 1, 2));
    socket.queue(frameBytes({8, 8}, 11, 0, 2));
    testing::internal::CaptureStderr();
    const FrameHeader h = socket.blockingRxMessage(dest.data(), 100);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(),
                         ": pkt 2560 interrupted by another 2816, discarding"));
    EXPECT_EQ(h.payloadLength, 4u);
    EXPECT_EQ(h.messageNumber, 2816u);
    EXPECT_EQ(h.fragmentIndex, 0u);
    EXPECT_EQ(h.fragmentCount, 1u);
    EXPECT_EQ(got(4), Bytes({8, 8, 9, 9}));
}

// A fragment whose index came before replaces the earlier one, in both
// receives, and the message still comes out in index order.
TEST_F(Receive, aRepeatedFragmentReplacesTheEarlierCopy) {
    const Bytes frames[] = {frameBytes({1, 1}, 9, 0, 2), frameBytes({7, 7, 7}, 9, 0, 2),
                            frameBytes({2}, 9, 1, 2)};
    for (const Bytes& f : frames) {
        socket.queue(f);
    }
    ASSERT_EQ(timed(), 4u);
    EXPECT_EQ(got(4), Bytes({7, 7, 7, 2}));

    for (const Bytes& f : frames) {
        socket.queue(f);
    }
    EXPECT_EQ(socket.blockingRxMessage(dest.data(), 100).payloadLength, 4u);
    EXPECT_EQ(got(4), Bytes({7, 7, 7, 2}));
}

// Fragments longer than the buffer together are cut at its end in index
// order, whatever order they came in, and nothing is written past it.
TEST_F(Receive, blockingReceiveCutsAnOverlongMessageInIndexOrder) {
    std::fill(dest.begin(), dest.end(), 0xEE);
    socket.queue(frameBytes({4, 5, 6}, 3, 1, 2));
    socket.queue(frameBytes({1, 2, 3}, 3, 0, 2));
    EXPECT_EQ(socket.blockingRxMessage(dest.data(), 5).payloadLength, 5u);
    EXPECT_EQ(got(6), Bytes({1, 2, 3, 4, 5, 0xEE}));
}

struct BadFragmentCase {
    const char* name;
    Bytes intruder;
};

class BadFragment : public Receive, public ::testing::WithParamInterface<BadFragmentCase> {};

// Fragments whose index or count do not fit the message are refused before
// anything is stored: the message still completes from its own fragments.
TEST_P(BadFragment, isRefusedBeforeStoring) {
    socket.queue(frameBytes({1}, 10, 0, 2));
    socket.queue(GetParam().intruder);
    socket.queue(frameBytes({2}, 10, 1, 2));
    testing::internal::CaptureStderr();
    ASSERT_EQ(timed(), 2u);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(got(2), Bytes({1, 2}));

    socket.queue(frameBytes({1}, 10, 0, 2));
    socket.queue(GetParam().intruder);
    socket.queue(frameBytes({2}, 10, 1, 2));
    testing::internal::CaptureStderr();
    const FrameHeader h = socket.blockingRxMessage(dest.data(), 100);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.payloadLength, 2u);
    EXPECT_EQ(got(2), Bytes({1, 2}));
}

const BadFragmentCase kBadFragments[] = {
    {"indexBeyondCount", frameBytes({5, 5, 5}, 10, 5, 2)},
    {"countChanged", frameBytes({6}, 10, 1, 3)},
    {"zeroCount", frameBytes({7}, 10, 0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Net, BadFragment, ::testing::ValuesIn(kBadFragments),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Receive, twoFramesInOneReceiveAreDeliveredByTwoCalls) {
    socket.queue(concat({frameBytes({1}, 1, 0, 1), frameBytes({2, 2}, 2, 0, 1)}));
    FrameHeader h = socket.blockingRx(dest.data(), 100);
    EXPECT_EQ(h.payloadLength, 1u);
    EXPECT_EQ(socket.recvCalls, 1);
    h = socket.blockingRx(dest.data(), 100);
    EXPECT_EQ(h.payloadLength, 2u);
    EXPECT_EQ(h.messageNumber, 0x0200u);
    EXPECT_EQ(socket.recvCalls, 1);
}

TEST_F(Receive, halfAFrameWaitsForTheRest) {
    const Bytes frame = frameBytes({1, 2, 3, 4, 5, 6}, 3, 0, 1);
    socket.queue(Bytes(frame.begin(), frame.begin() + 7));
    socket.queue(Bytes(frame.begin() + 7, frame.end()));
    const FrameHeader h = socket.blockingRx(dest.data(), 100);
    EXPECT_EQ(h.payloadLength, 6u);
    EXPECT_EQ(socket.recvCalls, 2);
}

TEST_F(Receive, frameBeyondTheCapacityCostsTheWholeBuffer) {
    socket.queue(concat({frameBytes(Bytes(20, 1), 1, 0, 1), frameBytes({2}, 2, 0, 1)}));
    testing::internal::CaptureStderr();
    const FrameHeader h = socket.blockingRx(dest.data(), 10);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(),
                         ": socket error: unable to return partial message, discarding"));
    EXPECT_EQ(h.fragmentCount, 0u);
    EXPECT_EQ(socket.getRxLength(), 0u);
}

TEST_F(Receive, garbageWithoutMagicKeepsOnlyItsLastTwoBytes) {
    socket.queue({1, 2, 3, 4, 5, 6, 0x1F, 0xA5});
    socket.queue(Bytes({0xF8}));
    testing::internal::CaptureStderr();
    socket.rxWithTimeout(dest.data(), 1, 100, 0.1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(socket.getRxLength(), 3u);
}

TEST_F(Receive, capacityZeroIsLogged) {
    testing::internal::CaptureStderr();
    const FrameHeader h = socket.blockingRx(dest.data(), 0);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), ": blockingRx: max 0"));
    EXPECT_EQ(h.fragmentCount, 0u);
}

TEST_F(Receive, closedSocketTimesOutAtOnce) {
    socket.close();
    const uint64_t start = clock.nowMs();
    EXPECT_EQ(timed(5.0), 0u);
    EXPECT_EQ(clock.nowMs(), start);
    EXPECT_EQ(socket.rxAesWithTimeout(AesKey(), 5.0).getType(), TYPE_TIMEOUT);
    EXPECT_EQ(clock.nowMs(), start);
}

TEST_F(Receive, blockingMessageReceiveGivesUpOnAFailedTransport) {
    socket.queue(frameBytes({1}, 10, 0, 2));
    testing::internal::CaptureStderr();
    const FrameHeader h = socket.blockingRxMessage(dest.data(), 100);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.fragmentCount, 0u);
    const BinaryData plain = socket.rxPlain();
    EXPECT_EQ(plain.getType(), TYPE_MALFORMED);
}

TEST_F(Receive, plainTypedReceive) {
    const BinaryData record = recordOf(43, {1, 2, 3});
    socket.queue(frameBytes(bytesOf(record), 1, 0, 1));
    EXPECT_EQ(socket.rxPlainWithTimeout(1.0), record);
    socket.queue(frameBytes({1, 2, 3}, 2, 0, 1));
    EXPECT_EQ(socket.rxPlainWithTimeout(1.0).getType(), TYPE_MALFORMED);
    EXPECT_EQ(socket.rxPlainWithTimeout(1.0).getType(), TYPE_TIMEOUT);
}

TEST_F(Receive, deferredReceiveKeepsTheMessage) {
    socket.queue(frameBytes({5, 6, 7}, 1, 0, 1));
    EXPECT_EQ(socket.rxDeferredWithTimeout(1.0), 3u);
    EXPECT_EQ(socket.getDeferredLength(), 3u);
    EXPECT_EQ(Bytes(socket.getDeferredBuffer(), socket.getDeferredBuffer() + 3), Bytes({5, 6, 7}));
    EXPECT_EQ(socket.rxDeferredWithTimeout(1.0), 0u);
    EXPECT_EQ(socket.getDeferredLength(), 0u);
}

// Wall-clock limits are checked on the fastest of a few tries: a loaded
// machine may deschedule a thread once, but a receive that blocks past its
// limit does so every time.
constexpr int kTimingTries = 3;

// On a real socket: a datagram holding only the start of a frame must not make the
// time-limited receive block in the read past its limit.
TEST(ReceiveLimit, partialFrameDoesNotBlockPastTheLimit) {
    const Bytes frame = frameBytes({1, 2, 3, 4}, 1, 0, 1);
    double fastest = 1e9;
    for (int attempt = 0; attempt < kTimingTries && fastest >= 0.25; ++attempt) {
        UdpSocket socket;
        ASSERT_TRUE(socket.bind("127.0.0.1", 0));
        RawUdpEndpoint sender;
        const uint16_t port = getPort(socket.getLocalAddress());
        sender.sendTo(port, Bytes(frame.begin(), frame.begin() + 8));
        Bytes dest(65471);
        Timer timer;
        EXPECT_EQ(socket.rxWithTimeout(dest.data(), 1, dest.size(), 0.2), 0u);
        fastest = std::min(fastest, timer.getSeconds());
        // A frame never spans datagrams: the rest arriving later is dropped
        // too, and the whole frame behind it is read.
        testing::internal::CaptureStderr();
        sender.sendTo(port, Bytes(frame.begin() + 8, frame.end()));
        sender.sendTo(port, frameBytes({5, 6}, 2, 0, 1));
        EXPECT_EQ(socket.rxWithTimeout(dest.data(), 1, dest.size(), 1.0), 2u);
        testing::internal::GetCapturedStderr();
    }
    EXPECT_LT(fastest, 0.25);
}

// What the receives make of datagrams on a real datagram socket: each one
// is read on its own, and what is left of it that holds no whole frame is
// dropped with one line before the next one is read.
struct DatagramCase {
    const char* name;
    struct Datagram {
        // From a second port, one the receiver never heard of.
        bool foreign;
        Bytes bytes;
    };
    std::vector<Datagram> sent;
    // What each of the receives that follow returns, in order.
    std::vector<Bytes> received;
    size_t dropLines;
};

void PrintTo(const DatagramCase& c, std::ostream* out) {
    *out << c.name;
}

const Bytes kCutFrame = frameBytes({1, 2, 3, 4}, 1, 0, 1);

const DatagramCase kDatagramCases[] = {
    {"aClaimOfSixtyFiveThousandBytesFromAForeignPort",
     {{true, fromHex("1fa5f8fde800000000000000")}, {false, frameBytes({7, 7}, 2, 0, 1)}},
     {{7, 7}},
     1},
    {"theMagicAloneFromThePeersPort",
     {{false, fromHex("1fa5f8")}, {false, frameBytes({7, 7}, 2, 0, 1)}},
     {{7, 7}},
     1},
    // Each half is dropped where it arrives: the second has no magic in
    // front, so it is resynchronised first.
    {"aFrameCutAcrossTwoDatagrams",
     {{false, Bytes(kCutFrame.begin(), kCutFrame.begin() + 8)},
      {false, Bytes(kCutFrame.begin() + 8, kCutFrame.end())},
      {false, frameBytes({5, 6}, 2, 0, 1)}},
     {{5, 6}},
     2},
    {"garbageBehindAWholeFrame",
     {{false, concat({frameBytes({1}, 3, 0, 1), {9, 9, 9}})}, {false, frameBytes({2}, 4, 0, 1)}},
     {{1}, {2}},
     1},
    {"severalFramesInOneDatagram",
     {{false,
       concat({frameBytes({1}, 5, 0, 2), frameBytes({2}, 5, 1, 2), frameBytes({3}, 6, 0, 1)})}},
     {{1, 2}, {3}},
     0},
    {"fragmentsInADatagramEach",
     {{false, frameBytes({4, 5}, 7, 2, 3)},
      {false, frameBytes({2, 3}, 7, 1, 3)},
      {false, frameBytes({0, 1}, 7, 0, 3)}},
     {{0, 1, 2, 3, 4, 5}},
     0},
};

class DatagramReceive : public ::testing::TestWithParam<DatagramCase> {};

TEST_P(DatagramReceive, readsEachDatagramOnItsOwn) {
    UdpSocket socket;
    ASSERT_TRUE(socket.bind("127.0.0.1", 0));
    const uint16_t port = getPort(socket.getLocalAddress());
    RawUdpEndpoint peer;
    RawUdpEndpoint stranger;
    for (const DatagramCase::Datagram& d : GetParam().sent) {
        (d.foreign ? stranger : peer).sendTo(port, d.bytes);
    }
    Bytes dest(65471);
    testing::internal::CaptureStderr();
    for (const Bytes& expected : GetParam().received) {
        const uint64_t n = socket.rxWithTimeout(dest.data(), 1, dest.size(), 1.0);
        EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<long>(n)), expected);
    }
    // Nothing is left over for a later receive.
    EXPECT_EQ(socket.rxWithTimeout(dest.data(), 1, dest.size(), 0.05), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    size_t drops = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        drops += contains(line, " bytes of a datagram that hold no whole frame") ? 1 : 0;
    }
    EXPECT_EQ(drops, GetParam().dropLines) << log;
}

INSTANTIATE_TEST_SUITE_P(Net, DatagramReceive, ::testing::ValuesIn(kDatagramCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Datagrams from the client socket's peer and from strangers on other ports,
// read by the message receives: the fragments of one message come from the
// sender of its first fragment only, a stranger never keeps the peer's
// message out, and whole messages of anyone are still handed out with
// their sender in lastSender.
enum class From { Peer, Stranger, Other };

struct StrayCase {
    const char* name;
    // The socket is pointed at the peer; else it is bound without one.
    bool peerSet;
    struct Datagram {
        From from;
        Bytes bytes;
    };
    std::vector<Datagram> sent;
    struct Message {
        From from;
        Bytes bytes;
    };
    // What the timed receives (0.3 s each) return, in order, and what the
    // blocking ones do.
    std::vector<Message> timed;
    std::vector<Message> blocking;
    // Log lines of the timed receives: about strays, all naming the sender
    // dropped, and about the same sender interrupting its message.
    size_t strayLines;
    From strayFrom;
    size_t interruptions;
};

void PrintTo(const StrayCase& c, std::ostream* out) {
    *out << c.name;
}

const StrayCase kStrayCases[] = {
    {"aStrangersFirstFragmentBeforeThePeersMessage",
     true,
     {{From::Stranger, frameBytes({6, 6}, 7, 0, 2)}, {From::Peer, frameBytes({1, 2, 3}, 9, 0, 1)}},
     {{From::Peer, {1, 2, 3}}},
     {{From::Peer, {1, 2, 3}}},
     1,
     From::Stranger,
     0},
    {"aStrangersFragmentsAmongThePeersOfTheSameNumber",
     true,
     {{From::Peer, frameBytes({1}, 9, 0, 2)},
      {From::Stranger, frameBytes({6}, 9, 1, 2)},
      {From::Stranger, frameBytes({6}, 9, 0, 2)},
      {From::Peer, frameBytes({2}, 9, 1, 2)}},
     {{From::Peer, {1, 2}}},
     {{From::Peer, {1, 2}}},
     2,
     From::Stranger,
     0},
    {"aStrangerAheadOfAndBetweenThePeersFragments",
     true,
     {{From::Stranger, frameBytes({6}, 9, 0, 2)},
      {From::Peer, frameBytes({1}, 9, 0, 2)},
      {From::Stranger, frameBytes({6}, 9, 1, 2)},
      {From::Peer, frameBytes({2}, 9, 1, 2)}},
     {{From::Peer, {1, 2}}},
     {{From::Peer, {1, 2}}},
     2,
     From::Stranger,
     0},
    // The rest of a stray datagram goes with it, with one line.
    {"framesBehindAStrayFrameInItsDatagram",
     true,
     {{From::Peer, frameBytes({1}, 9, 0, 2)},
      {From::Stranger, concat({frameBytes({6}, 9, 1, 2), frameBytes({6, 6}, 3, 0, 1)})},
      {From::Peer, frameBytes({2}, 9, 1, 2)}},
     {{From::Peer, {1, 2}}},
     {{From::Peer, {1, 2}}},
     1,
     From::Stranger,
     0},
    {"theSameSenderInterruptingItsMessage",
     true,
     {{From::Peer, frameBytes({1}, 10, 0, 2)},
      {From::Peer, frameBytes({9}, 11, 0, 1)},
      {From::Peer, frameBytes({2}, 10, 1, 2)}},
     {{From::Peer, {1, 2}}},
     {{From::Peer, {9}}},
     0,
     From::Stranger,
     1},
    {"aStrangersWholeMessage",
     true,
     {{From::Stranger, frameBytes({5}, 7, 0, 1)}, {From::Peer, frameBytes({1}, 9, 0, 1)}},
     {{From::Stranger, {5}}, {From::Peer, {1}}},
     {{From::Stranger, {5}}, {From::Peer, {1}}},
     0,
     From::Stranger,
     0},
    {"twoStrangersWithThePeerSilent",
     true,
     {{From::Stranger, frameBytes({6}, 7, 0, 2)},
      {From::Other, frameBytes({8}, 7, 1, 2)},
      {From::Stranger, frameBytes({7}, 7, 1, 2)}},
     {{From::Stranger, {6, 7}}},
     {{From::Stranger, {6, 7}}},
     1,
     From::Other,
     0},
    {"twoSendersWithoutAPeer",
     false,
     {{From::Stranger, frameBytes({6}, 7, 0, 2)},
      {From::Peer, frameBytes({1}, 9, 0, 1)},
      {From::Peer, frameBytes({6}, 7, 1, 2)},
      {From::Stranger, frameBytes({7}, 7, 1, 2)}},
     {{From::Stranger, {6, 7}}},
     {{From::Stranger, {6, 7}}},
     2,
     From::Peer,
     0},
};

class StraySender : public ::testing::TestWithParam<StrayCase> {
protected:
    void SetUp() override {
        if (GetParam().peerSet) {
            socket.connectTo("127.0.0.1", std::to_string(peer.port()));
            // The socket's port is the one its first datagram comes from.
            const uint8_t hello = 1;
            ASSERT_EQ(socket.sendData(&hello, 1), 1u);
            NetAddress from;
            ASSERT_EQ(peer.receive(2.0, &from).size(), 13u);
            port = getPort(from);
        } else {
            ASSERT_TRUE(socket.bind("127.0.0.1", 0));
            port = getPort(socket.getLocalAddress());
        }
        for (const StrayCase::Datagram& d : GetParam().sent) {
            endpoint(d.from).sendTo(port, d.bytes);
        }
    }

    RawUdpEndpoint& endpoint(From from) {
        return from == From::Peer ? peer : from == From::Stranger ? stranger : other;
    }
    NetAddress address(From from) { return makeAddress("127.0.0.1", endpoint(from).port()); }

    // Lines of the log holding text.
    static size_t linesWith(const std::string& log, const std::string& text) {
        size_t n = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            n += contains(line, text) ? 1 : 0;
        }
        return n;
    }

    RawUdpEndpoint peer;
    RawUdpEndpoint stranger;
    RawUdpEndpoint other;
    UdpSocket socket;
    uint16_t port = 0;
    Bytes dest = Bytes(65471);
};

TEST_P(StraySender, timedReceiveTakesEachMessageFromItsFirstSender) {
    testing::internal::CaptureStderr();
    for (const StrayCase::Message& expected : GetParam().timed) {
        const uint64_t n = socket.rxWithTimeout(dest.data(), 1, dest.size(), 0.3);
        EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<long>(n)), expected.bytes);
        EXPECT_EQ(socket.getLastSender(), address(expected.from));
    }
    EXPECT_EQ(socket.rxWithTimeout(dest.data(), 1, dest.size(), 0.05), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(log, ": socket error: stray pkt "), GetParam().strayLines) << log;
    EXPECT_EQ(linesWith(log, " ignoring latter"), GetParam().interruptions) << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (contains(line, "stray pkt")) {
            EXPECT_TRUE(contains(
                line, " from 127.0.0.1:" + std::to_string(endpoint(GetParam().strayFrom).port())))
                << line;
        }
    }
}

TEST_P(StraySender, blockingReceiveTakesEachMessageFromItsFirstSender) {
    testing::internal::CaptureStderr();
    for (const StrayCase::Message& expected : GetParam().blocking) {
        const FrameHeader h = socket.blockingRxMessage(dest.data(), dest.size());
        EXPECT_EQ(Bytes(dest.begin(), dest.begin() + h.payloadLength), expected.bytes);
        EXPECT_EQ(socket.getLastSender(), address(expected.from));
    }
    EXPECT_EQ(socket.rxWithTimeout(dest.data(), 1, dest.size(), 0.05), 0u);
    testing::internal::GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(Net, StraySender, ::testing::ValuesIn(kStrayCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Repeated fragments of a stranger's message cannot fill the room the peer's
// message needs: it still comes whole within the limit.
TEST(StraySenderRoom, aStrangersLargeFragmentsLeaveRoomForThePeer) {
    RawUdpEndpoint peer;
    RawUdpEndpoint stranger;
    UdpSocket socket;
    socket.connectTo("127.0.0.1", std::to_string(peer.port()));
    const uint8_t hello = 1;
    ASSERT_EQ(socket.sendData(&hello, 1), 1u);
    NetAddress from;
    ASSERT_EQ(peer.receive(2.0, &from).size(), 13u);
    const uint16_t port = getPort(from);
    const Bytes big(40000, 6);
    stranger.sendTo(port, frameBytes(big, 7, 0, 2));
    stranger.sendTo(port, frameBytes(big, 7, 0, 2));
    const Bytes message(40000, 1);
    peer.sendTo(port, frameBytes(message, 9, 0, 1));
    Bytes dest(65471);
    testing::internal::CaptureStderr();
    const uint64_t n = socket.rxWithTimeout(dest.data(), 1, dest.size(), 0.3);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<long>(n)), message);
}

TEST(ReceiveLimit, silenceYieldsTheTimeoutTypeWithinTheLimit) {
    double fastest = 1e9;
    for (int attempt = 0; attempt < kTimingTries && fastest >= 0.25; ++attempt) {
        UdpSocket socket;
        ASSERT_TRUE(socket.bind("127.0.0.1", 0));
        BinaryData second = recordOf(77, {1});
        Timer timer;
        const BinaryData r = socket.rxAesWithTimeout(AesKey(), 0.2, &second);
        const double took = timer.getSeconds();
        fastest = std::min(fastest, took);
        EXPECT_EQ(r.getType(), TYPE_TIMEOUT);
        EXPECT_GE(took, 0.19);
        EXPECT_EQ(second.getType(), 77u);
    }
    EXPECT_LT(fastest, 0.25);
}

// The limit runs on a steady clock of its own: a test that stops the clock
// of every Timer (a manual clock standing still) must not stop a receive.
TEST(ReceiveLimit, endsWhileTheTimerClockStandsStill) {
    ManualClock still;
    UdpSocket socket;
    ASSERT_TRUE(socket.bind("127.0.0.1", 0));
    std::promise<BinaryData> done;
    std::future<BinaryData> result = done.get_future();
    std::thread receiver([&] { done.set_value(socket.rxAesWithTimeout(AesKey(), 0.1)); });
    const bool ended = result.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    if (!ended) {
        // A limit timed on Timer's clock never comes: move that clock so the
        // receive ends and the failure is reported instead of hanging.
        still.advance(3600 * 1000);
    }
    receiver.join();
    EXPECT_TRUE(ended) << "a 0.1 s receive took more than a second";
    EXPECT_EQ(result.get().getType(), TYPE_TIMEOUT);
}

}  // namespace
