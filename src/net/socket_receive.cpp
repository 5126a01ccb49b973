#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "net/escaped_text.h"
#include "net/msg_type.h"
#include "net/socket.h"
#include "net/socket_address.h"
#include "net/socket_log.h"

// The end of a time-limited receive, on the socket's steady clock.
struct Socket::Deadline {
    const Socket* socket;
    double end;
    // The transport was just seen readable: the next read needs no wait.
    mutable bool readable = false;
    [[nodiscard]] double remaining() const { return end - socket->steadySeconds(); }
};

// What a frame is to the message being collected.
enum class Socket::Turn {
    // Nothing is collected, or the frame is of the collected message's
    // sender: the number decides.
    Own,
    // Of someone else: dropped.
    Stray,
    // The peer's, while someone else's message is collected: that message
    // gives way.
    PeerFirst,
};

namespace {

std::string headerHex(const FrameHeader& h) {
    uint8_t raw[sizeof(FrameHeader)];
    std::memcpy(raw, &h, sizeof raw);
    std::string text;
    char two[3];
    for (const uint8_t b : raw) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

// The fragments of one message, kept where they arrive: one behind the other
// in the caller's buffer, so a message that comes in index order (nearly
// every one) is complete in place without a copy. A fragment that no longer
// fits there (fragments longer than the buffer together) waits in a spill
// buffer. join() puts everything in index order.
class Reassembly {
public:
    Reassembly(uint8_t* buffer, uint64_t size) : dest(buffer), capacity(size) {}

    // Where the next fragment can be received in place, and how much fits.
    [[nodiscard]] uint8_t* next() const { return dest + used; }
    [[nodiscard]] uint64_t room() const { return capacity - used; }
    [[nodiscard]] unsigned count() const { return distinct; }

    // Records the fragment of length bytes just received at next(); a repeated
    // index replaces the earlier fragment.
    void keepInPlace(uint8_t index, uint64_t length) {
        note(index);
        pieces[index] = {used, length, false};
        used += length;
    }
    // Records a fragment received elsewhere.
    void keepCopy(uint8_t index, const uint8_t* bytes, uint64_t length) {
        if (length <= room()) {
            if (length > 0) {
                std::memcpy(next(), bytes, length);
            }
            keepInPlace(index, length);
            return;
        }
        note(index);
        inOrder = false;
        pieces[index] = {spill.size(), length, true};
        spill.insert(spill.end(), bytes, bytes + length);
    }
    void clear() {
        used = 0;
        distinct = 0;
        inOrder = true;
        present.fill(0);
        spill.clear();
    }
    // Writes the fragments to the front of the buffer in ascending index
    // order, never past its capacity; the bytes written.
    uint64_t join() {
        if (inOrder) {
            return used;
        }
        std::vector<uint8_t> ordered;
        for (unsigned index = 0; index < 256 && ordered.size() < capacity; ++index) {
            if (!has(static_cast<uint8_t>(index))) {
                continue;
            }
            const Piece& piece = pieces[index];
            const uint8_t* from = (piece.spilled ? spill.data() : dest) + piece.offset;
            const uint64_t n = std::min(piece.length, capacity - ordered.size());
            ordered.insert(ordered.end(), from, from + n);
        }
        if (!ordered.empty()) {
            std::memcpy(dest, ordered.data(), ordered.size());
        }
        return ordered.size();
    }

private:
    struct Piece {
        uint64_t offset;
        uint64_t length;
        bool spilled;
    };

    [[nodiscard]] bool has(uint8_t index) const {
        return (present[index / 64] >> (index % 64) & 1) != 0;
    }
    // Counts a new index; the pieces stay in order only while indexes come
    // as 0, 1, 2, ... each once.
    void note(uint8_t index) {
        if (has(index)) {
            inOrder = false;
            return;
        }
        inOrder = inOrder && index == distinct;
        present[index / 64] |= uint64_t{1} << (index % 64);
        ++distinct;
    }

    uint8_t* dest;
    uint64_t capacity;
    uint64_t used = 0;
    unsigned distinct = 0;
    bool inOrder = true;
    std::array<uint64_t, 4> present{};
    // Valid for the indexes in present; left uninitialised otherwise.
    Piece pieces[256];
    std::vector<uint8_t> spill;
};

// A fragment fits a message when its index lies inside its count and, while a
// message is being collected, its count is that message's.
bool fragmentFits(const FrameHeader& h, bool collecting, uint8_t expectedCount) {
    if (h.fragmentIndex >= h.fragmentCount) {
        socketLog(": socket error: fragment ", unsigned{h.fragmentIndex}, " of ",
                  unsigned{h.fragmentCount}, " in pkt ", h.messageNumber, ", discarding");
        return false;
    }
    if (collecting && h.fragmentCount != expectedCount) {
        socketLog(": socket error: pkt ", h.messageNumber, " fragment count changed from ",
                  unsigned{expectedCount}, " to ", unsigned{h.fragmentCount}, ", discarding");
        return false;
    }
    return true;
}

// A sender's address in a log line: it came from the wire, so it is written
// escaped like every outside text. Formatted only when the line is written.
struct EscapedAddress {
    const NetAddress& address;
};

std::ostream& operator<<(std::ostream& out, const EscapedAddress& escaped) {
    std::ostringstream text;
    text << escaped.address;
    return out << EscapedText{text.str()};
}

// A buffer of at least n bytes (1 at least) that lives with the socket, so a
// receive loop does not allocate and fault in fresh pages on every message.
std::vector<uint8_t>& reusable(std::vector<uint8_t>& buffer, uint64_t n) {
    if (buffer.size() < n || buffer.empty()) {
        buffer.resize(n > 0 ? n : 1);
    }
    return buffer;
}

}  // namespace

NetAddress Socket::rxSender() const {
    return {};
}

std::optional<NetAddress> Socket::rxPeer() const {
    return std::nullopt;
}

Socket::Turn Socket::sortFrontFrame(const FrameHeader& h, uint64_t length, bool collecting,
                                    const NetAddress& collector, uint16_t number,
                                    NetAddress* sender) {
    *sender = rxSender();
    if (!collecting || *sender == collector) {
        return Turn::Own;
    }
    const std::optional<NetAddress> peer = rxPeer();
    if (peer && *sender == *peer) {
        socketLog(": socket error: stray pkt ", number, " from ", EscapedAddress{collector},
                  " gives way to pkt ", h.messageNumber, " of the peer");
        return Turn::PeerFirst;
    }
    socketLog(": socket error: stray pkt ", h.messageNumber, " from ", EscapedAddress{*sender},
              " while collecting pkt ", number, ", discarding its datagram");
    // A stray datagram is dropped whole: what follows the frame is the same
    // stranger's, and would cost a line and a look each. On a stream (one
    // sender) only the frame goes.
    if (datagrams) {
        rxLength = 0;
    } else {
        dropFront(length);
    }
    return Turn::Stray;
}

bool Socket::magicAt(uint64_t pos) const {
    return rxLength >= pos + 3 && std::memcmp(rxBuffer.get() + pos, FRAME_MAGIC, 3) == 0;
}

uint64_t Socket::frontFrameLength() const {
    return static_cast<uint64_t>(rxBuffer[3]) << 8 | rxBuffer[4];
}

void Socket::dropFront(uint64_t count) {
    if (count >= rxLength) {
        rxLength = 0;
        return;
    }
    std::memmove(rxBuffer.get(), rxBuffer.get() + count, rxLength - count);
    rxLength -= count;
}

void Socket::resyncRx() {
    if (rxLength < 3 || magicAt(0)) {
        return;
    }
    socketLog(": socket error: front rx fail");
    for (uint64_t i = 1; i + 2 < rxLength; ++i) {
        if (magicAt(i)) {
            dropFront(i);
            return;
        }
    }
    // The last two bytes may begin a magic that the next receive completes.
    dropFront(rxLength - 2);
}

bool Socket::checkFrame() {
    if (rxLength < FRAME_META_SIZE) {
        socketLog(": socket error: buf too small for checking");
        return false;
    }
    const uint64_t length = frontFrameLength();
    bool good = false;
    if (length >= FRAME_META_SIZE && length <= rxLength) {
        const uint16_t stored =
            static_cast<uint16_t>(rxBuffer[length - 2] << 8 | rxBuffer[length - 1]);
        good = stored == frameChecksum(rxBuffer.get() + 10, length - FRAME_META_SIZE);
    }
    if (good) {
        return true;
    }
    socketLog(": socket error: checksum failed");
    rxBuffer[0] = 0xE0;
    resyncRx();
    return false;
}

FrameHeader Socket::blockingRx(uint8_t* dest, uint64_t capacity) {
    bool failed = false;
    return receiveFrame(dest, capacity, nullptr, &failed);
}

FrameHeader Socket::receiveFrame(uint8_t* dest, uint64_t capacity, const Deadline* deadline,
                                 bool* transportFailed) {
    FrameHeader h;
    if (!frontFrame(capacity, deadline, transportFailed, &h)) {
        return {};
    }
    if (h.payloadLength > 0) {
        std::memcpy(dest, rxBuffer.get() + 10, h.payloadLength);
    }
    dropFront(frontFrameLength());
    return h;
}

bool Socket::frontFrame(uint64_t capacity, const Deadline* deadline, bool* transportFailed,
                        FrameHeader* header) {
    *transportFailed = false;
    if (capacity == 0) {
        socketLog(": blockingRx: max ", 0);
        return false;
    }
    if (!isOpen) {
        socketLog(": socket error: cannot rx, socket not open");
        return false;
    }
    // A frame that will be discarded anyway (length below 12 or a payload
    // beyond capacity) is not waited for.
    const auto frameKnownBad = [&] {
        if (rxLength < FRAME_META_SIZE) {
            return false;
        }
        const uint64_t length = frontFrameLength();
        return length < FRAME_META_SIZE || length - FRAME_META_SIZE > capacity;
    };
    const auto frameBuffered = [&] {
        return rxLength >= FRAME_META_SIZE && rxLength >= frontFrameLength();
    };
    for (;;) {
        if (datagrams && rxLength > 0) {
            // What is left of the last datagram: no later datagram adds to
            // it, so it holds a whole frame now or it is dropped.
            if (!magicAt(0)) {
                resyncRx();
            }
            if (frameBuffered() || frameKnownBad()) {
                break;
            }
            socketLog(": socket error: discarding ", rxLength,
                      " bytes of a datagram that hold no whole frame");
            rxLength = 0;
        }
        if (!datagrams && (frameBuffered() || frameKnownBad())) {
            break;
        }
        if (rxLength > MAX_DATAGRAM_SIZE) {
            socketLog(": socket error: should never get here");
            rxLength = 0;
            return false;
        }
        if (deadline != nullptr && !deadline->readable) {
            // The time-limited receive never blocks in recvRaw: it reads only
            // what has arrived, and gives up (keeping the buffered bytes for
            // the next call) when the time is over.
            const double left = deadline->remaining();
            if (left <= 0) {
                return false;
            }
            const int ready = waitReadable(left);
            if (ready < 0) {
                socketLog(": rxWithTimeout error: select failed with ", rxError);
                *transportFailed = true;
                return false;
            }
            if (ready == 0) {
                return false;
            }
        }
        if (deadline != nullptr) {
            deadline->readable = false;
        }
        const uint64_t count = recvRaw(rxBuffer.get() + rxLength, RX_BUFFER_SIZE - rxLength);
        bytesReceived += count;
        if (count == 0) {
            if (ignoreConnReset && rxError == NET_ECONNRESET) {
                continue;
            }
            socketLog(": socket error: recv did not return data ", rxError);
            *transportFailed = true;
            break;
        }
        received = true;
        rxLength += count;
        if (rxLength >= 3 && !magicAt(0)) {
            resyncRx();
        }
    }
    if (rxLength >= FRAME_META_SIZE) {
        const uint64_t length = frontFrameLength();
        if (length < FRAME_META_SIZE || length - FRAME_META_SIZE > capacity) {
            socketLog(": socket error: unable to return ", "partial message, discarding");
            rxLength = 0;
            return false;
        }
    }
    if (!checkFrame()) {
        dropFront(3);
        return false;
    }
    const uint8_t* frame = rxBuffer.get();
    FrameHeader& h = *header;
    std::memcpy(h.magic, frame, 3);
    h.payloadLength = static_cast<uint16_t>(frontFrameLength() - FRAME_META_SIZE);
    h.reserved = frame[5];
    h.messageNumber = static_cast<uint16_t>(frame[6] << 8 | frame[7]);
    h.fragmentIndex = frame[8];
    h.fragmentCount = frame[9];
    return true;
}

FrameHeader Socket::blockingRxMessage(uint8_t* dest, uint64_t capacity) {
    Reassembly message(dest, capacity);
    bool collecting = false;
    uint16_t number = 0;
    uint8_t count = 0;
    NetAddress collector;
    for (;;) {
        bool failed = false;
        FrameHeader h;
        const bool delivered = frontFrame(capacity, nullptr, &failed, &h);
        const uint64_t length = delivered ? frontFrameLength() : 0;
        if (h.fragmentCount == 0) {
            // A closed socket or a failing transport will not deliver the rest.
            if (!isOpen || failed || capacity == 0) {
                return {};
            }
            socketLog(": rxed 0 fragment packet (0x", headerHex(h), "), discarding");
            if (delivered) {
                dropFront(length);
            }
            continue;
        }
        NetAddress sender;
        const Turn turn = sortFrontFrame(h, length, collecting, collector, number, &sender);
        if (turn == Turn::Stray) {
            continue;
        }
        if (turn == Turn::PeerFirst) {
            message.clear();
            collecting = false;
        }
        if (collecting && h.messageNumber != number) {
            socketLog(": pkt ", number, " interrupted by another ", h.messageNumber,
                      ", discarding");
            message.clear();
            collecting = false;
        }
        if (!fragmentFits(h, collecting, count)) {
            dropFront(length);
            continue;
        }
        number = h.messageNumber;
        count = h.fragmentCount;
        collector = sender;
        collecting = true;
        message.keepCopy(h.fragmentIndex, rxBuffer.get() + 10, h.payloadLength);
        dropFront(length);
        if (message.count() == count) {
            FrameHeader whole;
            std::memcpy(whole.magic, FRAME_MAGIC, 3);
            whole.payloadLength = static_cast<uint16_t>(message.join());
            whole.messageNumber = number;
            whole.fragmentIndex = 0;
            whole.fragmentCount = 1;
            return whole;
        }
    }
}

uint64_t Socket::rxWithTimeout(uint8_t* dest, uint64_t minimum, uint64_t capacity, double seconds) {
    if (!isOpen) {
        return 0;
    }
    Deadline deadline{this, steadySeconds() + seconds};
    uint64_t expected = 1;
    uint64_t seen = 0;
    // What may still be received: every frame of the collected message's
    // sender takes from it, kept or not, so the kept fragments always fit
    // the caller's buffer and each is copied straight into it. A stray takes
    // nothing.
    uint64_t room = capacity;
    bool recording = false;
    uint16_t number = 0;
    NetAddress collector;
    Reassembly message(dest, capacity);
    while ((seen < minimum || expected > message.count()) && deadline.remaining() > 0) {
        // A stranger's message may still give way to the peer's, which may
        // need the whole capacity.
        const std::optional<NetAddress> peer = rxPeer();
        const bool mayGiveWay = recording && peer && *peer != collector;
        if (room == 0 && !mayGiveWay) {
            break;  // the rest of the message cannot fit
        }
        deadline.readable = false;
        if (rxLength == 0) {
            const int ready = waitReadable(deadline.remaining());
            if (ready < 0) {
                socketLog(": rxWithTimeout error: select failed with ", rxError);
                if (!isOpen) {
                    break;
                }
                continue;
            }
            if (ready == 0) {
                continue;
            }
            // The read below takes what made the socket readable, an empty
            // datagram included, so that cannot keep it readable.
            deadline.readable = true;
        }
        bool failed = false;
        FrameHeader h;
        // A frame beyond the room is not waited for, unless it may be the
        // peer's taking a stranger's place. A datagram is here whole, and
        // whether its frame has to fit the room depends on whose it is.
        if (!frontFrame(datagrams || mayGiveWay ? capacity : room, &deadline, &failed, &h)) {
            continue;
        }
        const uint64_t length = frontFrameLength();
        if (h.fragmentCount == 0) {
            dropFront(length);
            continue;
        }
        NetAddress sender;
        const Turn turn = sortFrontFrame(h, length, recording, collector, number, &sender);
        if (turn == Turn::Stray) {
            continue;
        }
        if (turn == Turn::PeerFirst) {
            message.clear();
            recording = false;
            expected = 1;
            seen = 0;
            room = capacity;
        }
        if (h.payloadLength > room) {
            socketLog(": socket error: unable to return ", "partial message, discarding");
            rxLength = 0;
            continue;
        }
        if (!recording || h.messageNumber == number) {
            if (fragmentFits(h, recording, static_cast<uint8_t>(expected))) {
                if (h.payloadLength > 0) {
                    std::memcpy(message.next(), rxBuffer.get() + 10, h.payloadLength);
                }
                message.keepInPlace(h.fragmentIndex, h.payloadLength);
                number = h.messageNumber;
                collector = sender;
                expected = h.fragmentCount;
                seen += h.payloadLength;
                recording = true;
            }
        } else {
            socketLog(": socket error: pkt ", number, " interrupted by ", h.messageNumber,
                      " ignoring latter");
        }
        room -= h.payloadLength;
        dropFront(length);
    }
    if (!recording || message.count() != expected) {
        return 0;
    }
    return message.join();
}

BinaryData Socket::rxPlainWithTimeout(double seconds) {
    const uint64_t capacity = maxMessageSize();
    std::vector<uint8_t>& buffer = reusable(messageScratch, capacity);
    const uint64_t n = rxWithTimeout(buffer.data(), 1, capacity, seconds);
    return n == 0 ? BinaryData(TYPE_TIMEOUT) : BinaryData(buffer.data(), n);
}

BinaryData Socket::rxRsaWithTimeout(const PrivateRsaKey& own, const PublicRsaKey* verify,
                                    double seconds, BinaryData* second) {
    const uint64_t capacity = maxMessageSize();
    std::vector<uint8_t>& buffer = reusable(messageScratch, capacity);
    const uint64_t n = rxWithTimeout(buffer.data(), 1, capacity, seconds);
    // One named result, so it is returned without a copy.
    BinaryData result =
        n == 0 ? BinaryData(TYPE_TIMEOUT) : decodeRsa(buffer.data(), n, own, verify);
    if (second != nullptr &&
        (result.getType() == TYPE_RSA_FAILURE || result.getType() == TYPE_DECRYPT_FAILURE)) {
        *second = BinaryData(buffer.data(), n);
    }
    return result;
}

BinaryData Socket::rxAesWithTimeout(const AesKey& key, double seconds, BinaryData* second) {
    const uint64_t capacity = maxMessageSize();
    std::vector<uint8_t>& buffer = reusable(messageScratch, capacity);
    const uint64_t n = rxWithTimeout(buffer.data(), 1, capacity, seconds);
    BinaryData result = n == 0 ? BinaryData(TYPE_TIMEOUT) : decodeAes(buffer.data(), n, key);
    if (second != nullptr && result.getType() == TYPE_DECRYPT_FAILURE) {
        *second = BinaryData(buffer.data(), n);
    }
    return result;
}

uint64_t Socket::rxDeferredWithTimeout(double seconds) {
    if (!deferredBuffer) {
        deferredBuffer.reset(new uint8_t[RX_BUFFER_SIZE]);
    }
    deferredLength = rxWithTimeout(deferredBuffer.get(), 1, maxMessageSize(), seconds);
    return deferredLength;
}

BinaryData Socket::rxPlain() {
    const uint64_t capacity = maxMessageSize();
    std::vector<uint8_t>& buffer = reusable(messageScratch, capacity);
    const FrameHeader h = blockingRxMessage(buffer.data(), capacity);
    return BinaryData(buffer.data(), h.payloadLength);
}

BinaryData Socket::rxRsa(const PrivateRsaKey& own, const PublicRsaKey* verify, BinaryData* second) {
    const uint64_t capacity = maxMessageSize();
    std::vector<uint8_t>& buffer = reusable(messageScratch, capacity);
    const FrameHeader h = blockingRxMessage(buffer.data(), capacity);
    BinaryData result = decodeRsa(buffer.data(), h.payloadLength, own, verify);
    if (second != nullptr &&
        (result.getType() == TYPE_RSA_FAILURE || result.getType() == TYPE_DECRYPT_FAILURE)) {
        *second = BinaryData(buffer.data(), h.payloadLength);
    }
    return result;
}

BinaryData Socket::rxAes(const AesKey& key, BinaryData* second) {
    const uint64_t capacity = maxMessageSize();
    std::vector<uint8_t>& buffer = reusable(messageScratch, capacity);
    const FrameHeader h = blockingRxMessage(buffer.data(), capacity);
    BinaryData result = decodeAes(buffer.data(), h.payloadLength, key);
    if (second != nullptr && result.getType() == TYPE_DECRYPT_FAILURE) {
        *second = BinaryData(buffer.data(), h.payloadLength);
    }
    return result;
}

uint64_t Socket::rxDeferred() {
    if (!deferredBuffer) {
        deferredBuffer.reset(new uint8_t[RX_BUFFER_SIZE]);
    }
    deferredLength = blockingRxMessage(deferredBuffer.get(), maxMessageSize()).payloadLength;
    return deferredLength;
}
