/*
 * Tests the networking layer: parsing and printing of address text, UDP sockets that wrap each
 * payload in a frame, a connected pair of stream sockets, and the shared login session key. Error
 * paths are checked by capturing stderr around a call and searching the log for the expected
 * message, so each capture must be fetched before the next one starts. Raw UDP endpoints from the
 * test support receive what the sockets send, and their datagram sizes are checked. The stream
 * tests use a fixture that builds a listening server and a connected client on 127.0.0.1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "net/aes_key.h"
#include "net/net_test_support.h"
#include "net/socket_address.h"
#include "net/tcp_socket.h"
#include "net/udp_socket.h"

namespace {

bool contains(const std::string& log, const std::string& text) {
    return log.find(text) != std::string::npos;
}

// Counts the entries of /proc/self/fd, so the count includes the descriptor the iterator itself
// holds open; comparing two calls cancels that out.
size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

struct PortCase {
    const char* name;
    const char* text;
    uint16_t port;
};

class PortText : public ::testing::TestWithParam<PortCase> {};

// The port text is read as formatted stream input reads a number. Leading blanks and a plus sign
// are accepted, and reading stops at the first non-digit, so "80x" gives 80. Text with no leading
// digit, a negative value, or a value above 65535 gives 0.
TEST_P(PortText, isReadLikeFormattedInput) {
    EXPECT_EQ(getPort(makeAddressFromStrings("127.0.0.1", GetParam().text)), GetParam().port);
}

const PortCase kPortCases[] = {
    {"plain", "11015", 11015}, {"trailingLetter", "80x", 80}, {"leadingLetter", "x80", 0},
    {"empty", "", 0},          {"tooLarge", "70000", 0},      {"negative", "-1", 0},
    {"leadingBlanks", " 443", 443}, {"plusSign", "+80", 80},  {"highest", "65535", 65535},
    {"justPastHighest", "65536", 0},
};

INSTANTIATE_TEST_SUITE_P(Net, PortText, ::testing::ValuesIn(kPortCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Address, isTakenApartAndPrinted) {
    const NetAddress a = makeAddress("10.20.30.40", 8080);
    EXPECT_EQ(getIpByte(a, 1), 10);
    EXPECT_EQ(getIpByte(a, 2), 20);
    EXPECT_EQ(getIpByte(a, 3), 30);
    EXPECT_EQ(getIpByte(a, 4), 40);
    // Byte positions count from 1 for the first dotted part, so 0 and 5 fall outside the range and
    // give -1.
    EXPECT_EQ(getIpByte(a, 0), -1);
    EXPECT_EQ(getIpByte(a, 5), -1);
    EXPECT_EQ(getPort(a), 8080);
    std::ostringstream out;
    // The streamed form is the dotted address, a colon, then the port.
    out << makeAddress("127.0.0.1", 7);
    EXPECT_EQ(out.str(), "127.0.0.1:7");
    EXPECT_EQ(getIpString(a), "10.20.30.40");
}

TEST(Address, hostNamesAreNotResolved) {
    testing::internal::CaptureStderr();
    // A host name is not looked up. The conversion logs an error, and the ip field is left as all
    // ones.
    const NetAddress a = makeAddress("localhost", 1);
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(),
                         ": socket error: unable to convert localhost"));
    EXPECT_EQ(a.ip, 0xFFFFFFFFu);
}

// An address text that came from a server or a file: the line naming it
// stays one line, its control and high bytes escaped as messages print them.
struct ForgedAddressCase {
    const char* name;
    void (*convert)(const std::string& text);
    const char* line;
};

// Lets test output name a case by its name instead of dumping the function pointer it holds.
void PrintTo(const ForgedAddressCase& c, std::ostream* out) {
    *out << c.name;
}

const char kForgedAddress[] = "\x01no such host\nFORGED-LINE \xe2\x80\xa6\x1b[31m\xff";

const ForgedAddressCase kForgedAddressCases[] = {
    {"handOverAddress", [](const std::string& text) { (void)makeAddress(text, 11015); },
     ": socket error: unable to convert "},
    {"streamServerAddress", [](const std::string& text) { TcpSocket server(text, 0); },
     ": TcpSocket error: unable to convert "},
};

class ForgedAddress : public ::testing::TestWithParam<ForgedAddressCase> {};

TEST_P(ForgedAddress, printsEscapedOnOneLine) {
    testing::internal::CaptureStderr();
    GetParam().convert(kForgedAddress);
    const std::string log = testing::internal::GetCapturedStderr();
    // Control and non-ASCII bytes become \x followed by two lowercase hex digits, while printable
    // characters such as the bracket and letters stay literal. The embedded newline becomes \x0a,
    // so the message ends with the only real newline.
    const std::string escaped = std::string(GetParam().line) +
                                R"(\x01no such host\x0aFORGED-LINE \xe2\x80\xa6\x1b[31m\xff)";
    EXPECT_TRUE(contains(log, escaped + "\n")) << log;
    // Exactly one newline shows the text could not start a second log line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // No raw escape byte may reach the log.
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Net, ForgedAddress, ::testing::ValuesIn(kForgedAddressCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(UdpSocket, setPeerRedirectsTheSameHandle) {
    RawUdpEndpoint first;
    RawUdpEndpoint second;
    UdpSocket socket;
    socket.connectTo("127.0.0.1", std::to_string(first.port()));
    const NetHandle handle = socket.getHandle();
    const uint8_t byte = 1;
    socket.sendData(&byte, 1);
    NetAddress fromFirst;
    // A one-byte payload arrives as a 13-byte datagram, so sendData adds its own framing around
    // the data.
    EXPECT_EQ(first.receive(2.0, &fromFirst).size(), 13u);
    // setPeer only changes the destination. The handle number stays the same, and both receivers
    // see the same source address and port, so no second socket was bound.
    socket.setPeer("127.0.0.1", std::to_string(second.port()));
    socket.sendData(&byte, 1);
    NetAddress fromSecond;
    EXPECT_EQ(second.receive(2.0, &fromSecond).size(), 13u);
    EXPECT_EQ(socket.getHandle(), handle);
    EXPECT_EQ(fromFirst, fromSecond);
}

TEST(UdpSocket, reconnectingClosesTheEarlierHandle) {
    UdpSocket socket;
    socket.connectTo("127.0.0.1", "9");
    // The first connect happens before counting, so the baseline already includes one socket. If
    // each reconnect kept its old handle, the count would grow by five.
    const size_t before = openDescriptors();
    for (int i = 0; i < 5; ++i) {
        socket.connectTo("127.0.0.1", "9");
    }
    EXPECT_TRUE(socket.isOpened());
    EXPECT_EQ(openDescriptors(), before);
}

TEST(UdpSocket, failedHandleCreationLeavesTheSocketClosed) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checker probes memory through a pipe before it
    // trusts a virtual call; with no descriptor left it reports every stream
    // call as bad, so descriptor exhaustion is tested in the plain build only.
    GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
    UdpSocket socket;
    testing::internal::CaptureStderr();
    // Lower the descriptor limit to the lowest free number: the next socket()
    // fails with "too many files".
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup hands out the lowest unused descriptor number, and closing it again frees that number
    // for the limit below.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    socket.connectTo("127.0.0.1", "9");
    const uint8_t byte = 1;
    const uint64_t sent = socket.sendData(&byte, 1);
    // The limit is restored before the captured log is fetched, because fetching it may need a
    // descriptor of its own.
    setrlimit(RLIMIT_NOFILE, &saved);
    const std::string log = testing::internal::GetCapturedStderr();
    // With no handle, the socket reports itself closed, and sendData returns 0 after logging
    // instead of sending.
    EXPECT_FALSE(socket.isOpened());
    EXPECT_EQ(sent, 0u);
    EXPECT_TRUE(contains(log, ": UDP error: cannot send, socket not open")) << log;
}

TEST(UdpSocket, transferLimitsAreChecked) {
    UdpSocket socket;
    socket.connectTo("127.0.0.1", "9");
    // 65508 bytes is more than sendRaw accepts, and a 65506-byte buffer is smaller than recvRaw
    // requires. Both calls return 0 and log the reason.
    Bytes big(65508, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(socket.sendRaw(big.data(), big.size()), 0u);
    EXPECT_EQ(socket.recvRaw(big.data(), 65506), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(log, ": UDP error: send size too big 65508")) << log;
    EXPECT_TRUE(contains(log, ": UDP error: recv requires larger buffer")) << log;
}

TEST(UdpSocket, serverLearnsTheClientFromItsFrame) {
    UdpSocket server;
    // Port 0 lets the system pick a free port, which getLocalAddress then reports.
    ASSERT_TRUE(server.bind("127.0.0.1", 0));
    ASSERT_NE(getPort(server.getLocalAddress()), 0);
    UdpSocket client;
    client.connectTo("127.0.0.1", std::to_string(getPort(server.getLocalAddress())));
    const uint8_t hello[] = {1, 2};
    client.sendData(hello, 2);
    // blockingRxServer waits for one frame and returns its sender. The server has no peer to reply
    // to until setPeerAddress gives it that address.
    const NetAddress from = server.blockingRxServer();
    EXPECT_EQ(getIpString(from), "127.0.0.1");

    server.setPeerAddress(from);
    server.sendData(hello, 2);
    Bytes dest(100);
    EXPECT_EQ(client.rxWithTimeout(dest.data(), 1, dest.size(), 2.0), 2u);

    // A socket that only connected, without binding, is treated as a client and refuses to wait
    // for clients.
    UdpSocket notBound;
    notBound.connectTo("127.0.0.1", "9");
    testing::internal::CaptureStderr();
    notBound.blockingRxServer();
    EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(),
                         ": UDP error: clients should not wait for clients"));
}

// A server stream socket on 127.0.0.1 and a client connected to it.
class TcpPair : public ::testing::Test {
protected:
    // The server member is built with port 0 before SetUp runs, so the port it was given can be
    // read here.
    void SetUp() override {
        port = getPort(server.getLocalAddress());
        ASSERT_NE(port, 0);
        bool acceptedOk = false;
        // accept listens first, then blocks: the client retries until it
        // listens.
        std::thread serverThread([&] { acceptedOk = server.accept(accepted); });
        bool connected = false;
        testing::internal::CaptureStderr();
        // Up to 100 tries 10 ms apart, about one second in all. Stderr is captured so refused
        // connects do not fill the test output.
        for (int i = 0; i < 100 && !connected; ++i) {
            connected = client.connect("127.0.0.1", port);
            if (!connected) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        testing::internal::GetCapturedStderr();
        // join orders the server thread's write of acceptedOk before the check below reads it.
        serverThread.join();
        ASSERT_TRUE(connected);
        ASSERT_TRUE(acceptedOk);
    }

    TcpSocket server{"127.0.0.1", 0};
    uint16_t port = 0;
    TcpSocket accepted;
    TcpSocket client;
};

TEST_F(TcpPair, carriesFramesBothWays) {
    const BinaryData record = recordOf(5, Bytes(3000, 4));
    // sendPlain returns the full size sent, header included; a one-byte record of type 6 takes 17
    // bytes.
    EXPECT_EQ(client.sendPlain(record), record.fullSize());
    EXPECT_EQ(client.sendPlain(recordOf(6, {1})), 17u);
    // Records come back whole, in send order, and equal to what was sent.
    EXPECT_EQ(accepted.rxPlainWithTimeout(2.0), record);
    EXPECT_EQ(accepted.rxPlainWithTimeout(2.0).getType(), 6u);
    EXPECT_EQ(accepted.sendPlain(record), record.fullSize());
    EXPECT_EQ(client.rxPlainWithTimeout(2.0), record);

    testing::internal::CaptureStderr();
    // Each socket refuses the other role: the listening server cannot connect and the connected
    // client cannot accept. Both calls return false and log a line.
    EXPECT_FALSE(server.connect("127.0.0.1", port));
    EXPECT_FALSE(client.accept(accepted));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(log, ": TcpSocket error: server should not connect")) << log;
    EXPECT_TRUE(contains(log, ": socket error: clients cannot wait for clients")) << log;
}

// A stream keeps its stream reading: a frame that arrives in pieces, behind
// bytes that are no frame, is waited for and read whole.
TEST_F(TcpPair, readsAFrameThatArrivesInPieces) {
    const Bytes frame = frameBytes({1, 2, 3, 4}, 1, 0, 1);
    // Two stray bytes go ahead of the first 8 bytes of the frame, so the receiver has neither a
    // frame start at the front nor a whole frame.
    const Bytes first = concat({{9, 9}, Bytes(frame.begin(), frame.begin() + 8)});
    ASSERT_EQ(client.sendRaw(first.data(), first.size()), first.size());
    Bytes dest(100);
    testing::internal::CaptureStderr();
    // With the frame still incomplete after 0.1 s, the read returns 0 and logs the front failure.
    // The bytes already received are kept for the next read.
    EXPECT_EQ(accepted.rxWithTimeout(dest.data(), 1, dest.size(), 0.1), 0u);
    ASSERT_EQ(client.sendRaw(frame.data() + 8, frame.size() - 8), frame.size() - 8);
    // The remaining bytes complete the frame, and the read returns its 4 payload bytes.
    EXPECT_EQ(accepted.rxWithTimeout(dest.data(), 1, dest.size(), 2.0), 4u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 4), Bytes({1, 2, 3, 4}));
    EXPECT_TRUE(contains(log, ": socket error: front rx fail")) << log;
}

// The login replaces the session key while a character screen or the game
// session may be reading it: each read is one whole key, never a mix.
TEST(LoginSessionKey, readersGetWholeCopiesWhileALoginReplacesIt) {
    const AesKey keys[2];
    setLoginSessionKey(keys[0]);
    std::atomic<bool> replaced{false};
    std::thread login([&] {
        for (int i = 1; i <= 500; ++i) {
            setLoginSessionKey(keys[i % 2]);
        }
        replaced = true;
    });
    int reads = 0;
    int torn = 0;
    // Reads continue until the writer is done, and at least one read always happens, even if the
    // writer finishes first.
    while (!replaced || reads == 0) {
        const AesKey copy = loginSessionKey();
        // A copy equal to neither key would be a mix of two writes.
        torn += copy == keys[0] || copy == keys[1] ? 0 : 1;
        ++reads;
    }
    login.join();
    EXPECT_EQ(torn, 0) << "of " << reads;
    // The last login's key (500 is even).
    EXPECT_TRUE(loginSessionKey() == keys[0]);
}

}  // namespace
