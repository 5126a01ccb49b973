/*
 * Exercises a socket layer. netErrorFromErrno maps errno values to fixed numeric codes, and real
 * loopback datagram and stream sockets are opened, bound to port 0, written and read through the
 * net functions. The Datagrams fixture starts the layer, makes two datagram sockets and binds b to
 * a system-chosen port whose address tests send to; TearDown closes both. Address helpers are
 * checked for byte order: netParseIpv4 and netToNet16 give network order, and text that is not a
 * dotted quad gives kNetNoAddress.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "platform/net/net_handle.h"

namespace {

// An errno value in, the expected code out; name labels the test instance.
struct ErrnoCase {
    const char* name;
    int err;
    int code;
};

class ErrorCodes : public ::testing::TestWithParam<ErrnoCase> {};

// The codes keep the numbers our diagnostics print: a would-block is 10035.
TEST_P(ErrorCodes, keepTheWindowsNumbers) {
    EXPECT_EQ(netErrorFromErrno(GetParam().err), GetParam().code);
}

// 0 maps to 0. ENOENT, not listed among the socket errors, gives 10099.
const ErrnoCase kErrnoCases[] = {
    {"wouldBlock", EWOULDBLOCK, 10035},
    {"again", EAGAIN, 10035},
    {"connReset", ECONNRESET, 10054},
    {"refused", ECONNREFUSED, 10061},
    {"badHandle", EBADF, 10009},
    {"notSocket", ENOTSOCK, 10038},
    {"addrInUse", EADDRINUSE, 10048},
    {"messageSize", EMSGSIZE, 10040},
    {"none", 0, 0},
    {"unknown", ENOENT, 10099},
};

INSTANTIATE_TEST_SUITE_P(PlatformNet, ErrorCodes, ::testing::ValuesIn(kErrnoCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The port is put in network order; port 0 lets the system pick a free port on bind.
NetAddress loopback(uint16_t port) {
    return NetAddress{netParseIpv4("127.0.0.1"), netToNet16(port)};
}

class Datagrams : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(netStartup());
        a = netSocket(NetKind::Datagram);
        b = netSocket(NetKind::Datagram);
        ASSERT_NE(a, kNoNetHandle);
        ASSERT_NE(b, kNoNetHandle);
        // Only b is bound. a sends from an unbound socket, and netLocalAddress reads the real port
        // chosen for port 0 into bAddress.
        ASSERT_TRUE(netBind(b, loopback(0)));
        ASSERT_TRUE(netLocalAddress(b, &bAddress));
        ASSERT_NE(bAddress.port, 0);
    }
    void TearDown() override {
        netClose(a);
        netClose(b);
    }
    NetHandle a = kNoNetHandle;
    NetHandle b = kNoNetHandle;
    NetAddress bAddress;
};

TEST_F(Datagrams, waitTimesOutThenSeesADatagram) {
    // The fastest of three waits: a loaded machine may deschedule us once.
    auto fastest = std::chrono::steady_clock::duration::max();
    // Up to three waits are made, stopping early once one finishes under 150 ms; each must still
    // last at least 95 ms, so the 0, 100000 timeout is not cut short.
    for (int attempt = 0; attempt < 3 && fastest >= std::chrono::milliseconds(150); ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        // A return of 0 means the wait timed out with nothing to read.
        EXPECT_EQ(netWaitReadable(b, 0, 100000), 0);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(95));
        fastest = std::min(fastest, waited);
    }
    EXPECT_LT(fastest, std::chrono::milliseconds(150));

    const char text[] = "hello";
    ASSERT_EQ(netSendTo(a, text, 5, bAddress), 5);
    // With a datagram already queued, the wait returns 1 instead of sleeping out its timeout.
    EXPECT_EQ(netWaitReadable(b, 1, 0), 1);
    size_t waiting = 0;
    // netBytesWaiting reports the 5 bytes of the queued datagram before it is read.
    ASSERT_TRUE(netBytesWaiting(b, &waiting));
    EXPECT_EQ(waiting, 5u);
    char buffer[16] = {};
    NetAddress from;
    ASSERT_EQ(netRecvFrom(b, buffer, sizeof buffer, &from), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // The sender's address comes back as loopback even though a was never bound.
    EXPECT_EQ(from.ip, netParseIpv4("127.0.0.1"));
}

TEST_F(Datagrams, nonBlockingReadOfAnEmptySocketWouldBlock) {
    ASSERT_TRUE(netSetNonBlocking(b, true));
    char buffer[4];
    EXPECT_EQ(netRecvFrom(b, buffer, sizeof buffer, nullptr), -1);
    // Comparing against both NET_EWOULDBLOCK and the raw 10035 ties the constant to the mapped
    // number.
    EXPECT_EQ(netLastError(), NET_EWOULDBLOCK);
    EXPECT_EQ(netLastError(), 10035);
}

TEST(PlatformNet, invalidHandlesFail) {
    // An invalid handle fails with -1 at once rather than waiting, and a recv on it leaves
    // NET_EBADF as the last error.
    EXPECT_EQ(netWaitReadable(kNoNetHandle, 0, 0), -1);
    char buffer[4];
    EXPECT_EQ(netRecv(kNoNetHandle, buffer, sizeof buffer), -1);
    EXPECT_EQ(netLastError(), NET_EBADF);
}

TEST(PlatformNet, streamConnectToAClosedPortIsRefused) {
    const NetHandle listener = netSocket(NetKind::Stream);
    ASSERT_TRUE(netBind(listener, loopback(0)));
    NetAddress address;
    ASSERT_TRUE(netLocalAddress(listener, &address));
    // The port was bound but never listened on and is now closed, so nothing accepts there and
    // connect is refused.
    netClose(listener);  // the port is now closed
    const NetHandle client = netSocket(NetKind::Stream);
    EXPECT_FALSE(netConnect(client, address));
    EXPECT_EQ(netLastError(), NET_ECONNREFUSED);
    netClose(client);
}

TEST(PlatformNet, streamCarriesBytes) {
    const NetHandle listener = netSocket(NetKind::Stream);
    ASSERT_TRUE(netBind(listener, loopback(0)));
    ASSERT_TRUE(netListen(listener, 3));
    NetAddress address;
    ASSERT_TRUE(netLocalAddress(listener, &address));
    const NetHandle client = netSocket(NetKind::Stream);
    // The connect succeeds before any accept because the listening socket queues it, up to the
    // backlog of 3.
    ASSERT_TRUE(netConnect(client, address));
    NetAddress peer;
    const NetHandle server = netAccept(listener, &peer);
    ASSERT_NE(server, kNoNetHandle);
    EXPECT_EQ(peer.ip, netParseIpv4("127.0.0.1"));
    EXPECT_EQ(netSend(client, "abc", 3), 3);
    char buffer[8] = {};
    EXPECT_EQ(netRecv(server, buffer, sizeof buffer), 3);
    // Shutting the client's send side makes the server's next recv return 0, end of stream.
    EXPECT_TRUE(netShutdown(client, NetShutdown::Send));
    EXPECT_EQ(netRecv(server, buffer, sizeof buffer), 0);
    netClose(server);
    netClose(client);
    netClose(listener);
}

TEST(PlatformNet, dottedAddressesConvertBothWays) {
    const uint32_t ip = netParseIpv4("10.1.2.3");
    // The bytes of ip in memory follow the dotted order, first 10 and last 3, which is network
    // order on any host.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&ip);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[3], 3);
    std::string text;
    ASSERT_TRUE(netFormatIpv4(ip, &text));
    EXPECT_EQ(text, "10.1.2.3");
    EXPECT_EQ(netParseIpv4("localhost"), kNetNoAddress);
    EXPECT_EQ(netParseIpv4("1.2.3.4.5"), kNetNoAddress);
    EXPECT_EQ(netParseIpv4(""), kNetNoAddress);
    // A round trip must restore the value, and in network order the high byte 0x12 comes first in
    // memory.
    EXPECT_EQ(netToHost16(netToNet16(0x1234)), 0x1234);
    const uint16_t port = netToNet16(0x1234);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&port)[0], 0x12);
}

TEST(PlatformNet, loopbackNameIsLookedUp) {
    uint32_t ip = 0;
    // localhost must resolve to an address whose first byte in memory is 127.
    ASSERT_TRUE(netResolveIpv4("localhost", &ip));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&ip)[0], 127);
}

}  // namespace
