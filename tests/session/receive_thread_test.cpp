// The game screen's receive thread against the stand-in game server
// (tests/peer/game_server.py): acknowledgements and the duplicate filter,
// pings, the server's refusals, strangers, silence, hand-over stamps, the
// work it leaves for the main thread and how it stops. Its silence watch is
// also checked alone, headless, on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/sound_fixture.h"
#include "net/aes_key.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/msg_factory.h"
#include "net/msg_type.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "scene/environment.h"
#include "session/game_screen.h"
#include "support/common/manual_clock.h"
#include "support/peer/hex_text.h"
#include "support/peer/python_peer.h"

// The game screen's receive handling, reached without a socket.
struct ReceiveHandlingAccess {
    using Run = GameScreen::ReceiveRun;
    static void watchSilence(GameScreen& game, Run& run, bool nothingArrived) {
        game.watchSilence(run, nothingArrived);
    }
};

namespace {

using namespace std::chrono_literals;
using Words = std::vector<std::string>;

// The longest wait for something that must happen on the receive thread.
constexpr auto kPatience = 3s;

template <typename Condition>
bool eventually(Condition condition) {
    const auto giveUpAt = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUpAt) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A record's whole serialised form, as the server's garbage command takes
// bytes.
std::string hexOf(const BinaryData& record) {
    return hexText(record.buffer(), record.fullSize());
}


// Standard error while it lives, collected from any thread: the receive
// thread's lines are what the tests read of it.
class ErrorLines : public std::streambuf {
public:
    ErrorLines() : previous_(std::cerr.rdbuf(this)) {}
    ~ErrorLines() override { std::cerr.rdbuf(previous_); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

    [[nodiscard]] size_t count(const std::string& line) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::istringstream in(text_);
        size_t n = 0;
        for (std::string l; std::getline(in, l);) {
            n += l == line ? 1 : 0;
        }
        return n;
    }

protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) {
            const std::lock_guard<std::mutex> lock(mutex_);
            text_.push_back(static_cast<char>(c));
        }
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::streambuf* previous_;
};

// The ids of the messages of class M in their queue, oldest first.
template <typename M>
std::vector<uint32_t> queuedIds(GameScreen& game) {
    std::vector<uint32_t> ids;
    forEachQueue(game.queues, [&](auto& queue, const QueueInfo&) {
        using Queued = typename std::remove_reference_t<decltype(queue)>::Message;
        if constexpr (std::is_same_v<Queued, M>) {
            const std::lock_guard<OrderedMutex> lock(queue.mutex);
            for (const M& msg : queue.messages) {
                ids.push_back(msg.id);
            }
        }
    });
    return ids;
}

template <typename M>
size_t queuedWithId(GameScreen& game, uint32_t id) {
    const auto ids = queuedIds<M>(game);
    return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
}

// A game screen without GL or window whose receive thread listens on the
// shared login socket, bound to 127.0.0.1, with the game server's first
// port as its peer. Timers run on a manual clock; socket waits and the
// server's do not. The server sends each message once: no resends.
class ReceiveThread : public SoundFixture {
protected:
    ReceiveThread() : server("game_server.py", {keyHex(key), "1"}) {}

    void SetUp() override {
        SoundFixture::SetUp();
        // The screen's two ambient sounds find a recording engine.
        startEngine();
        ASSERT_TRUE(server.started()) << "the game server did not start";
        ASSERT_EQ(server.ports().size(), 2u);
        serverAddress = makeAddress("127.0.0.1", static_cast<uint16_t>(server.port()));
        {
            const std::lock_guard lock(socketMutex);
            ASSERT_TRUE(loginSocket.bind("127.0.0.1", 0));
            loginSocket.setPeerAddress(serverAddress);
        }
        ask("client " + std::to_string(getPort(loginSocket.getLocalAddress())));
        ask("resend 1 0");
        game = std::make_unique<GameScreen>(nullptr, nullptr, nullptr);
        game->sessionKey = std::make_unique<AesKey>(key);
        game->connected = true;
        ui = dynamic_cast<RecordingGameUi*>(&game->interface());
        ASSERT_NE(ui, nullptr);
    }

    void TearDown() override {
        stop();
        game.reset();
        Environment::resetForTesting();
        SoundFixture::TearDown();
    }

    // Returns once the thread's run has begun (its silence timer started).
    void start() {
        game->receiveThreadRunning = true;
        GameScreen* screen = game.get();
        game->receiveThreadHandle =
            std::make_unique<std::thread>([screen] { screen->receiveThread(); });
        settle();
    }
    void stop() {
        if (game && game->receiveThreadHandle) {
            game->stopReceiveThread = true;
            game->receiveThreadHandle->join();
            game->receiveThreadHandle.reset();
        }
    }

    // A server command that must succeed; its answer's words.
    Words ask(const std::string& command) {
        const Words answer = server.ask(command);
        EXPECT_EQ(answer[0], "ok") << command;
        return answer;
    }

    // Returns once the receive thread has handled everything the server
    // sent before: a framed datagram that does not decrypt is handled in
    // turn and leaves a line, and it moves neither the silence timer nor
    // the refusal count.
    void settle() {
        std::ostringstream line;
        line << "error receiving gs msg 40 from " << serverAddress;
        const size_t before = errors.count(line.str());
        ask("garbage framed deadbeef0102030405060708");
        ASSERT_TRUE(eventually([&] { return errors.count(line.str()) > before; }))
            << "the receive thread did not take the datagram";
    }

    // The ids the server has seen acknowledged, once it has seen n.
    Words acknowledged(size_t n) {
        EXPECT_EQ(server.ask("wait AckIdMsg " + std::to_string(n) + " 3"),
                  (Words{"ok", std::to_string(n)}));
        Words ids = ask("values AckIdMsg ackedId");
        ids.erase(ids.begin());
        return ids;
    }
    // What the server got of class cls within a short wait that should see
    // none.
    std::string countAfterAWhile(const std::string& cls) {
        const Words answer = server.ask("wait " + cls + " 1 0.2");
        return answer.size() > 1 ? answer[1] : answer[0];
    }

    void sendChat(uint32_t id, const std::string& sender = "Ann") {
        ask("send once AesChatMsg id=" + std::to_string(id) + " text=\"hi\" sender=\"" + sender +
            "\"");
    }

    ErrorLines errors;
    ManualClock clock;
    const AesKey key;
    PythonPeer server;
    NetAddress serverAddress;
    std::unique_ptr<GameScreen> game;
    RecordingGameUi* ui = nullptr;
};

// --- Repeated messages: acknowledged every time, queued as the filter says

struct RepeatCase {
    const char* name;
    // The message as the server's send command takes it, without its id.
    const char* cls;
    const char* fields;
    size_t (*queuedWithId)(GameScreen& game, uint32_t id);
    bool filtered;
};

void PrintTo(const RepeatCase& c, std::ostream* out) {
    *out << c.name;
}

const RepeatCase kRepeatCases[] = {
    {"chat", "AesChatMsg", "text=\"again\"", queuedWithId<AesChatMsg>, true},
    {"shopList", "AesShopListMsg", "", queuedWithId<AesShopListMsg>, false},
    {"spellList", "AesSpellListMsg", "spellIds=[3,4]", queuedWithId<AesSpellListMsg>, false},
};

class ReceiveThreadRepeats : public ReceiveThread,
                             public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(ReceiveThreadRepeats, acknowledgesEveryCopyAndQueuesAsItsFilterSays) {
    const RepeatCase& c = GetParam();
    const std::string copy = std::string("send once ") + c.cls + " id=5 " + c.fields;
    start();
    // The first filtered message of the run fills the ring; later ones are
    // tested against it.
    sendChat(4);
    ask(copy);
    ask(copy);
    settle();
    EXPECT_EQ(acknowledged(3), (Words{"4", "5", "5"}));
    EXPECT_EQ(c.queuedWithId(*game, 5), c.filtered ? 1u : 2u);
    // Unfiltered copies leave the ring alone: a chat with their id is new.
    sendChat(5);
    settle();
    EXPECT_EQ(queuedWithId<AesChatMsg>(*game, 5), 1u);
}

INSTANTIATE_TEST_SUITE_P(Session, ReceiveThreadRepeats, ::testing::ValuesIn(kRepeatCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Holds the queue of class M at n messages, as a main thread that stalls
// would leave it.
template <typename M>
void holdQueueAt(GameScreen& game, size_t n) {
    forEachQueue(game.queues, [&](auto& queue, const QueueInfo&) {
        using Queued = typename std::remove_reference_t<decltype(queue)>::Message;
        if constexpr (std::is_same_v<Queued, M>) {
            const std::lock_guard<OrderedMutex> lock(queue.mutex);
            queue.messages.resize(n);
        }
    });
}

TEST_F(ReceiveThread, aFullQueueLeavesAMessageUnacknowledgedUntilTheServersResendFindsRoom) {
    ask("resend 0.2 50");
    start();
    sendChat(4);
    settle();
    holdQueueAt<AesChatMsg>(*game, kMsgQueueCapacity);
    const std::string id = ask("send AesChatMsg text=\"late\" sender=\"Bo\"")[1];
    settle();
    const std::string refused = "GS error queue full, left for a resend: chat";
    EXPECT_TRUE(eventually([&] { return errors.count(refused) >= 2; }))
        << "the server's resend is refused again while the queue is full";
    EXPECT_EQ(ask("values AckIdMsg ackedId"), (Words{"ok", "4"})) << "nothing else acknowledged";
    EXPECT_EQ(queuedIds<AesChatMsg>(*game).size(), kMsgQueueCapacity);
    // The pump empties the queue; the next resend finds room and is taken
    // once, however often it still comes.
    holdQueueAt<AesChatMsg>(*game, 0);
    const auto late = static_cast<uint32_t>(std::stoul(id));
    EXPECT_TRUE(eventually([&] { return queuedWithId<AesChatMsg>(*game, late) == 1; }));
    EXPECT_TRUE(eventually([&] { return server.ask("pending") == Words{"ok"}; }))
        << "the server never heard the acknowledgement";
    settle();
    EXPECT_EQ(queuedIds<AesChatMsg>(*game), std::vector<uint32_t>{late});
}

TEST_F(ReceiveThread, theFirstNumberedMessageOfARunRefillsTheRing) {
    // Ids of an earlier run or server mean nothing to this one.
    fillRecentMessageIds(42);
    start();
    sendChat(42);
    settle();
    EXPECT_EQ(queuedIds<AesChatMsg>(*game), std::vector<uint32_t>{42});
    sendChat(42);
    settle();
    EXPECT_EQ(queuedIds<AesChatMsg>(*game), std::vector<uint32_t>{42});
    EXPECT_EQ(acknowledged(2), (Words{"42", "42"}));
    stop();
    EXPECT_EQ(std::count(recentMessageIds.begin(), recentMessageIds.end(), 42), 100);
}

TEST_F(ReceiveThread, aHandOverPassesOnlyWithALaterStampAndRefillsTheRing) {
    struct Step {
        const char* what;
        // A hand-over with this stamp, else (0) a chat with the id.
        float stamp;
        uint32_t chatId;
        size_t chatsQueued;
    };
    const Step steps[] = {
        {"a chat", 0, 10, 1},
        {"another chat", 0, 11, 2},
        {"a hand-over from a new source", 1.0f, 0, 2},
        {"a seen id, first after the hand-over", 0, 11, 3},
        {"a hand-over with the same stamp", 1.0f, 0, 3},
        {"a seen id without an applied hand-over", 0, 11, 3},
        {"a hand-over with an older stamp", 0.5f, 0, 3},
        {"a seen id again", 0, 11, 3},
        {"a hand-over with a later stamp", 2.0f, 0, 3},
        {"a seen id, first after that hand-over", 0, 11, 4},
    };
    start();
    size_t sent = 0;
    for (const Step& step : steps) {
        if (step.stamp > 0) {
            // It names the same server, so the peer stays.
            ask("handover 1 28 " + std::to_string(step.stamp));
        } else {
            sendChat(step.chatId);
        }
        settle();
        // Dropped or not, every hand-over is acknowledged.
        EXPECT_EQ(acknowledged(++sent).size(), sent) << step.what;
        EXPECT_EQ(queuedIds<AesChatMsg>(*game).size(), step.chatsQueued) << step.what;
    }
    // The stamps and the ring belong to the receive thread while it runs.
    stop();
    const std::pair<uint32_t, uint16_t> source{serverAddress.ip, serverAddress.port};
    EXPECT_EQ(game->handoverStamps,
              (std::map<std::pair<uint32_t, uint16_t>, float>{{source, 2.0f}}));
    EXPECT_EQ(std::count(recentMessageIds.begin(), recentMessageIds.end(), 11), 100);
}

// --- Pings

struct PingCase {
    const char* name;
    bool connected;
};

void PrintTo(const PingCase& c, std::ostream* out) {
    *out << c.name;
}

class ReceiveThreadPings : public ReceiveThread, public ::testing::WithParamInterface<PingCase> {
protected:
    // The activity word of each reply the server got.
    std::vector<uint64_t> replyWords() {
        std::vector<uint64_t> words;
        for (const std::string& w : ask("values AesPingMsg activityWord")) {
            if (w != "ok") {
                words.push_back(std::stoull(w));
            }
        }
        return words;
    }
};

TEST_P(ReceiveThreadPings, answerOnlyWhileConnectedAndAlwaysRenewTheActivityWord) {
    const bool connected = GetParam().connected;
    game->connected = connected;
    game->sendSequence = 7;
    clock.advance(2500);
    game->markInputActivity();
    start();
    ask("send AesPingMsg time=123.25 activityWord=18446744073709551615");
    settle();
    if (connected) {
        EXPECT_EQ(server.ask("wait AesPingMsg 1 3"), (Words{"ok", "1"}));
        // The session clock when the ping came.
        EXPECT_EQ(ask("values AesPingMsg time"), (Words{"ok", "2.5"}));
        EXPECT_EQ(replyWords()[0] & kActivityBits, kActivityBits) << "the input marked before";
    } else {
        EXPECT_EQ(countAfterAWhile("AesPingMsg"), "0");
    }
    // A reply uses up a sequence number, so no request shares it.
    EXPECT_EQ(game->sendSequence.load(), connected ? 8u : 7u);
    EXPECT_EQ(game->activityWord.load() & kActivityBits, 0u);

    ask("send AesPingMsg time=124.5");
    settle();
    if (connected) {
        EXPECT_EQ(server.ask("wait AesPingMsg 2 3"), (Words{"ok", "2"}));
        EXPECT_EQ(replyWords()[1] & kActivityBits, 0u) << "no input since the last reply";
    } else {
        EXPECT_EQ(countAfterAWhile("AesPingMsg"), "0");
    }

    // The interface clock is set by the main thread, from the inbox.
    EXPECT_TRUE(ui->calls().empty());
    game->inbox.drain();
    EXPECT_EQ(ui->calls(), (Words{"syncClock 123.25", "syncClock 124.5"}));
    EXPECT_TRUE(ui->allCallsOn(std::this_thread::get_id()));
}

INSTANTIATE_TEST_SUITE_P(Session, ReceiveThreadPings,
                         ::testing::Values(PingCase{"connected", true},
                                           PingCase{"notConnected", false}),
                         [](const auto& i) { return std::string(i.param.name); });

// --- The server's refusals ("Fail34" naks)

struct RefusalCase {
    const char* name;
    // F: a "Fail34" nak; O: a nak with another text; G: a datagram that
    // does not decrypt; M: a decodable message.
    const char* sequence;
    bool staysConnected;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

const RefusalCase kRefusalCases[] = {
    {"tenInARowChangeNothing", "FFFFFFFFFF", true},
    {"theEleventhInARowEndsTheLink", "FFFFFFFFFFF", false},
    {"aDecodableMessageStartsTheCountAgain", "FFFFFFFFFFMFFFFFFFFFF", true},
    {"otherNaksAndGarbageNeitherCountNorReset", "FFFFFOGFFFFFOGF", false},
};

class ReceiveThreadRefusals : public ReceiveThread,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReceiveThreadRefusals, moreThanTenInARowEndTheLink) {
    const RefusalCase& c = GetParam();
    start();
    uint32_t id = 100;
    for (const char* token = c.sequence; *token != '\0'; ++token) {
        switch (*token) {
            case 'F':
                ask("nak Fail34");
                break;
            case 'O':
                ask("nak Not\tnow");
                break;
            case 'G':
                ask("garbage framed 0102");
                break;
            default:
                sendChat(id++);
                break;
        }
    }
    settle();
    const std::string sequence = c.sequence;
    // The server's text prints escaped, on one line.
    EXPECT_EQ(errors.count(R"(Rxed nak: Not\x09now)"),
              static_cast<size_t>(std::count(sequence.begin(), sequence.end(), 'O')));
    if (c.staysConnected) {
        EXPECT_TRUE(game->connected);
        EXPECT_FALSE(game->connectionLost);
        return;
    }
    ASSERT_TRUE(eventually([&] { return !game->connected; }));
    // The silence watch now starts from 19 s: the warning at 20 s, the end
    // at 30 s.
    clock.advance(1000);
    EXPECT_TRUE(eventually([&] { return game->connectionLost.load(); }));
    clock.advance(10000);
    EXPECT_TRUE(eventually([&] { return game->connectionDead.load(); }));
    // Still received, no longer acknowledged.
    sendChat(200);
    settle();
    EXPECT_EQ(queuedWithId<AesChatMsg>(*game, 200), 1u);
    EXPECT_EQ(countAfterAWhile("AckIdMsg"), "0");
}

INSTANTIATE_TEST_SUITE_P(Session, ReceiveThreadRefusals, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Strangers and silence

TEST_F(ReceiveThread, ignoresDatagramsFromThePeersAddressOnAnotherPort) {
    ask("stranger");
    start();
    clock.advance(15000);
    ask("send once from=3 AesChatMsg id=7 text=\"hi\"");
    ask("send from=3 AesPingMsg time=1.0");
    ask("handover from=2 2 28 5.0");
    settle();
    // Had a stranger restarted the silence, 20 s would be 5 s away.
    clock.advance(5000);
    EXPECT_TRUE(eventually([&] { return game->connectionLost.load(); }));
    EXPECT_TRUE(queuedIds<AesChatMsg>(*game).empty());
    EXPECT_EQ(game->inbox.pending(), 0u) << "no clock sync of a stranger's ping";
    EXPECT_EQ(countAfterAWhile("AckIdMsg"), "0");
    EXPECT_EQ(ask("count AesPingMsg"), (Words{"ok", "0"}));
    stop();
    EXPECT_TRUE(game->handoverStamps.empty());
}

struct StrayCase {
    const char* name;
    // The server's command that sends the stray datagram.
    const char* command;
};

void PrintTo(const StrayCase& c, std::ostream* out) {
    *out << c.name;
}

const StrayCase kStrayCases[] = {
    // A frame header that claims 65,000 bytes, alone in its datagram.
    {"aClaimOfSixtyFiveThousandBytesFromAForeignPort", "garbage from=3 1fa5f8fde800000000000000"},
    {"theMagicAloneFromThePeersPort", "garbage 1fa5f8"},
};

class ReceiveThreadStrays : public ReceiveThread,
                            public ::testing::WithParamInterface<StrayCase> {};

// A datagram that holds no whole frame costs nothing but itself: the ping
// right behind it is answered at once, not after the silence ends the
// session.
TEST_P(ReceiveThreadStrays, costNothingButThemselves) {
    ask("stranger");
    start();
    ask(GetParam().command);
    ask("send AesPingMsg time=3.5");
    // A receive waits 0.3 s at most; the rest is the server's own pace.
    EXPECT_EQ(server.ask("wait AesPingMsg 1 1"), (Words{"ok", "1"}));
    settle();
    game->inbox.drain();
    EXPECT_EQ(ui->calls(), Words{"syncClock 3.5"});
}

INSTANTIATE_TEST_SUITE_P(Session, ReceiveThreadStrays, ::testing::ValuesIn(kStrayCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ReceiveThread, silenceRaisesTheWarningThenTheEndAndBeingHeardClearsBoth) {
    start();
    clock.advance(20000);
    EXPECT_TRUE(eventually([&] { return game->connectionLost.load(); }));
    EXPECT_FALSE(game->connectionDead);
    clock.advance(10000);
    EXPECT_TRUE(eventually([&] { return game->connectionDead.load(); }));
    ask("send AesPingMsg time=5.0");
    EXPECT_TRUE(eventually([&] { return !game->connectionLost && !game->connectionDead; }));
}

// --- Acknowledgements of the client's requests

TEST_F(ReceiveThread, anAcknowledgementSettlesTheFirstMatchingRecordFromItsFirstSend) {
    {
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        for (const auto& [id, firstSend] : {std::pair{3u, 0.5}, {7u, 1.0}, {7u, 1.5}, {9u, 2.0}}) {
            ResendRecord record;
            record.id = id;
            record.retriesLeft = 2;
            record.firstSendTime = firstSend;
            // Resent since: the last send says nothing of the round trip.
            record.lastSendTime = 3.0;
            game->resendList.push_back(record);
        }
    }
    const auto left = [&] {
        const std::lock_guard<OrderedMutex> lock(game->resendMutex);
        std::vector<std::pair<uint32_t, double>> records;
        for (const ResendRecord& r : game->resendList) {
            records.emplace_back(r.id, r.firstSendTime);
        }
        return records;
    };
    clock.advance(3500);
    start();
    ask("send AckIdMsg ackedId=7");
    settle();
    EXPECT_EQ(left(), (std::vector<std::pair<uint32_t, double>>{{3, 0.5}, {7, 1.5}, {9, 2.0}}));
    EXPECT_EQ(game->roundTripTime.load(), 2.5);

    ask("send AckIdMsg ackedId=42");
    settle();
    EXPECT_EQ(left().size(), 3u);
    EXPECT_EQ(game->roundTripTime.load(), 2.5);
    EXPECT_EQ(countAfterAWhile("AckIdMsg"), "0") << "acknowledgements are not acknowledged";
}

// --- What the receive thread leaves to the main thread

TEST_F(ReceiveThread, rainAndTheEndOfALogoutCountdownWaitInTheInboxForTheMainThread) {
    Environment* environment = Environment::instance();
    game->environment = environment;
    start();
    ask("send once AesRainChangeMsg id=20 rainLevel=0.75 wind=(1.0,0.0,-2.0)");
    ask("send once AesLogoutStoppedMsg id=21");
    settle();
    EXPECT_EQ(acknowledged(2), (Words{"20", "21"}));
    EXPECT_EQ(environment->getRainLevel(), 0.0);
    EXPECT_TRUE(ui->calls().empty());
    game->inbox.drain();
    EXPECT_EQ(environment->getRainLevel(), 0.75);
    EXPECT_EQ(environment->wind.x, 1.0);
    EXPECT_EQ(environment->wind.z, -2.0);
    EXPECT_EQ(ui->calls(), Words{"cancelLogoutCountdown"});
    EXPECT_TRUE(ui->allCallsOn(std::this_thread::get_id()));
}

// A rain change that came just before the world entry waits in the inbox;
// the entry's own rain and wind, applied on the thread, still hold after
// the main thread has run what waited.
TEST_F(ReceiveThread, theEntrysRainAndWindWinOverARainChangeJustBeforeIt) {
    Environment* environment = Environment::instance();
    game->environment = environment;
    start();
    ask("send once AesRainChangeMsg id=20 rainLevel=0.9 wind=(3.0,0.0,3.0)");
    settle();
    ask("init - rainLevel=0.1 wind=(1.0,0.0,-2.0)");
    AesReadyForInitMsg ready("enter world", 1);
    game->sendMsg(ready, 5, false);
    ASSERT_TRUE(eventually([&] { return game->inWorld.load(); })) << "no world entry";
    // The entry is applied under the game-state lock, which the main
    // thread's frame holds while it runs the inbox: wait for it as a frame
    // does.
    { const std::lock_guard<OrderedMutex> applied(game->gameStateMutex); }
    game->inbox.drain();
    EXPECT_FLOAT_EQ(static_cast<float>(environment->getRainLevel()), 0.1f);
    EXPECT_EQ(environment->wind, Vec3d(1.0, 0.0, -2.0));
}

TEST_F(ReceiveThread, queuedMessagesWithAServerChosenNamePrintOnOneLine) {
    start();
    sendChat(30, "a\\x0ab");
    // The server's codec carries world records opaque: the client's own
    // writer packs the player, the server encrypts the bytes.
    AesAddEntityMsg added(Player("a\nb"), 0);
    added.id = 31;
    ask("garbage aes " + hexOf(added.pack()));
    settle();
    std::vector<std::string> printed;
    forEachQueue(game->queues, [&](auto& queue, const QueueInfo&) {
        const std::lock_guard<OrderedMutex> lock(queue.mutex);
        for (const auto& msg : queue.messages) {
            std::ostringstream line;
            line << msg;
            printed.push_back(line.str());
        }
    });
    ASSERT_EQ(printed.size(), 2u);
    for (const std::string& line : printed) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_NE(line.find(R"(a\x0ab)"), std::string::npos) << line;
    }
}

// --- Types no table names

BinaryData withType(const BinaryData& record, uint64_t type) {
    std::vector<uint8_t> bytes(record.buffer(), record.buffer() + record.fullSize());
    for (size_t k = 0; k < 8; ++k) {
        bytes[k] = static_cast<uint8_t>(type >> (56 - 8 * k));
    }
    return BinaryData(bytes.data(), bytes.size());
}

struct UnknownCase {
    const char* name;
    // The decrypted bytes, as hex.
    std::string bytes;
    std::string line;
};

void PrintTo(const UnknownCase& c, std::ostream* out) {
    *out << c.name;
}

const UnknownCase kUnknownCases[] = {
    {"noRecordAtAll", "00010203", "Unknown gs msg 40"},
    {"theClientsOwnRequest", hexOf(AesWhoIsMsg("Ann").pack()), "Unknown gs msg 85"},
    // A well-formed walk under a type whose low 32 bits are the walk's.
    {"aWalkBeyond32Bits",
     hexOf(withType(AesWalkMsg("Ann", Vec3d(1, 0, 1), 0.5).pack(), (1ULL << 32) + TYPE_AES_WALK)),
     "Unknown gs msg 4294967375"},
};

class ReceiveThreadUnknown : public ReceiveThread,
                             public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(ReceiveThreadUnknown, aTypeNoTableNamesIsDroppedWithALine) {
    start();
    ask("garbage aes " + GetParam().bytes);
    settle();
    EXPECT_EQ(errors.count(GetParam().line), 1u);
    EXPECT_EQ(countAfterAWhile("AckIdMsg"), "0");
    EXPECT_TRUE(queuedIds<AesWalkMsg>(*game).empty());
}

INSTANTIATE_TEST_SUITE_P(Session, ReceiveThreadUnknown, ::testing::ValuesIn(kUnknownCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ReceiveThread, stopsWithinOneReceiveWaitOfTheRequest) {
    start();
    sendChat(50);
    settle();
    const auto asked = std::chrono::steady_clock::now();
    game->stopReceiveThread = true;
    game->receiveThreadHandle->join();
    const auto took = std::chrono::steady_clock::now() - asked;
    game->receiveThreadHandle.reset();
    EXPECT_LT(took, 500ms) << "a receive waits at most 0.3 s";
    EXPECT_FALSE(game->receiveThreadRunning);
}

// --- The silence watch alone, on a manual clock

struct SilenceCase {
    const char* name;
    uint64_t silentMs;
    bool lostBefore;
    bool deadBefore;
    bool nothingArrived;
    bool lostAfter;
    bool deadAfter;
};

void PrintTo(const SilenceCase& c, std::ostream* out) {
    *out << c.name;
}

const SilenceCase kSilenceCases[] = {
    {"nineteenPointNineSecondsRaiseNothing", 19900, false, false, true, false, false},
    {"twentySecondsRaiseTheWarning", 20000, false, false, true, true, false},
    {"thirtySecondsRaiseTheEndAloneInTheirPass", 30000, false, false, true, false, true},
    {"thirtySecondsAfterTheEndRaiseTheWarning", 30000, false, true, true, true, true},
    {"theFirstEmptyReceiveAfterBeingHeardClearsBoth", 500, true, true, true, false, false},
    {"aDatagramNotHeardClearsNothing", 500, true, true, false, true, true},
    {"aDatagramNotHeardStillRaisesTheWarning", 20000, false, false, false, true, false},
};

class ReceiveThreadSilence : public SoundFixture,
                             public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(ReceiveThreadSilence, flagsFollowTheSecondsSinceThePeerWasHeard) {
    const SilenceCase& c = GetParam();
    startEngine();
    ManualClock clock;
    GameScreen game(nullptr, nullptr, nullptr);
    ReceiveHandlingAccess::Run run;
    game.connectionLost = c.lostBefore;
    game.connectionDead = c.deadBefore;
    clock.advance(c.silentMs);
    ReceiveHandlingAccess::watchSilence(game, run, c.nothingArrived);
    EXPECT_EQ(game.connectionLost, c.lostAfter);
    EXPECT_EQ(game.connectionDead, c.deadAfter);
}

INSTANTIATE_TEST_SUITE_P(Session, ReceiveThreadSilence, ::testing::ValuesIn(kSilenceCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
