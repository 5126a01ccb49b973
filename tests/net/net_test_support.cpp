/*
 * Builds the bytes and endpoints the transport tests use: hex conversion, frames with a length
 * header and a checksum trailer, a loopback UDP endpoint, and two RSA key pairs made once per
 * process. ScriptedSocket records the frames it sends and returns queued chunks when read; with a
 * clock set, waiting moves fake time forward instead of sleeping.
 */
#include "net/net_test_support.h"

#include <cstdio>
#include <cstring>

#include "net/socket_address.h"

// Two hex digits per byte; a trailing odd digit is ignored.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Lowercase, two digits per byte.
std::string toHex(const uint8_t* bytes, uint64_t n) {
    std::string out;
    char two[3];
    for (uint64_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// The whole record, header included.
Bytes bytesOf(const BinaryData& record) {
    return Bytes(record.buffer(), record.buffer() + record.fullSize());
}

Bytes concat(std::initializer_list<Bytes> chunks) {
    Bytes out;
    for (const Bytes& p : chunks) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Frame layout: three fixed bytes, a big-endian total length, a zero, the little-endian number,
// index and count, the payload from byte 10, and a two-byte checksum; total length is payload plus
// 12.
Bytes frameBytes(const Bytes& payload, uint16_t number, uint8_t index, uint8_t count) {
    const size_t length = payload.size() + 12;
    Bytes f(length);
    f[0] = 0x1F;
    f[1] = 0xA5;
    f[2] = 0xF8;
    f[3] = static_cast<uint8_t>(length >> 8);
    f[4] = static_cast<uint8_t>(length);
    f[5] = 0;
    f[6] = static_cast<uint8_t>(number);
    f[7] = static_cast<uint8_t>(number >> 8);
    f[8] = index;
    f[9] = count;
    for (size_t i = 0; i < payload.size(); ++i) {
        f[10 + i] = payload[i];
    }
    // The checksum is the 16-bit two's complement of the sum of each payload byte XOR its index,
    // big-endian. Example: payload 01 02 sums (1^0)+(2^1)=4, giving FF FC.
    unsigned sum = 0;
    for (size_t i = 0; i < payload.size(); ++i) {
        sum += payload[i] ^ static_cast<unsigned>(i);
    }
    const unsigned check = (0x10000u - (sum & 0xFFFFu)) & 0xFFFFu;
    f[length - 2] = static_cast<uint8_t>(check >> 8);
    f[length - 1] = static_cast<uint8_t>(check);
    return f;
}

// Marks sent even when closed; once failFromFrame frames exist, each send stores an empty frame
// and returns 0, so every later send fails too.
uint64_t ScriptedSocket::sendRaw(const uint8_t* frame, uint64_t length) {
    sent = true;
    if (!isOpen) {
        return 0;
    }
    if (failFromFrame >= 0 && static_cast<int>(frames.size()) >= failFromFrame) {
        frames.emplace_back();
        return 0;
    }
    frames.emplace_back(frame, frame + length);
    return length;
}

// One queued chunk per call, cut to capacity; an empty queue reads as a reset connection.
uint64_t ScriptedSocket::recvRaw(uint8_t* dest, uint64_t capacity) {
    ++recvCalls;
    if (chunks.empty()) {
        rxError = NET_ECONNRESET;
        return 0;
    }
    Bytes chunk = chunks.front();
    chunks.pop_front();
    const uint64_t n = chunk.size() < capacity ? chunk.size() : capacity;
    std::memcpy(dest, chunk.data(), n);
    return n;
}

double ScriptedSocket::steadySeconds() const {
    return clock_ != nullptr ? static_cast<double>(clock_->nowMs()) / 1000.0
                             : Socket::steadySeconds();
}

// With a clock and nothing queued, the clock moves by the wait in milliseconds plus one, so 0.25 s
// advances it 251 ms.
int ScriptedSocket::waitReadable(double seconds) {
    if (!isOpen) {
        return -1;
    }
    if (!chunks.empty()) {
        return 1;
    }
    if (clock_ != nullptr) {
        clock_->advance(static_cast<uint64_t>(seconds * 1000.0) + 1);
    }
    return 0;
}


// Binding to port 0 lets the system pick a free port, which is then read back into address_.
RawUdpEndpoint::RawUdpEndpoint() {
    handle_ = netSocket(NetKind::Datagram);
    netBind(handle_, makeAddress("127.0.0.1", 0));
    netLocalAddress(handle_, &address_);
}

RawUdpEndpoint::~RawUdpEndpoint() {
    if (handle_ != kNoNetHandle) {
        netClose(handle_);
    }
}

uint16_t RawUdpEndpoint::port() const {
    return getPort(address_);
}

Bytes RawUdpEndpoint::receive(double seconds, NetAddress* from) {
    const long whole = static_cast<long>(seconds);
    // The wait is split into whole seconds and microseconds, so 1.5 s becomes 1 s and 500000 µs.
    if (netWaitReadable(handle_, whole, static_cast<long>((seconds - whole) * 1e6)) != 1) {
        return {};
    }
    // Larger than any UDP datagram; a failed receive gives an empty result.
    Bytes buffer(70000);
    const long long n = netRecvFrom(handle_, buffer.data(), buffer.size(), from);
    buffer.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return buffer;
}

void RawUdpEndpoint::sendTo(uint16_t port, const Bytes& datagram) {
    netSendTo(handle_, datagram.data(), datagram.size(), makeAddress("127.0.0.1", port));
}

namespace {

struct KeyPair {
    PrivateRsaKey priv;
    PublicRsaKey pub;
    KeyPair() : priv(generateRandomKeyPair()), pub(getPub(priv)) {}
};

// Function-local statics: each pair is generated on first use and shared afterwards, the two pairs
// differing so tests can use a key that does not match.
const KeyPair& firstPair() {
    static const KeyPair pair;
    return pair;
}

const KeyPair& secondPair() {
    static const KeyPair pair;
    return pair;
}

}  // namespace

const PrivateRsaKey& testPrivateKey() {
    return firstPair().priv;
}
const PublicRsaKey& testPublicKey() {
    return firstPair().pub;
}
const PrivateRsaKey& otherPrivateKey() {
    return secondPair().priv;
}
const PublicRsaKey& otherPublicKey() {
    return secondPair().pub;
}

BinaryData recordOf(uint32_t type, const Bytes& payload) {
    return BinaryData(type, payload.size(), payload.data());
}
