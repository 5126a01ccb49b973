/*
 * Holds the process-wide login socket, its send lock and the login session key, and implements the
 * datagram transport. Every connect and bind goes through openHandle, which replaces any existing
 * handle and resets the per-handle flags. The peer is written twice: as a plain field for sends,
 * and packed into an atomic so the receiving thread can read it without the send lock. Each
 * receive takes one whole datagram into a buffer of at least MAX_DATAGRAM_SIZE and records its
 * sender in lastSender.
 */
#include "net/udp_socket.h"

#include <mutex>
#include <vector>

#include "net/aes_key.h"
#include "net/socket_address.h"
#include "net/socket_log.h"

UdpSocket loginSocket;
OrderedMutex socketMutex{LockRank::Socket, "socketMutex"};

namespace {

// The key and its lock, made on first use: the first reader may come before
// any login, and nothing at static initialisation needs a key.
struct SessionKey {
    std::mutex mutex;
    AesKey key;
};

SessionKey& sessionKey() {
    // A function-local static is initialised on the first call, thread-safely by the language, and
    // lives until process exit.
    static SessionKey held;
    return held;
}

}  // namespace

void setLoginSessionKey(const AesKey& key) {
    SessionKey& held = sessionKey();
    const std::lock_guard<std::mutex> lock(held.mutex);
    held.key = key;
}

AesKey loginSessionKey() {
    SessionKey& held = sessionKey();
    const std::lock_guard<std::mutex> lock(held.mutex);
    // Returning by value under the lock means the caller's copy is complete before a concurrent
    // setLoginSessionKey can overwrite the key.
    return held.key;
}

UdpSocket::UdpSocket() {
    shutdownOnClose = false;
    datagrams = true;
}

void UdpSocket::openHandle() {
    // A second connect on the shared socket must not leak the first handle.
    closeHandle();
    // The new handle is not bound until bind sets this again, and the send, receive and length
    // state of the old handle is cleared below.
    bound = false;
    handle = netSocket(NetKind::Datagram);
    if (handle == kNoNetHandle) {
        socketLog(": UdpSocket error: socket creation failed with ", netLastError());
        return;
    }
    sent = false;
    received = false;
    rxLength = 0;
    isOpen = true;
}

void UdpSocket::connectTo(const std::string& addressText, const std::string& portText) {
    connectToAddress(makeAddress(addressText, portFromText(portText)));
}

NetHandle UdpSocket::connectToPort(const std::string& addressText, uint16_t port) {
    connectToAddress(makeAddress(addressText, port));
    return handle;
}

void UdpSocket::connectToAddress(const NetAddress& address) {
    // The peer changes before the handle is made, so it stays changed even when creation fails and
    // isOpen remains false.
    setPeerAddress(address);
    openHandle();
}

void UdpSocket::setPeer(const std::string& addressText, const std::string& portText) {
    setPeerAddress(makeAddress(addressText, portFromText(portText)));
}

void UdpSocket::setPeerAddress(const NetAddress& address) {
    peer = address;
    // For example, ip 0x0A000001 with port 0x1F90 packs as 0x1_1F90_0A000001, bit 48 being
    // kPeerSet; relaxed order suffices because only this one value is carried.
    receivePeer.store(kPeerSet | uint64_t{address.port} << 32 | address.ip,
                      std::memory_order_relaxed);
}

std::optional<NetAddress> UdpSocket::rxPeer() const {
    const uint64_t packed = receivePeer.load(std::memory_order_relaxed);
    // The flag bit is what tells a peer of ip 0 and port 0 apart from no peer at all.
    if ((packed & kPeerSet) == 0) {
        return std::nullopt;
    }
    NetAddress address;
    address.ip = static_cast<uint32_t>(packed);
    address.port = static_cast<uint16_t>(packed >> 32);
    return address;
}

bool UdpSocket::bind(const std::string& addressText, uint16_t port) {
    localAddress = makeAddress(addressText, port);
    openHandle();
    if (!isOpen || !netBind(handle, localAddress)) {
        socketLog(": UdpSocket error: unable to bind");
        // A failed bind closes the handle again, so the socket is never left open but unbound.
        closeHandle();
        return false;
    }
    // The local address is read back so that a port of 0 is replaced by the one the system chose.
    netLocalAddress(handle, &localAddress);
    bound = true;
    return true;
}

bool UdpSocket::bindFromStrings(const std::string& addressText, const std::string& portText) {
    return bind(addressText, portFromText(portText));
}

bool UdpSocket::bindToIp(const std::string& addressText) {
    NetAddress address = makeAddress(addressText, 0);
    // Unlike bind, this works on the current handle without opening a new one, and port 0 lets the
    // system pick.
    if (!netBind(handle, address)) {
        socketLog(": UdpSocket error: bindToIp failed");
        return false;
    }
    return true;
}

uint64_t UdpSocket::sendRaw(const uint8_t* frame, uint64_t length) {
    if (!canSend(length, "UDP")) {
        return 0;
    }
    const long long n = netSendTo(handle, frame, length, peer);
    sent = true;
    if (n < 0) {
        socketLog(": UDP error: send failed with ", netLastError());
        return 0;
    }
    return static_cast<uint64_t>(n);
}

uint64_t UdpSocket::recvRaw(uint8_t* dest, uint64_t capacity) {
    // Smaller buffers are refused because a datagram that does not fit would be cut short by the
    // receive.
    if (capacity < MAX_DATAGRAM_SIZE) {
        socketLog(": UDP error: recv requires larger buffer");
        return 0;
    }
    // Every successful receive overwrites lastSender with the datagram's source address.
    const long long n = netRecvFrom(handle, dest, MAX_DATAGRAM_SIZE, &lastSender);
    if (n < 0) {
        rxError = netLastError();
        if (!(ignoreConnReset && rxError == NET_ECONNRESET)) {
            socketLog(": UDP error: recv failed with ", rxError);
        }
        return 0;
    }
    return static_cast<uint64_t>(n);
}

NetAddress UdpSocket::blockingRxServer() {
    if (!isOpen) {
        socketLog(": UDP error: cannot get client, socket not open");
        return {};
    }
    if (!bound) {
        socketLog(": UDP error: clients should not wait for clients");
        return {};
    }
    // The scratch buffer is exactly MAX_DATAGRAM_SIZE, meeting recvRaw's minimum; its payload is
    // dropped once the sender is known.
    std::vector<uint8_t> scratch(MAX_DATAGRAM_SIZE);
    blockingRx(scratch.data(), scratch.size());
    return lastSender;
}
