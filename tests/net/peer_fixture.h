#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_test_support.h"
#include "support/peer/python_peer.h"

// A datagram socket of the client and the Python peer on 127.0.0.1, each
// knowing the other's port: one peer per test suite, one socket per test,
// introduced to the peer by a first one-byte message.
template <class SocketType>
class PeerSocketTest : public ::testing::Test {
protected:
    using Words = std::vector<std::string>;

    static void SetUpTestSuite() { peer_ = new PythonPeer; }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(peer_->started()) << "the Python peer did not start";
        socket.connectTo("127.0.0.1", std::to_string(peer_->port()));
        const uint8_t hello = 0;
        ASSERT_EQ(socket.sendData(&hello, 1), 1u);
        const Words w = ask("recv 5000");
        ASSERT_EQ(w[0], "ok");
        clientPort = w[2];
    }

    Words ask(const std::string& command) { return peer_->ask(command); }

    // Frames the peer builds for a message, in its order.
    std::vector<std::string> peerFrames(const Bytes& message, unsigned fragment, unsigned number) {
        Words w = ask("frames " + std::to_string(fragment) + " " + std::to_string(number) + " " +
                      (message.empty() ? "-" : toHex(message)));
        EXPECT_EQ(w[0], "ok");
        return std::vector<std::string>(w.begin() + 1, w.end());
    }

    // One datagram from the peer to the client's socket.
    void peerSends(const std::string& hex) {
        EXPECT_EQ(ask("sendto " + clientPort + " " + hex)[0], "ok");
    }

    static inline PythonPeer* peer_ = nullptr;
    SocketType socket;
    std::string clientPort;
};
