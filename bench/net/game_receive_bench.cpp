// Cost of the game session's receive path against bare AES receives of the
// same datagrams, on 127.0.0.1, for three messages of the server: a short
// chat line, a chat whisper with every text full, and a party list of 255
// members (one datagram each).
// - The client: a sender socket sends AES-encrypted numbered messages to
//   the game screen's socket; the loop of the game screen's receive thread,
//   run in the benchmark thread, receives each (wait, receive, frame check,
//   reassembly, decryption, digest), checks its sender, unpacks it,
//   acknowledges it to the sender (an encrypted AckIdMsg sent back), passes
//   it through the duplicate filter and moves it into its queue; after each
//   batch the queues are drained as the frame's message pump drains them.
//   The drain is counted: destroying the messages is work each one brings.
// - The bare reference: datagrams of the same lengths holding the same
//   records, sealed with bare Crypto++ (BareAes, as net_bench's reference),
//   each received with a readiness wait and a plain recv, decrypted and its
//   digest checked.
// The sends (and the sender's drain of the acknowledgements) happen between
// the timed parts: a batch is queued in the receiving socket first, so the
// receives never wait for the sender and each side's time is its own
// receiving work (UseManualTime). A batch is kept small enough for the
// socket's default receive buffer. Every message is checked: queued once,
// acknowledged once with its id; decrypted with its digest on the bare side.
// Runs are repeated in random interleaving (15 repetitions of at least
// 0.05 s of timed work by default) and the medians compared; printed per
// message: messages per second both ways and the client's time over the
// bare time (2.0: the client takes twice as long per message). No
// threshold: the figures depend on the machine, whose load is printed
// before and after.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

#include "audio/recording_audio_engine.h"
#include "audio/sound_system.h"
#include "bare_aes.h"
#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "net/aes_key.h"
#include "net/crypto_support.h"
#include "net/frame.h"
#include "net/msg/ack_msgs.h"
#include "net/msg/chat_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg_type.h"
#include "net/socket_address.h"
#include "net/socket_log.h"
#include "net/udp_socket.h"
#include "platform/net/net_handle.h"
#include "session/game_screen.h"
#include "support/default_flags.h"
#include "support/machine_load.h"
#include "support/ratio_reporter.h"

// The game screen's receive handling, reached without its thread.
struct ReceiveHandlingAccess {
    using Run = GameScreen::ReceiveRun;
    // One turn of the receive thread's loop: one receive with the thread's
    // wait, its handling and, when the peer was not heard, the silence
    // watch. True when a decodable datagram from the peer was handled.
    static bool receiveOne(GameScreen& game, const AesKey& key, double wait, Run& run,
                           BinaryData& raw) {
        BinaryData record = game.socket->rxAesWithTimeout(key, wait, &raw);
        const GameScreen::Received received = game.handleReceived(record, raw, run);
        if (received != GameScreen::Received::Heard) {
            game.watchSilence(run, received == GameScreen::Received::Nothing);
        }
        return received == GameScreen::Received::Heard;
    }
};

namespace {

// The receive thread's longest wait for one datagram; here it only bounds
// how long a lost datagram stalls a run before it fails.
constexpr double kReceiveWait = 0.3;
// Distinct message ids per run, sent in turn: more than the duplicate
// filter's 100 remembered ids, so a reused id is new to it again.
constexpr uint32_t kPoolSize = 256;
// Datagram bytes queued at once: well within the default socket receive
// buffer (about 208 KiB, of which a loopback datagram takes more than its
// length), so no datagram is dropped.
constexpr size_t kBatchBytes = 32768;
constexpr size_t kMaxBatch = 32;

// A queued message class the benchmark sends: its record with a given id,
// and how many of it wait in the game screen's queue.
struct MessageCase {
    const char* name;
    BinaryData (*record)(uint32_t id);
    size_t (*queued)(GameScreen& game);
};

template <typename M>
size_t queuedOf(GameScreen& game) {
    size_t count = 0;
    forEachQueue(game.queues, [&](auto& queue, const QueueInfo&) {
        using Queued = typename std::remove_reference_t<decltype(queue)>::Message;
        if constexpr (std::is_same_v<Queued, M>) {
            const std::lock_guard<OrderedMutex> lock(queue.mutex);
            count = queue.messages.size();
        }
    });
    return count;
}

BinaryData chatLine(uint32_t id) {
    AesChatMsg msg("see you at the gate", "Ann", "", true, false, false, false, false);
    msg.id = id;
    return msg.pack();
}

// Every text at the 100 bytes a received text may have.
BinaryData fullWhisper(uint32_t id) {
    AesChatMsg msg(std::string(100, 'w'), std::string(100, 's'), std::string(100, 'r'), false,
                   false, false, false, true);
    msg.id = id;
    return msg.pack();
}

// The largest party list: 255 members with names of 20 bytes.
BinaryData fullParty(uint32_t id) {
    AesPartyListMsg msg;
    msg.id = id;
    msg.partyId = 77;
    msg.text = "Party formed";
    for (int i = 0; i < 255; ++i) {
        std::string name = "member" + std::to_string(i);
        name.resize(20, '_');
        msg.members.push_back({name, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                               static_cast<uint8_t>(i / 2)});
    }
    return msg.pack();
}

const MessageCase kCases[] = {
    {"chatLine", chatLine, queuedOf<AesChatMsg>},
    {"fullWhisper", fullWhisper, queuedOf<AesChatMsg>},
    {"fullParty", fullParty, queuedOf<AesPartyListMsg>},
};

// The datagram of a case's message on the wire: frame header, IV, record,
// digest. Both sides send datagrams of this length.
size_t datagramSize(const MessageCase& c) {
    return FRAME_META_SIZE + BareAes::blockSize(c.record(0).fullSize());
}

size_t batchFor(const MessageCase& c) {
    return std::clamp<size_t>(kBatchBytes / datagramSize(c), 1, kMaxBatch);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run of the client's side: a sender socket standing for the server,
// the game screen's socket, which the screen borrows for the run, and the
// run's key and numbered messages.
class ClientRun {
public:
    // game: the one screen of the process, connected, its queues empty.
    ClientRun(GameScreen& game, const MessageCase& c) : game_(game), case_(c) {
        if (!server_.bind("127.0.0.1", 0) || !gameSocket_.bind("127.0.0.1", 0)) {
            failure_ = "cannot bind on 127.0.0.1";
            return;
        }
        server_.setPeerAddress(gameSocket_.getLocalAddress());
        {
            const std::lock_guard lock(socketMutex);
            gameSocket_.setPeerAddress(server_.getLocalAddress());
        }
        game_.socket = &gameSocket_;
        game_.sessionKey = std::make_unique<AesKey>(key_);
        threadKey_ = std::make_unique<AesKey>(*game_.sessionKey);
        // Each message encrypted once with a fresh IV, as the server would.
        for (uint32_t id = 0; id < kPoolSize; ++id) {
            blocks_.push_back(server_.encodeAes(c.record(id), key_));
            if (FRAME_META_SIZE + blocks_.back().size != datagramSize(c)) {
                failure_ = "the client's datagram is not the expected length";
                return;
            }
        }
    }
    ~ClientRun() { game_.socket = &loginSocket; }
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    // Why the set-up failed, else nullptr.
    [[nodiscard]] const char* setUpFailure() const { return failure_; }

    // One batch through the receive path (timed) and the sender's drain of
    // the acknowledgements; why it failed, else nullptr.
    const char* receiveBatch(benchmark::State& state, size_t batch) {
        const uint32_t first = next_;
        for (size_t i = 0; i < batch; ++i) {
            const ByteArray& block = blocks_[next_];
            next_ = (next_ + 1) % kPoolSize;
            if (server_.sendData(block.data, block.size) != block.size) {
                return "send failed";
            }
        }
        const Clock::time_point start = Clock::now();
        size_t heard = 0;
        for (size_t i = 0; i < batch; ++i) {
            heard +=
                ReceiveHandlingAccess::receiveOne(game_, *threadKey_, kReceiveWait, run_, raw_);
        }
        const size_t queued = case_.queued(game_);
        {
            const std::lock_guard<OrderedMutex> lock(game_.gameStateMutex);
            game_.inbox.drain();
            game_.messagePump();
        }
        state.SetIterationTime(secondsSince(start));
        if (heard != batch || queued != batch) {
            return "a message was lost, refused or filtered out";
        }
        // One acknowledgement per message, in order.
        for (size_t i = 0; i < batch; ++i) {
            BinaryData record = server_.rxAesWithTimeout(key_, kReceiveWait);
            AckIdMsg ack;
            if (record.getType() != TYPE_ACK_ID || !ack.unpack(record) ||
                ack.ackedId != (first + i) % kPoolSize) {
                return "an acknowledgement is missing or wrong";
            }
        }
        return nullptr;
    }

private:
    GameScreen& game_;
    const MessageCase& case_;
    const AesKey key_;
    // The receive thread's own copy of the key, as it takes one at its start.
    std::unique_ptr<AesKey> threadKey_;
    UdpSocket server_;
    UdpSocket gameSocket_;
    std::vector<ByteArray> blocks_;
    uint32_t next_ = 0;
    ReceiveHandlingAccess::Run run_;
    BinaryData raw_;
    const char* failure_ = nullptr;
};

void clientReceive(benchmark::State& state, const MessageCase& c, GameScreen* game) {
    ClientRun client(*game, c);
    if (const char* failure = client.setUpFailure()) {
        state.SkipWithError(failure);
        return;
    }
    const size_t batch = batchFor(c);
    for (auto _ : state) {
        if (const char* failure = client.receiveBatch(state, batch)) {
            state.SkipWithError(failure);
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch));
}

void bareAesReceive(benchmark::State& state, const MessageCase& c) {
    const NetHandle receiver = netSocket(NetKind::Datagram);
    const NetHandle sender = netSocket(NetKind::Datagram);
    NetAddress to;
    if (!netBind(receiver, makeAddress("127.0.0.1", 0)) || !netLocalAddress(receiver, &to)) {
        state.SkipWithError("cannot bind on 127.0.0.1");
        netClose(sender);
        netClose(receiver);
        return;
    }
    BareAes aes;
    // The same records in datagrams of the same length: the frame header's
    // place left empty, then the sealed record.
    std::vector<std::vector<uint8_t>> datagrams;
    for (uint32_t id = 0; id < kPoolSize; ++id) {
        const BinaryData record = c.record(id);
        std::vector<uint8_t> datagram(datagramSize(c), 0);
        aes.seal(record.buffer(), record.fullSize(), datagram.data() + FRAME_META_SIZE);
        datagrams.push_back(std::move(datagram));
    }
    const size_t batch = batchFor(c);
    std::vector<uint8_t> in(MAX_DATAGRAM_SIZE);
    std::vector<uint8_t> plain(MAX_DATAGRAM_SIZE);
    constexpr long kWaitMicroseconds = static_cast<long>(kReceiveWait * 1e6);
    uint32_t next = 0;
    bool intact = true;
    for (auto _ : state) {
        for (size_t i = 0; i < batch; ++i) {
            const std::vector<uint8_t>& datagram = datagrams[next];
            next = (next + 1) % kPoolSize;
            netSendTo(sender, datagram.data(), datagram.size(), to);
        }
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < batch; ++i) {
            if (netWaitReadable(receiver, 0, kWaitMicroseconds) != 1) {
                intact = false;
                break;
            }
            const long long n = netRecvFrom(receiver, in.data(), in.size(), nullptr);
            intact = intact && n > static_cast<long long>(FRAME_META_SIZE) &&
                     aes.open(in.data() + FRAME_META_SIZE, static_cast<size_t>(n) - FRAME_META_SIZE,
                              plain.data());
        }
        state.SetIterationTime(secondsSince(start));
        if (!intact) {
            state.SkipWithError("a datagram was lost or did not decrypt");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch));
    netClose(sender);
    netClose(receiver);
}

// The median time per batch of a benchmark in the runs' time unit
// (nanoseconds), else its single run's; none when it did not run.
std::optional<double> batchTime(const RatioReporter& r, const std::string& name) {
    for (const std::string& kept : {name + "_median", name}) {
        if (const auto found = r.times.find(kept); found != r.times.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

// Each side's messages per second, and the client's time over the bare
// time.
void printRatio(const RatioReporter& r, const MessageCase& c) {
    const std::string suffix = std::string("/") + c.name + "/manual_time";
    const auto client = batchTime(r, "clientReceive" + suffix);
    const auto bare = batchTime(r, "bareAesReceive" + suffix);
    if (!client || !bare || *client <= 0 || *bare <= 0) {
        return;
    }
    const size_t batch = batchFor(c);
    const double perSecond = static_cast<double>(batch) * 1e9;
    std::printf(
        "%s (%zu-byte datagrams, %zu a batch): client %.0f msg/s, bare AES %.0f msg/s; "
        "client time / bare time %.2f\n",
        c.name, datagramSize(c), batch, perSecond / *client, perSecond / *bare, *client / *bare);
}

}  // namespace

int main(int argc, char** argv) {
    // One datagram per message, whatever the user's configuration says, so
    // both sides receive datagrams of the same lengths.
    ConfigMgr::getInstance()->setValue(ConfigKey::SOCKET_SEND_FRAGMENT_SIZE,
                                       std::to_string(DEFAULT_FRAGMENT_SIZE), false);
    socketPrints = false;
    cryptoPrints = false;
    // The game screen's ambient sounds find an engine that plays nothing.
    SoundSystem::reset([] { return std::make_unique<RecordingAudioEngine>(); });
    (void)SoundSystem::instance().createSources();
    SoundSystem::instance().startEngine("bench: ");
    std::unique_ptr<GameScreen> game;
    {
        // Headless, the screen's player finds no models or fonts loaded and
        // says so once per missing one: expected, not worth printing.
        std::streambuf* const errors = std::cerr.rdbuf(nullptr);
        game = std::make_unique<GameScreen>(nullptr, nullptr, nullptr);
        std::cerr.rdbuf(errors);
    }
    game->connected = true;
    for (const MessageCase& c : kCases) {
        benchmark::RegisterBenchmark((std::string("clientReceive/") + c.name).c_str(),
                                     clientReceive, c, game.get())
            ->UseManualTime();
        benchmark::RegisterBenchmark((std::string("bareAesReceive/") + c.name).c_str(),
                                     bareAesReceive, c)
            ->UseManualTime();
    }
    initializeWithDefaults(
        argc, argv,
        {"--benchmark_repetitions=15", "--benchmark_min_time=0.05",
         "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"});
    RatioReporter reporter;
    printMachineLoad("before");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const MessageCase& c : kCases) {
        printRatio(reporter, c);
    }
    printMachineLoad("after");
    benchmark::Shutdown();
    game.reset();
    SoundSystem::reset(nullptr);
    return reporter.failedRuns == 0 ? 0 : 1;
}
