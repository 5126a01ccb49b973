/*
 * Checks which system calls a socket's teardown makes, by routing shutdown and close through a
 * CloseRecorder in each test. A stream socket shuts down the directions its sent and received
 * flags mark, then closes. A datagram socket only closes, even after sending, and a socket never
 * opened makes no call. A failing shutdown is still followed by the close, and it is logged only
 * while socketPrints is on. The last test installs no recorder and checks that the real descriptor
 * ends closed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/socket_log.h"
#include "net/tcp_socket.h"
#include "net/udp_socket.h"
#include "platform/net/net_handle.h"

namespace {

// What a teardown asked of the system, one line per call: "shutdown <how>"
// or "close", each on the handle it named.
struct CloseRecorder {
    std::vector<std::string> calls;
    std::vector<NetHandle> handles;
    // Returned by every recorded shutdown; it stays NET_OK unless a test makes shutdown fail.
    int shutdownError = NET_OK;

    // Must run before the socket under test is destroyed, and the recorder must outlive that
    // socket because both calls hold this.
    void install() {
        setNetCloseCalls({
            [this](NetHandle h, NetShutdown how) {
                calls.push_back(how == NetShutdown::Receive ? "shutdown receive"
                                : how == NetShutdown::Send  ? "shutdown send"
                                                            : "shutdown both");
                handles.push_back(h);
                return shutdownError;
            },
            [this](NetHandle h) {
                calls.push_back("close");
                handles.push_back(h);
                // The descriptor is real: it is closed all the same.
                ::close(h);
                return NET_OK;
            },
        });
    }
};

// A stream socket whose traffic flags a test sets without traffic.
class FlaggedTcpSocket : public TcpSocket {
public:
    // Sets the traffic flags directly, so teardown sees a socket that sent or received although no
    // data moved.
    FlaggedTcpSocket(bool wasSent, bool wasReceived) {
        sent = wasSent;
        received = wasReceived;
    }
};

class SocketTeardown : public ::testing::Test {
protected:
    void TearDown() override {
        // Installs an empty set of calls after each test, and switches logging back on in case a
        // test turned it off.
        setNetCloseCalls({});
        socketPrints = true;
    }

    CloseRecorder recorder;
};

struct StreamCase {
    const char* name;
    bool sent;
    bool received;
    std::vector<std::string> calls;
};

class SocketTeardownStream : public SocketTeardown,
                             public ::testing::WithParamInterface<StreamCase> {};

TEST_P(SocketTeardownStream, shutsDownTheDirectionsUsedThenCloses) {
    recorder.install();
    // The inner scope ends the socket's life, so its destructor's calls are recorded before the
    // checks.
    NetHandle handle = kNoNetHandle;
    {
        FlaggedTcpSocket socket(GetParam().sent, GetParam().received);
        ASSERT_TRUE(socket.isOpened());
        handle = socket.getHandle();
    }
    EXPECT_EQ(recorder.calls, GetParam().calls);
    // Every call, shutdown and close alike, must name the handle the socket held.
    for (const NetHandle h : recorder.handles) {
        EXPECT_EQ(h, handle);
    }
}

const StreamCase kStreamCases[] = {
    {"receivedOnly", false, true, {"shutdown receive", "close"}},
    {"sentOnly", true, false, {"shutdown send", "close"}},
    {"both", true, true, {"shutdown both", "close"}},
    {"neither", false, false, {"close"}},
};

INSTANTIATE_TEST_SUITE_P(Net, SocketTeardownStream, ::testing::ValuesIn(kStreamCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SocketTeardown, aUsedDatagramSocketIsClosedWithoutShutdown) {
    recorder.install();
    UdpSocket receiver;
    // Port 0 lets the system pick a free port for the receiver.
    ASSERT_TRUE(receiver.bind("127.0.0.1", 0));
    NetHandle handle = kNoNetHandle;
    {
        UdpSocket socket;
        socket.connectToAddress(receiver.getLocalAddress());
        const uint8_t byte = 7;
        // One byte really goes out, so the socket counts as used, yet no shutdown is expected.
        ASSERT_EQ(socket.sendRaw(&byte, 1), 1u);
        ASSERT_TRUE(socket.wasSent());
        handle = socket.getHandle();
    }
    ASSERT_EQ(recorder.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(recorder.handles.front(), handle);
}

TEST_F(SocketTeardown, aNeverOpenedSocketMakesNoCall) {
    recorder.install();
    { UdpSocket socket; }
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(SocketTeardown, aSecondCloseDoesNothing) {
    recorder.install();
    UdpSocket socket;
    socket.connectTo("127.0.0.1", "9");
    ASSERT_TRUE(socket.isOpened());
    // Connecting again closes the first handle before opening another; the second is closed only
    // when the socket is destroyed, after this check.
    socket.connectTo("127.0.0.1", "9");
    // The first handle was closed for the second; only that one so far.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"close"});
}

TEST_F(SocketTeardown, aFailingShutdownIsFollowedByTheCloseAndLoggedOnlyWhenAsked) {
    for (const bool prints : {true, false}) {
        SCOPED_TRACE(prints ? "socket logging on" : "socket logging off");
        // Starts each round with an empty record of calls.
        recorder = CloseRecorder{};
        recorder.shutdownError = NET_ENOTCONN;
        recorder.install();
        socketPrints = prints;
        testing::internal::CaptureStderr();
        { FlaggedTcpSocket socket(true, false); }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"shutdown send", "close"}));
        if (prints) {
            // The line names the socket in hex and the error code.
            EXPECT_NE(log.find(": socket shutdown 0x"), std::string::npos) << log;
            EXPECT_NE(log.find(" failed with 10057"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

TEST_F(SocketTeardown, aRealDescriptorEndsClosed) {
    NetHandle handle = kNoNetHandle;
    {
        UdpSocket socket;
        socket.connectTo("127.0.0.1", "9");
        handle = socket.getHandle();
        // No recorder is installed here, so the descriptor goes through the real close; fcntl with
        // F_GETFD returns -1 for a descriptor that is not open.
        ASSERT_NE(::fcntl(handle, F_GETFD), -1);
    }
    EXPECT_EQ(::fcntl(handle, F_GETFD), -1) << "the handle is still open";
}

}  // namespace
