#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/aes_key.h"
#include "net/msg_type.h"
#include "net/net_test_support.h"
#include "net/socket_address.h"
#include "net/socket_log.h"
#include "net/udp_socket.h"

// One socket used as the game session uses its connection: one thread sends
// requests on it while another waits on it for what the server sends. A peer
// socket plays the server and echoes every request. Under ThreadSanitizer the
// two threads must share no field of the socket.

namespace {

constexpr uint32_t kRequestType = 96;
constexpr uint32_t kEchoType = 97;
constexpr int kMessages = 300;
// Requests not yet echoed: few enough that no loopback buffer overflows, so
// every datagram arrives.
constexpr int kWindow = 16;
// Every so many messages the sender also makes a send that fails and the
// peer sends an empty datagram, so both sides run through their error
// paths, where a shared error field would be written by one thread and read
// by the other.
constexpr int kErrorEvery = 10;
constexpr auto kPatience = std::chrono::seconds(30);

Bytes payloadOf(int index) {
    Bytes payload(120);
    for (size_t k = 0; k < payload.size(); ++k) {
        payload[k] = static_cast<uint8_t>(index * 7 + static_cast<int>(k) * 13);
    }
    payload[0] = static_cast<uint8_t>(index >> 8);
    payload[1] = static_cast<uint8_t>(index);
    return payload;
}

// The message's index when it is exactly the message sent with that index,
// else -1.
int intactIndex(const BinaryData& record, uint32_t type) {
    if (record.getType() != type || record.size() != payloadOf(0).size()) {
        return -1;
    }
    const uint8_t* p = record.payload();
    const int index = p[0] << 8 | p[1];
    if (index >= kMessages || Bytes(p, p + record.size()) != payloadOf(index)) {
        return -1;
    }
    return index;
}

bool contains(const std::string& log, const std::string& text) {
    return log.find(text) != std::string::npos;
}

TEST(SocketTwoThreads, sendsAndReceivesAtOnceWithEveryMessageIntact) {
    UdpSocket shared;
    ASSERT_TRUE(shared.bind("127.0.0.1", 0));
    UdpSocket server;
    ASSERT_TRUE(server.bind("127.0.0.1", 0));
    shared.setPeerAddress(server.getLocalAddress());
    server.setPeerAddress(shared.getLocalAddress());
    // Sends to port 0 are refused by the system.
    const NetAddress nowhere = makeAddress("127.0.0.1", 0);
    RawUdpEndpoint noise;
    const uint16_t sharedPort = getPort(shared.getLocalAddress());
    // As in the session, the one key serves both directions at once.
    const AesKey key;
    const AesKey serverKey(key);
    const auto giveUpAt = std::chrono::steady_clock::now() + kPatience;
    const auto late = [&] { return std::chrono::steady_clock::now() > giveUpAt; };

    std::atomic<int> echoed{0};
    std::atomic<bool> stop{false};
    int goodSends = 0;
    int refusedSends = 0;
    int requestsIntact = 0;
    int requestsBroken = 0;
    std::vector<int> echoesSeen(kMessages, 0);
    int echoesBroken = 0;

    testing::internal::CaptureStderr();
    std::thread serverThread([&] {
        int answered = 0;
        while (answered < kMessages && !stop) {
            const BinaryData r = server.rxAesWithTimeout(serverKey, 0.3);
            if (r.getType() == TYPE_TIMEOUT) {
                continue;
            }
            const int index = intactIndex(r, kRequestType);
            if (index < 0) {
                ++requestsBroken;
                continue;
            }
            ++requestsIntact;
            if (index % kErrorEvery == 0) {
                noise.sendTo(sharedPort, Bytes());
            }
            (void)server.sendAes(recordOf(kEchoType, payloadOf(index)), serverKey);
            ++answered;
        }
    });
    std::thread receiver([&] {
        int received = 0;
        while (received < kMessages && !late()) {
            const BinaryData r = shared.rxAesWithTimeout(key, 0.3);
            if (r.getType() == TYPE_TIMEOUT) {
                continue;
            }
            const int index = intactIndex(r, kEchoType);
            if (index < 0) {
                ++echoesBroken;
                continue;
            }
            ++echoesSeen[index];
            ++received;
            echoed = received;
        }
    });
    std::thread sender([&] {
        for (int i = 0; i < kMessages; ++i) {
            while (i - echoed >= kWindow && !late()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const BinaryData request = recordOf(kRequestType, payloadOf(i));
            if (shared.sendAes(request, key) == request.fullSize() + 48) {
                ++goodSends;
            }
            if (i % kErrorEvery == 0) {
                shared.setPeerAddress(nowhere);
                refusedSends += shared.sendAes(request, key) == 0 ? 1 : 0;
                shared.setPeerAddress(server.getLocalAddress());
            }
        }
    });
    sender.join();
    receiver.join();
    stop = true;
    serverThread.join();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(goodSends, kMessages);
    EXPECT_EQ(refusedSends, kMessages / kErrorEvery);
    EXPECT_EQ(requestsIntact, kMessages);
    EXPECT_EQ(requestsBroken, 0);
    EXPECT_EQ(echoesSeen, std::vector<int>(kMessages, 1));
    EXPECT_EQ(echoesBroken, 0);
    // Both error paths ran while the other thread was busy on the socket.
    if (socketPrints) {
        EXPECT_TRUE(contains(log, ": UDP error: send failed with ")) << log;
        EXPECT_TRUE(contains(log, ": socket error: recv did not return data ")) << log;
    }
}

}  // namespace
