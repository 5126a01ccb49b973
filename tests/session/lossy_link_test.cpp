#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_fixture.h"
#include "core/ordered_mutex.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/aes_key.h"
#include "net/msg/chat_msgs.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "return_screen.h"
#include "session/game_screen.h"
#include "support/common/private_data_home.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

namespace {

const bool kAppDataIsolated = (usePrivateDataHome(), true);

using Clock = std::chrono::steady_clock;

constexpr auto kSoak = std::chrono::seconds(60);
// The server resends its messages every quarter second, so they settle
// soon. The client's requests may not: the round trip is measured from a
// request's first send, also when a resend was acknowledged, and later
// resends wait twice that, so under this much loss it grows towards the
// age of the oldest request acknowledged (about 50 s after a minute here).
// The last records may then still wait for a resend minutes away; they
// are checked to be pending within their retries instead.
constexpr auto kSettle = std::chrono::seconds(20);
constexpr auto kStep = std::chrono::milliseconds(40);


// The session over a link that loses a fifth of the datagrams both ways,
// doubles one in twenty and reorders within 0.2 s, for a minute, with a
// hand-over to the second game server halfway: every request arrives, every
// server message is queued once, nothing is left to resend, and no lock is
// ever taken against the order.
class LossyLink : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_TRUE(kAppDataIsolated);
        startEngine();
        wasChecking = lockOrderChecking();
        setLockOrderChecking(true);
        server = std::make_unique<PythonPeer>("game_server.py",
                                              std::vector<std::string>{keyHex(key), "20261214"});
        ASSERT_TRUE(server->started());
        ASSERT_EQ(server->ports().size(), 2u);
        game = std::make_unique<GameScreen>(&camera, &window, &returnTo);
        game->player.name = "Ann";
        {
            const std::lock_guard lock(socketMutex);
            loginSocket.connectToAddress(makeAddress("127.0.0.1",
                                                     static_cast<uint16_t>(server->ports()[0])));
        }
        ASSERT_EQ(server->ask("client " + std::to_string(getPort(loginSocket.getLocalAddress())))[0],
                  "ok");
        ASSERT_EQ(server->ask("lossy both loss=0.2 dup=0.05 reorder=0.2 keep=4")[0], "ok");
        game->sessionKey = std::make_unique<AesKey>(key);
        game->connected = true;
        game->receiveThreadRunning = true;
        receiver = std::thread([this] { game->receiveThread(); });
    }

    void TearDown() override {
        if (receiver.joinable()) {
            game->stopReceiveThread = true;
            receiver.join();
        }
        game.reset();
        server.reset();
        setLockOrderChecking(wasChecking);
        SoundFixture::TearDown();
    }

    // What the main thread does between frames here: resends, the work the
    // receive thread left, and the inboxes taken as the pump takes them.
    void frame() {
        game->resendReliable();
        {
            const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
            game->inbox.drain();
        }
        forEachQueue(game->queues, [this](auto& queue, const QueueInfo&) {
            const std::lock_guard<OrderedMutex> lock(queue.mutex);
            for (const auto& msg : queue.messages) {
                if constexpr (std::is_same_v<std::decay_t<decltype(msg)>, AesChatMsg>) {
                    ++queued[msg.text];
                }
            }
            queue.messages.clear();
        });
    }

    [[nodiscard]] size_t records() {
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        return game->resendList.size();
    }

    AesKey key;
    bool wasChecking = false;
    std::unique_ptr<PythonPeer> server;
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    ReturnScreen returnTo{&camera, &window};
    std::unique_ptr<GameScreen> game;
    std::thread receiver;
    std::map<std::string, int> queued;
};

TEST_F(LossyLink, noRequestIsLostAndEveryMessageIsQueuedOnce) {
    std::map<uint32_t, std::string> requests;  // id -> the text it carries
    // The server's messages, sent by the first server before the hand-over
    // and by the second after it. A message of the first server that was
    // still unacknowledged when the client moved is lost with that server.
    std::set<std::string> beforeHandover;
    std::set<std::string> afterHandover;
    int from = 1;
    bool handedOver = false;
    const auto start = Clock::now();
    for (int step = 0; Clock::now() - start < kSoak; ++step) {
        // Requests of several classes and retry counts, each with a text
        // of its own.
        const std::string text = "r" + std::to_string(step);
        switch (step % 3) {
            case 0: {
                AesChatRequestMsg chat;
                chat.text = text;
                game->sendMsg(chat, 3, true);
                requests[chat.id] = text;
                break;
            }
            case 1: {
                AesGetPfMsg pf;
                pf.text = text;
                game->sendMsg(pf, 3, true);
                requests[pf.id] = text;
                break;
            }
            default: {
                AesSetPfMsg pf;
                pf.text = text;
                game->sendMsg(pf, 3, true);
                requests[pf.id] = text;
                break;
            }
        }
        const std::string serverText = "s" + std::to_string(step);
        ASSERT_EQ(server->ask("send from=" + std::to_string(from) + " AesChatMsg text=\"" +
                              serverText + "\" sender=\"Bram\" receiver=\"Ann\"")[0],
                  "ok");
        (handedOver ? afterHandover : beforeHandover).insert(serverText);
        if (!handedOver && Clock::now() - start > kSoak / 2) {
            ASSERT_EQ(server->ask("handover from=1 2 28 1.5")[0], "ok");
            handedOver = true;
            from = 2;
        }
        frame();
        std::this_thread::sleep_for(kStep);
    }

    // Let the resends on both sides run out.
    const auto settleEnd = Clock::now() + kSettle;
    while (Clock::now() < settleEnd) {
        frame();
        const bool serverDone = server->ask("pending").size() == 1;
        const bool allQueued = std::all_of(afterHandover.begin(), afterHandover.end(),
                                           [this](const std::string& t) { return queued.count(t) == 1; });
        if (serverDone && allQueued && records() == 0) {
            break;
        }
        std::this_thread::sleep_for(kStep);
    }
    game->stopReceiveThread = true;
    receiver.join();
    frame();

    // What the client still keeps is waiting within its retries.
    std::set<uint32_t> pendingRequests;
    {
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const ResendRecord& r : game->resendList) {
            EXPECT_GE(r.retriesLeft, 1u) << r.id;
            EXPECT_LE(r.retriesLeft, 3u) << r.id;
            pendingRequests.insert(r.id);
        }
    }
    EXPECT_EQ(server->ask("pending"), std::vector<std::string>{"ok"})
        << "server messages never acknowledged";
    EXPECT_TRUE(handedOver);

    // Every message of the current server queued exactly once, however
    // often it came; none of the first server's queued twice.
    for (const std::string& text : afterHandover) {
        EXPECT_EQ(queued[text], 1) << text;
    }
    for (const std::string& text : beforeHandover) {
        EXPECT_LE(queued[text], 1) << text;
    }
    EXPECT_GT(queued.size(), beforeHandover.size()) << "most of the first server's came too";

    // Every request arrived, or is still to be resent; its copies all carry
    // its number and its text, and no number went to two requests.
    const std::regex request(R"(^in \d \d+ \S+ aes (AesChatRequestMsg|AesGetPfMsg|AesSetPfMsg) id=(\d+) text="([^"]*)\")");
    std::map<uint32_t, std::set<std::string>> arrived;
    for (const std::string& line : server->datagramLines()) {
        std::smatch m;
        if (std::regex_search(line, m, request)) {
            arrived[static_cast<uint32_t>(std::stoul(m[2]))].insert(m[3]);
        }
    }
    for (const auto& [id, text] : requests) {
        if (arrived.count(id) == 0) {
            EXPECT_EQ(pendingRequests.count(id), 1u) << "request " << id << " was lost";
            continue;
        }
        EXPECT_EQ(arrived[id], std::set<std::string>{text}) << "request " << id;
    }
    for (const auto& [id, texts] : arrived) {
        EXPECT_EQ(requests.count(id), 1u) << "a number the client never gave: " << id;
    }
}

}  // namespace
