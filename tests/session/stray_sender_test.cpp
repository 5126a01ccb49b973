// The game screen in the world of the stand-in game server
// (tests/peer/game_server.py) while a stranger on another port sends the
// client's socket the first fragment of a two-fragment message every tenth
// of a second, as anyone who learnt the port can: the stranger's
// half-messages must not shut the server's frames out of the receive
// thread's windows. Every ping of the server is answered, no numbered
// message of the server waits for a resend, and the socket log names each
// stray datagram at most once, escaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/frame.h"
#include "net/socket_address.h"
#include "net/socket_log.h"
#include "peer_world_fixture.h"
#include "platform/net/net_handle.h"

namespace {

using Clock = std::chrono::steady_clock;
using Words = std::vector<std::string>;

constexpr auto kRun = std::chrono::seconds(30);
constexpr auto kStrayPeriod = std::chrono::milliseconds(100);
// The server's pings and numbered chat lines come this often.
constexpr double kPingSeconds = 0.5;
constexpr auto kChatPeriod = std::chrono::milliseconds(500);
// A resend here means a message was lost, not that an acknowledgement was
// late on a loaded machine.
constexpr const char* kResendSetting = "resend 1.0 20";

// A datagram socket of its own on 127.0.0.1 that the client never heard of.
class Stranger {
public:
    Stranger() : handle_(netSocket(NetKind::Datagram)) {
        (void)netBind(handle_, makeAddress("127.0.0.1", 0));
        (void)netLocalAddress(handle_, &address_);
    }
    ~Stranger() { (void)netClose(handle_); }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    [[nodiscard]] const NetAddress& address() const { return address_; }
    bool sendTo(const NetAddress& to, const uint8_t* bytes, size_t n) const {
        return netSendTo(handle_, bytes, n, to) == static_cast<long long>(n);
    }

private:
    NetHandle handle_;
    NetAddress address_;
};

class StraySender : public PeerWorldFixture {
protected:
    void SetUp() override {
        PeerWorldFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(ask(kResendSetting), Words{"ok"});
        ASSERT_EQ(ask("forget"), Words{"ok"});
        wasPrinting = socketPrints.exchange(true);
    }

    void TearDown() override {
        socketPrints = wasPrinting;
        PeerWorldFixture::TearDown();
    }

    // A number the server's answer carries ("ok N").
    long number(const std::string& command) {
        const Words answer = ask(command);
        EXPECT_EQ(answer.size(), 2u) << command;
        EXPECT_EQ(answer[0], "ok") << command;
        return answer.size() == 2 ? std::stol(answer[1]) : -1;
    }

    // One frame step after the real time since the last, as the run loop
    // would make it.
    void frameInRealTime() {
        const auto now = Clock::now();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - lastFrame).count();
        if (ms > 0) {
            manual.advance(static_cast<uint64_t>(ms));
            lastFrame += std::chrono::milliseconds(ms);
        }
        frame();
    }

    bool wasPrinting = true;
    Clock::time_point lastFrame = Clock::now();
};

TEST_F(StraySender, aStrangersFirstFragmentsLeaveEveryPingAnsweredAndNothingToResend) {
    // Where the client's socket receives: the port its sends come from.
    NetAddress client;
    ASSERT_TRUE(netLocalAddress(loginSocket.getHandle(), &client));
    client.ip = makeAddress("127.0.0.1", 0).ip;
    const Stranger stranger;

    // A whole, sound frame: the first of two fragments of a message that
    // never gets its second.
    const std::array<uint8_t, 16> payload = {'n', 'o', 't', ' ', 'y', 'o', 'u', 'r',
                                             ' ', 's', 'e', 'r', 'v', 'e', 'r', '\n'};
    std::array<uint8_t, 28> stray{};
    ASSERT_EQ(writeFrame(payload.data(), payload.size(), 7, 0, 2, stray.data(), stray.size()),
              stray.size());

    ASSERT_EQ(ask("pings " + std::to_string(kPingSeconds)), Words{"ok"});
    testing::internal::CaptureStderr();
    long strays = 0;
    long chats = 0;
    const auto start = Clock::now();
    auto nextStray = start;
    auto nextChat = start;
    lastFrame = start;
    while (Clock::now() - start < kRun) {
        const auto now = Clock::now();
        if (now >= nextStray) {
            strays += stranger.sendTo(client, stray.data(), stray.size()) ? 1 : 0;
            nextStray += kStrayPeriod;
        }
        if (now >= nextChat) {
            const Words sent = ask("send AesChatMsg text=\"c" + std::to_string(chats) +
                                   "\" sender=\"Bram\" receiver=\"Ann\"");
            EXPECT_EQ(sent.size() == 2 ? sent[0] : "", "ok");
            ++chats;
            nextChat += kChatPeriod;
        }
        frameInRealTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(ask("pings off"), Words{"ok"});
    // The last ping and chat line are answered within a second.
    const auto settleEnd = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < settleEnd) {
        frameInRealTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string log = testing::internal::GetCapturedStderr();

    const long pings = number("sent AesPingMsg");
    const long answered = number("count AesPingMsg");
    const long resends = number("resent");
    const long chatsSent = number("sent AesChatMsg");
    std::cout << "pings " << pings << " answered " << answered << ", chat lines " << chatsSent
              << " resends " << resends << ", strays " << strays << "\n";
    EXPECT_GE(pings, 55);
    EXPECT_EQ(answered, pings) << "pings the client did not answer";
    EXPECT_EQ(chatsSent, chats);
    EXPECT_EQ(resends, 0) << "server messages resent";
    EXPECT_EQ(ask("pending"), Words{"ok"}) << "server messages never acknowledged";
    EXPECT_GE(strays, 290);

    // The log names the stranger on each of its lines, escaped, at most once
    // a stray datagram.
    std::ostringstream strangerText;
    strangerText << stranger.address();
    std::istringstream lines(log);
    long strayLines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("stray pkt") == std::string::npos) {
            continue;
        }
        ++strayLines;
        EXPECT_NE(line.find(" from " + strangerText.str()), std::string::npos) << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b >= 0x20 && b < 0x7F;
        })) << line;
    }
    EXPECT_LE(strayLines, strays);
    EXPECT_EQ(log.find("not your server"), std::string::npos) << "the stray's bytes in the log";
}

}  // namespace
