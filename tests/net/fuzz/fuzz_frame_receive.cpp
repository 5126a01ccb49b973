// Frame resynchronisation and reassembly on arbitrary received bytes.
//
// Input: one mode byte, one capacity byte, then chunks, each a 16-bit
// big-endian length and that many bytes; every chunk is what one transport
// receive hands over. The mode byte picks the receive (its value modulo 3)
// and the transport (a stream below 3 modulo 6, else datagrams); its value
// divided by 6 picks the senders: 0 sends every chunk from one sender, else
// its low bit gives the socket a peer (sender 0) and its higher bits name
// the sender (0 or 1) of each chunk in turn, five chunks a round.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "net/frame.h"
#include "net/socket.h"
#include "net/socket_log.h"
#include "support/common/manual_clock.h"

namespace {

class FuzzSocket : public Socket {
public:
    explicit FuzzSocket(ManualClock* clock) : clock_(clock) { isOpen = true; }
    ~FuzzSocket() override { isOpen = false; }

    uint64_t sendRaw(const uint8_t*, uint64_t length) override { return length; }
    uint64_t recvRaw(uint8_t* dest, uint64_t capacity) override {
        if (chunks.empty()) {
            rxError = NET_ECONNRESET;
            return 0;
        }
        const std::vector<uint8_t> chunk = chunks.front();
        chunks.pop_front();
        const uint64_t n = chunk.size() < capacity ? chunk.size() : capacity;
        if (n > 0) {
            std::memcpy(dest, chunk.data(), n);
        }
        lastChunk = n;
        sender.port = static_cast<uint16_t>(senderPattern >> (chunkIndex++ % 5) & 1);
        return n;
    }

    void keepDatagramBounds() { datagrams = true; }
    void setSenders(unsigned pattern) {
        peerSet = (pattern & 1) != 0;
        senderPattern = pattern >> 1;
    }

    std::deque<std::vector<uint8_t>> chunks;
    // The length of the chunk handed over last.
    uint64_t lastChunk = 0;

protected:
    [[nodiscard]] NetAddress rxSender() const override { return sender; }
    [[nodiscard]] std::optional<NetAddress> rxPeer() const override {
        return peerSet ? std::optional<NetAddress>(NetAddress{}) : std::nullopt;
    }
    // The limits run on the manual clock, which a wait moves instead of
    // sleeping.
    [[nodiscard]] double steadySeconds() const override {
        return static_cast<double>(clock_->nowMs()) / 1000.0;
    }
    int waitReadable(double seconds) override {
        if (chunks.empty()) {
            clock_->advance(static_cast<uint64_t>(seconds * 1000.0) + 1);
            return 0;
        }
        return 1;
    }

private:
    ManualClock* clock_;
    bool peerSet = false;
    unsigned senderPattern = 0;
    unsigned chunkIndex = 0;
    NetAddress sender;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    socketPrints = false;
    ManualClock clock;
    FuzzSocket socket(&clock);
    const uint8_t mode = data[0] % 3;
    const bool datagrams = data[0] % 6 >= 3;
    if (datagrams) {
        socket.keepDatagramBounds();
    }
    socket.setSenders(data[0] / 6u);
    // Capacities from 0 to 510, and the full message size.
    const uint64_t capacity = data[1] == 255 ? Socket::maxMessageSize() : data[1] * 2u;
    size_t pos = 2;
    while (pos + 2 <= size) {
        const size_t length = static_cast<size_t>(data[pos] << 8 | data[pos + 1]);
        pos += 2;
        const size_t n = length < size - pos ? length : size - pos;
        socket.chunks.emplace_back(data + pos, data + pos + n);
        pos += n;
    }
    std::vector<uint8_t> dest(capacity + 1, 0xEE);
    const uint8_t guard = 0xEE;
    for (int round = 0; round < 1000 && !socket.chunks.empty(); ++round) {
        uint64_t n = 0;
        if (mode == 0) {
            n = socket.rxWithTimeout(dest.data(), 1, capacity, 0.5);
        } else if (mode == 1) {
            n = socket.blockingRx(dest.data(), capacity).payloadLength;
        } else {
            n = socket.blockingRxMessage(dest.data(), capacity).payloadLength;
        }
        // Nothing is ever written past the capacity the caller gave.
        if (n > capacity || dest[capacity] != guard) {
            std::abort();
        }
        if (socket.getRxLength() > RX_BUFFER_SIZE) {
            std::abort();
        }
        // Datagrams are never joined: what is buffered is the rest of the
        // last one.
        if (datagrams && socket.getRxLength() > socket.lastChunk) {
            std::abort();
        }
    }
    return 0;
}
