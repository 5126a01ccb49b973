#include <algorithm>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/aes_key.h"
#include "net/msg/msg_fields.h"
#include "net/msg_type.h"
#include "net/socket_address.h"
#include "net/udp_socket.h"
#include "scene/environment.h"
#include "session/game_screen.h"
#include "session/random_source.h"

namespace {

// The longest wait for one datagram: it bounds how late a stop request is
// seen and how often the silence watch runs while the server is quiet.
constexpr double kReceiveWait = 0.3;
// Seconds of silence that raise connectionLost, then connectionDead.
constexpr double kWarningSilence = 20.0;
constexpr double kDeadSilence = 30.0;
// After the server refused the session the silence watch starts here, so
// connectionDead follows at most 11 s later unless the server is heard.
constexpr double kRefusedSilence = 19.0;
// The server's refusal of the session; more than this many in a row end it.
constexpr const char* kRefusalText = "Fail34";
constexpr uint64_t kRefusalsTolerated = 10;

// Whether moving a message copies nothing deep (no player, no record bytes).
// A move that cannot throw is taken as the sign of that.
template <typename T>
constexpr bool kMovesCheaply = std::is_nothrow_move_constructible_v<T>;
// Its item record is a BinaryData, whose move is a real move that is not
// declared noexcept; appendByMove moves it all the same.
template <>
constexpr bool kMovesCheaply<AesDropItemMsg> = true;

// A copied added entity, swing or cast charge would rebuild its player's
// model on this thread: every other queued class must move cheaply.
#define EQ_QUEUE_MOVES_CHEAPLY(index, type, cls, kind, dup) \
    static_assert(kMovesCheaply<cls>, #cls " is copied when it is moved");
EQ_MSG_QUEUES(EQ_QUEUE_MOVES_CHEAPLY)
#undef EQ_QUEUE_MOVES_CHEAPLY

// Appends to an inbox by moves only. std::vector copies the elements of a
// class whose move may throw when it grows; this grows it by moving them.
template <typename T>
void appendByMove(std::vector<T>& messages, T&& msg) {
    if (messages.size() == messages.capacity()) {
        std::vector<T> grown;
        grown.reserve(std::max<size_t>(4, messages.size() * 2));
        for (T& kept : messages) {
            grown.push_back(std::move(kept));
        }
        messages.swap(grown);
    }
    messages.push_back(std::move(msg));
}

// One line on standard error, written in one piece so that lines of other
// threads do not cut into it.
void printLine(const std::string& text) {
    std::cerr << (text + '\n');
}

// The fresh part of the ping's activity word: one generator for the whole
// process, made at the first ping any game screen receives.
uint64_t drawActivityWord() {
    static std::mutex mutex;
    static RandomSource<uint64_t> source(true, 0);
    const std::lock_guard<std::mutex> lock(mutex);
    return source.draw();
}

}  // namespace

void GameScreen::receiveThread() {
    // The key is set before the thread starts and never changes during a
    // run; without one nothing decrypts and the thread only watches.
    const AesKey key = sessionKey ? *sessionKey : AesKey();
    ReceiveRun run;
    BinaryData raw;
    while (!stopReceiveThread) {
        BinaryData record = socket->rxAesWithTimeout(key, kReceiveWait, &raw);
        const Received received = handleReceived(record, raw, run);
        // Also after datagrams that are not heard: a stream of them must
        // not keep the silence from being noticed.
        if (received != Received::Heard) {
            watchSilence(run, received == Received::Nothing);
        }
    }
    receiveThreadRunning = false;
}

GameScreen::Received GameScreen::handleReceived(BinaryData& record, BinaryData& raw,
                                                ReceiveRun& run) {
    const uint64_t type = record.getType();
    if (type == 0 || type == TYPE_TIMEOUT) {
        return Received::Nothing;
    }
    NetAddress peer;
    NetAddress source;
    {
        const std::lock_guard lock(socketMutex);
        peer = socket->getPeer();
        source = socket->getLastSender();
    }
    if (source != peer) {
        return Received::NotHeard;
    }
    if (type == TYPE_DECRYPT_FAILURE) {
        handleUndecryptable(raw, source, run);
        return Received::NotHeard;
    }
    run.silence.restart();
    dispatchReceived(record, source, run);
    // Whatever became of the message, the server answered with something
    // decodable: its refusals are no longer in a row.
    run.fail34Count = 0;
    return Received::Heard;
}

void GameScreen::watchSilence(ReceiveRun& run, bool nothingArrived) {
    const double silent = run.silence.getSeconds();
    if (silent >= kDeadSilence && !connectionDead) {
        connectionDead = true;
        return;
    }
    if (silent >= kWarningSilence) {
        connectionLost = true;
        return;
    }
    // The peer was heard again (or the silence was lifted to 19 s by a
    // refusal and has not reached 20 s yet).
    if (nothingArrived && connectionLost) {
        connectionLost = false;
        connectionDead = false;
    }
}

void GameScreen::handleUndecryptable(BinaryData& raw, const NetAddress& source, ReceiveRun& run) {
    if (raw.getType() != TYPE_NAK) {
        std::ostringstream line;
        line << "error receiving gs msg " << raw.getType() << " from " << source;
        printLine(line.str());
        return;
    }
    NakMsg nak;
    if (!nak.unpack(raw)) {
        printLine("error unpacking gs nak");
        return;
    }
    if (nak.text != kRefusalText) {
        // The server's text, escaped as printed messages are: a line end in
        // it must not start a line of its own.
        std::ostringstream line;
        line << "Rxed nak: ";
        printEscaped(line, nak.text);
        printLine(line.str());
        return;
    }
    if (++run.fail34Count > kRefusalsTolerated) {
        connected = false;
        connectionLost = true;
        if (run.silence.getSeconds() < kRefusedSilence) {
            run.silence.setSeconds(kRefusedSilence);
        }
    }
}

template <typename M>
bool GameScreen::takeNumbered(BinaryData& record, M& msg, const char* kind, bool filtered,
                              ReceiveRun& run) {
    if (!msg.unpack(record)) {
        printLine(std::string("GS error unpacking ") + kind);
        return false;
    }
    // Before the duplicate test: a repeat means our acknowledgement was lost.
    sendAckId(msg.id);
    if (!filtered) {
        return true;
    }
    const auto id = static_cast<int32_t>(msg.id);
    if (run.firstMessage) {
        fillRecentMessageIds(id);
        run.firstMessage = false;
        return true;
    }
    return !isDuplicateMessageId(id);
}

void GameScreen::dispatchReceived(BinaryData& record, const NetAddress& source, ReceiveRun& run) {
    const uint64_t type = record.getType();
    switch (type) {
        case TYPE_ACK: {
            AckMsg ack;
            if (!ack.unpack(record)) {
                printLine("GS error unpacking ack");
            }
            return;
        }
        case TYPE_ACK_ID:
            settleAck(record);
            return;
        case TYPE_AES_PING:
            answerPing(record);
            return;
        case TYPE_AES_RAIN_CHANGE: {
            AesRainChangeMsg msg;
            if (takeNumbered(record, msg, "rain", true, run)) {
                inbox.post([this, rain = msg.rainLevel, wind = msg.wind] {
                    if (environment != nullptr) {
                        environment->setRainLevel(rain);
                        environment->wind = wind;
                    }
                });
            }
            return;
        }
        case TYPE_AES_LOGOUT_STOPPED: {
            AesLogoutStoppedMsg msg;
            if (takeNumbered(record, msg, "logout stopped", true, run)) {
                inbox.post([this] { ui->cancelLogoutCountdown(); });
            }
            return;
        }
        case TYPE_AES_GAME_INIT: {
            AesGameInitMsg msg;
            if (takeNumbered(record, msg, "gameInitMsg", true, run)) {
                applyGameInit(msg);
            }
            return;
        }
        case TYPE_AES_HANDOVER:
            acceptHandover(record, source, run);
            return;
        default:
            break;
    }
    // Moved in, never copied: the queue keeps the message as it was read.
    const auto queueMessage = [&](auto& queue, const QueueInfo& info) {
        bool full = false;
        {
            const std::lock_guard<OrderedMutex> lock(queue.mutex);
            full = queue.messages.size() >= kMsgQueueCapacity;
        }
        // A full queue takes nothing, and the message is neither unpacked
        // nor acknowledged nor entered in the duplicate filter: the server
        // sends it again, and a copy that finds room is taken then. Only
        // this thread appends, so room seen here is still there below.
        if (full) {
            printLine(std::string("GS error queue full, left for a resend: ") + info.kind);
            return;
        }
        typename std::remove_reference_t<decltype(queue)>::Message msg;
        if (!takeNumbered(record, msg, info.kind, info.duplicateFilter, run)) {
            return;
        }
        const std::lock_guard<OrderedMutex> lock(queue.mutex);
        appendByMove(queue.messages, std::move(msg));
    };
    // The queue table knows 32-bit types only: a wider type must not pass
    // for the one in its low bits.
    const bool queued =
        type <= UINT32_MAX && visitQueueOfType(queues, static_cast<uint32_t>(type), queueMessage);
    if (!queued) {
        printLine("Unknown gs msg " + std::to_string(type));
    }
}

void GameScreen::settleAck(BinaryData& record) {
    AckIdMsg ack;
    if (!ack.unpack(record)) {
        printLine("GS error unpacking ackid");
        return;
    }
    const std::lock_guard<OrderedMutex> lock(resendMutex);
    const auto found = std::find_if(resendList.begin(), resendList.end(),
                                    [&](const ResendRecord& r) { return r.id == ack.ackedId; });
    if (found == resendList.end()) {
        return;
    }
    // From the first send: a resent request's later sends say nothing about
    // which copy was answered.
    roundTripTime = actionClock.getSeconds() - found->firstSendTime;
    resendList.erase(found);
}

void GameScreen::answerPing(BinaryData& record) {
    AesPingMsg ping;
    if (!ping.unpack(record)) {
        printLine("GS error unpacking ping");
        return;
    }
    keptPing.time = actionClock.getSeconds();
    // Taken and renewed in one step: a mark an input handler sets meanwhile
    // is either in the word taken or in the word left, never lost between a
    // read and a write.
    const uint64_t word = activityWord.exchange(drawActivityWord() & ~kActivityBits);
    if (connected) {
        // A ping carries no id on the wire; the number is used up only.
        keptPing.id = sendSequence.fetch_add(1);
        keptPing.activityWord = word;
        const std::lock_guard lock(socketMutex);
        if (sessionKey) {
            (void)socket->sendAes(keptPing.pack(), *sessionKey);
        }
    }
    inbox.post([this, serverTime = ping.time] { ui->syncClock(serverTime); });
}

void GameScreen::acceptHandover(BinaryData& record, const NetAddress& source, ReceiveRun& run) {
    AesHandoverMsg msg;
    if (!msg.unpack(record)) {
        printLine("GS error unpacking handover");
        return;
    }
    sendAckId(msg.id);
    // A server may repeat an old hand-over; only a later stamp from the same
    // server moves the player.
    const std::pair<uint32_t, uint16_t> from{source.ip, source.port};
    const auto stored = handoverStamps.find(from);
    if (stored != handoverStamps.end() && !(msg.handoverStamp > stored->second)) {
        return;
    }
    handoverStamps[from] = msg.handoverStamp;
    std::string name;
    {
        const std::lock_guard<OrderedMutex> lock(gameStateMutex);
        name = player.name;
    }
    handover(msg, name);
    run.firstMessage = true;
}
