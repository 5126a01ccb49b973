#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core/ordered_mutex.h"
#include "net/socket.h"
#include "platform/net/net_handle.h"

class AesKey;

// The transport the client opens: one datagram handle with a fixed peer.
// Sends go to the peer; receives accept whole messages from anyone and
// record the sender in lastSender (the caller decides whom to believe), and
// read each datagram on its own (see Socket::datagrams). The fragments of
// one message are taken from one sender only, and the peer's frames never
// wait behind another sender's message (see Socket::blockingRxMessage).
// Closed without shutdown. The peer belongs to the send side: it is changed
// between sends, under the caller's send lock, also while another thread
// receives; the receiving thread reads its own copy of it. lastSender
// belongs to the receiving thread, which writes it on every receive.
class UdpSocket : public Socket {
public:
    UdpSocket();
    ~UdpSocket() override = default;

    // Points the socket at address:port (the port read from its text) and
    // makes a new handle, closing an open one first. Left closed when no
    // handle could be made.
    void connectTo(const std::string& addressText, const std::string& portText);
    NetHandle connectToPort(const std::string& addressText, uint16_t port);
    void connectToAddress(const NetAddress& address);
    // Changes the peer without touching the handle.
    void setPeer(const std::string& addressText, const std::string& portText);
    void setPeerAddress(const NetAddress& address);
    // Binds a new handle to address:port (server role); the local address
    // then holds the port the system chose for port 0.
    bool bind(const std::string& addressText, uint16_t port);
    bool bindFromStrings(const std::string& addressText, const std::string& portText);
    // Binds the existing handle to the address with a port the system picks.
    bool bindToIp(const std::string& addressText);

    uint64_t sendRaw(const uint8_t* frame, uint64_t length) override;
    uint64_t recvRaw(uint8_t* dest, uint64_t capacity) override;

    // Server role: waits for the next frame from any client, consumes it and
    // returns its sender; the payload is not handed out.
    NetAddress blockingRxServer();

    [[nodiscard]] const NetAddress& getPeer() const { return peer; }
    [[nodiscard]] const NetAddress& getLastSender() const { return lastSender; }
    [[nodiscard]] bool isBound() const { return bound; }

protected:
    [[nodiscard]] NetAddress rxSender() const override { return lastSender; }
    [[nodiscard]] std::optional<NetAddress> rxPeer() const override;

private:
    void openHandle();

    NetAddress peer;
    // The peer as the receiving thread reads it, written with peer: the
    // address in the low 32 bits, the port in the next 16, and kPeerSet
    // once a peer was set (a bound server socket has none).
    static constexpr uint64_t kPeerSet = uint64_t{1} << 48;
    std::atomic<uint64_t> receivePeer{0};
    NetAddress lastSender;
    bool bound = false;
};

// The shared client socket: the initial screen, the login and character
// screens and the game session talk through it in turn. It lives from static
// initialisation to process exit. Its sends, and every change of its peer or
// handle, happen under socketMutex; its receives run on one thread at a time
// without it (a receive may overlap a send, see Socket).
extern UdpSocket loginSocket;

// The one lock of loginSocket's send side, for the front end and the game
// session alike: held around every send on it (sendPlain, sendAes, sendRsa,
// sendData) and around connectTo, setPeer and setPeerAddress, and by a
// receiving thread that reads the peer to judge a datagram's sender. Held
// only for the call, never while waiting for a datagram. It ranks last of
// the session's locks: no other ordered lock may be taken while it is held.
extern OrderedMutex socketMutex;

// The login session's AES key: written by the login once the server has
// acknowledged it, read by the character screens and the game session.
// Kept under a lock of its own; readers get a copy, never a reference, so a
// later login may replace it while a copy is in use. Before the first login
// it is a random key that no server shares.
void setLoginSessionKey(const AesKey& key);
[[nodiscard]] AesKey loginSessionKey();
