#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/private_rsa_key.h"
#include "net/public_rsa_key.h"
#include "net/socket.h"
#include "platform/net/net_handle.h"
#include "support/common/manual_clock.h"

using Bytes = std::vector<uint8_t>;

Bytes fromHex(const std::string& hex);
std::string toHex(const uint8_t* bytes, uint64_t n);
inline std::string toHex(const Bytes& b) {
    return toHex(b.data(), b.size());
}
Bytes bytesOf(const BinaryData& record);
// The chunks one behind the other.
Bytes concat(std::initializer_list<Bytes> chunks);

// One frame as the wire carries it, built here byte by byte.
Bytes frameBytes(const Bytes& payload, uint16_t number, uint8_t index, uint8_t count);

// A socket whose transport is a script: recvRaw hands out the queued chunks in
// order, sendRaw records frames (and fails from a chosen frame on). Given a
// manual clock, its receive limits run on that clock and waiting for data
// moves it instead of sleeping, so time-limited receives run instantly.
class ScriptedSocket : public Socket {
public:
    explicit ScriptedSocket(ManualClock* clock = nullptr) : clock_(clock) { isOpen = true; }
    ~ScriptedSocket() override { isOpen = false; }

    void queue(const Bytes& chunk) { chunks.push_back(chunk); }
    void close() { isOpen = false; }
    uint64_t send(const uint8_t* bytes, uint64_t size, uint64_t fragment) {
        return sendFragments(bytes, size, fragment);
    }

    uint64_t sendRaw(const uint8_t* frame, uint64_t length) override;
    uint64_t recvRaw(uint8_t* dest, uint64_t capacity) override;

    std::deque<Bytes> chunks;
    std::vector<Bytes> frames;
    // Frames from this index on fail to send (-1: none fail).
    int failFromFrame = -1;
    int recvCalls = 0;

protected:
    int waitReadable(double seconds) override;
    [[nodiscard]] double steadySeconds() const override;

private:
    ManualClock* clock_;
};

// A plain datagram socket of the platform layer bound to 127.0.0.1, to see
// exactly what goes on the wire.
class RawUdpEndpoint {
public:
    RawUdpEndpoint();
    ~RawUdpEndpoint();
    RawUdpEndpoint(const RawUdpEndpoint&) = delete;
    RawUdpEndpoint& operator=(const RawUdpEndpoint&) = delete;

    [[nodiscard]] uint16_t port() const;
    // The next datagram within the limit; empty when none came.
    Bytes receive(double seconds, NetAddress* from = nullptr);
    void sendTo(uint16_t port, const Bytes& datagram);

private:
    NetHandle handle_ = kNoNetHandle;
    NetAddress address_;
};

// One generated key pair per test process (generation takes a while).
const PrivateRsaKey& testPrivateKey();
const PublicRsaKey& testPublicKey();
// A second, unrelated pair.
const PrivateRsaKey& otherPrivateKey();
const PublicRsaKey& otherPublicKey();

// A record of the given type holding the given payload bytes.
BinaryData recordOf(uint32_t type, const Bytes& payload);
