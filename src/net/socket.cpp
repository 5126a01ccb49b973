/*
 * Implements the send side and lifecycle of the shared socket. The constructor allocates a
 * one-frame send buffer and the receive buffer, and starts the system sockets once per process.
 * sendData splits a payload into fragments: each is framed by writeFrame into txBuffer under one
 * message number from the process-wide counter, then handed to the subclass's sendRaw. closeHandle
 * shuts down only the directions used and closes the handle. Fragment and message limits are read
 * once and cached, and waitReadable and steadySeconds give the receive side its timed waits.
 */
#include "net/socket.h"

#include <cstring>
#include <mutex>

#include "core/config_mgr.h"
#include "net/socket_log.h"
#include "platform/perf_counter.h"

namespace {

// A function-local static, constructed on the first call.
std::mutex& sendCounterMutex() {
    static std::mutex m;
    return m;
}

// Read and advanced only under sendCounterMutex, in takeMessageNumber.
uint16_t messageCounter = 0;

}  // namespace

uint16_t takeMessageNumber() {
    const std::lock_guard<std::mutex> lock(sendCounterMutex());
    // Post-increment hands out the old value, so the first number is 0, and 65535 wraps to 0.
    return messageCounter++;
}

// txBuffer holds exactly one datagram, the largest frame sendFragments ever builds.
Socket::Socket() : txBuffer(new uint8_t[MAX_DATAGRAM_SIZE]), rxBuffer(new uint8_t[RX_BUFFER_SIZE]) {
    initWinsock();
}

Socket::~Socket() {
    closeHandle();
}

bool Socket::canSend(uint64_t length, const char* transport) const {
    if (!isOpen) {
        socketLog(": ", transport, " error: cannot send, socket not open");
        return false;
    }
    if (length > MAX_DATAGRAM_SIZE) {
        socketLog(": ", transport, " error: send size too big ", length);
        return false;
    }
    return true;
}

void Socket::closeHandle() {
    if (!isOpen) {
        return;
    }
    // Only the directions actually used are shut down; for example, a socket that only sent gets
    // NetShutdown::Send.
    if (shutdownOnClose && (sent || received)) {
        const NetShutdown how = sent && received ? NetShutdown::Both
                                : sent           ? NetShutdown::Send
                                                 : NetShutdown::Receive;
        if (!netShutdown(handle, how)) {
            socketLog(": socket shutdown ", static_cast<const void*>(this), " failed with ",
                      netLastError());
        }
    }
    // A failed close is only logged: the handle is cleared and the socket marked closed all the
    // same.
    if (handle != kNoNetHandle && !netClose(handle)) {
        socketLog(": socket closed failed with ", netLastError());
    }
    handle = kNoNetHandle;
    isOpen = false;
}

void Socket::initWinsock() {
    static std::once_flag started;
    // A failed startup is logged once and never retried, because the call still completes the
    // once-flag.
    std::call_once(started, [] {
        if (!netStartup()) {
            writeErrorLine("TcpSocket error: WSAStartup failed");
        }
    });
}

uint64_t Socket::fragmentSize() {
    // Initialised once under the language's thread-safe static rule, so later configuration
    // changes are not seen.
    static const uint64_t size = fragmentSizeFromText(
        ConfigMgr::getInstance()->getValue(ConfigKey::SOCKET_SEND_FRAGMENT_SIZE).c_str());
    return size;
}

uint64_t Socket::maxMessageSize() {
    static const uint64_t size = maxMessageSizeFor(fragmentSize());
    return size;
}

uint64_t Socket::buildFrame(const uint8_t* payload, uint64_t n, uint16_t messageNumber,
                            uint8_t index, uint8_t count, uint8_t* out, uint64_t capacity) {
    // For example, a 100-byte payload needs 112 bytes of out.
    const uint64_t length = n + FRAME_META_SIZE;
    if (capacity < length) {
        socketLog(": socket error: out buf not big enough, ", " inDataSize ", n, " outDataSize ",
                  capacity, " metaSize ", FRAME_META_SIZE, " fullSendSize ", length);
        return 0;
    }
    if (length > MAX_DATAGRAM_SIZE) {
        socketLog(": socket error: ", n, " too large to send");
        return 0;
    }
    return writeFrame(payload, n, messageNumber, index, count, out, capacity);
}

uint64_t Socket::sendData(const uint8_t* bytes, uint64_t size) {
    return sendFragments(bytes, size, fragmentSize());
}

uint64_t Socket::sendFragments(const uint8_t* bytes, uint64_t size, uint64_t fragment) {
    // The number is taken before the checks, so a rejected send still uses one.
    const uint16_t number = takeMessageNumber();
    if (size == 0 || fragment == 0) {
        return 0;
    }
    // This is a ceiling division: 130000 bytes in 65000-byte fragments give 2, and 130001 bytes
    // give 3.
    const uint64_t count = size / fragment + (size % fragment != 0 ? 1 : 0);
    // The frame has one byte for the index and the count: a longer message
    // cannot be described, so none of it is sent.
    if (count > 255) {
        socketLogLine(true, ": error sendData sent 0 bytes, intended to send ", size);
        return 0;
    }
    uint64_t done = 0;
    for (uint64_t k = 0; done < size; ++k) {
        // Every fragment is full except possibly the last, which carries the remainder.
        const uint64_t len = size - done < fragment ? size - done : fragment;
        const uint64_t length = len + FRAME_META_SIZE;
        if (length > MAX_DATAGRAM_SIZE) {
            socketLog(": socket error: out buf not big enough, ", " inDataSize ", len,
                      " outDataSize ", MAX_DATAGRAM_SIZE, " metaSize ", FRAME_META_SIZE,
                      " fullSendSize ", length);
            socketLogLine(true, ": error sendData sent 0 bytes, intended to send ", size);
            return 0;
        }
        // k stays below count, which is at most 255, so both fit the frame's one-byte fields.
        writeFrame(bytes + done, len, number, static_cast<uint8_t>(k), static_cast<uint8_t>(count),
                   txBuffer.get(), MAX_DATAGRAM_SIZE);
        // A message the receiver cannot complete is no message: anything short
        // of every fragment going out whole is a failed send.
        if (sendRaw(txBuffer.get(), length) != length) {
            return 0;
        }
        done += len;
    }
    return size;
}

uint64_t Socket::sendPlain(const BinaryData& record) {
    return sendData(record.buffer(), record.fullSize());
}

int Socket::waitReadable(double seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    const long whole = static_cast<long>(seconds);
    // For example, 2.5 seconds becomes 2 whole seconds and 500000 microseconds.
    const long micro = static_cast<long>((seconds - static_cast<double>(whole)) * 1000000.0);
    const int r = netWaitReadable(handle, whole, micro);
    if (r < 0) {
        // Only a failed wait records its error, on the receive side's rxError.
        rxError = netLastError();
    }
    return r;
}

double Socket::steadySeconds() const {
    // Counter ticks divided by ticks per second give seconds.
    return static_cast<double>(platform::perfCounter()) /
           static_cast<double>(platform::perfFrequency());
}

