#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/aes_key.h"
#include "net/net_test_support.h"
#include "net/udp_socket.h"

namespace {

// Two threads, each with its own socket, send at the same time: only the
// message counter is shared, and every message gets a number of its own.
TEST(Threads, twoSocketsSendAtOnceWithDistinctNumbers) {
    constexpr int kMessages = 200;
    RawUdpEndpoint receivers[2];
    std::vector<std::thread> threads;
    std::vector<int> sentOk(2, 0);
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            UdpSocket socket;
            socket.connectTo("127.0.0.1", std::to_string(receivers[t].port()));
            const AesKey key;
            const BinaryData record = recordOf(96, Bytes(100, static_cast<uint8_t>(t)));
            for (int i = 0; i < kMessages; ++i) {
                if (socket.sendAes(record, key) == record.fullSize() + 48) {
                    ++sentOk[t];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(sentOk, std::vector<int>(2, kMessages));
    std::set<unsigned> numbers;
    int datagrams = 0;
    for (auto& r : receivers) {
        for (Bytes d = r.receive(1.0); !d.empty(); d = r.receive(0.2)) {
            numbers.insert(d[6] | d[7] << 8);
            ++datagrams;
        }
    }
    // Loopback may drop datagrams under load; those that arrive never share a
    // number.
    EXPECT_GT(datagrams, 0);
    EXPECT_EQ(numbers.size(), static_cast<size_t>(datagrams));
}

}  // namespace
