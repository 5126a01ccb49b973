#pragma once

#include <string>

#include "net/socket.h"

// The same frames over one stream connection, in a client role (connect) or
// a server role (bind, listen, accept one client at a time into another
// TcpSocket). A frame may arrive split or several in one receive; the
// frame wait of Socket reassembles them.
class TcpSocket : public Socket {
public:
    // Client: a stream handle made at once.
    TcpSocket();
    // Server: a stream handle bound to address:port; the local address then
    // holds the port the system chose for port 0.
    TcpSocket(const std::string& addressText, uint16_t port);
    ~TcpSocket() override = default;

    bool connect(const std::string& addressText, uint16_t port);
    // Listens and blocks until a client connects; client takes the connection
    // and gets the client's address as its local address.
    bool accept(TcpSocket& client);

    // Sends the whole frame (a stream may take it in several writes); the
    // bytes sent, 0 on failure.
    uint64_t sendRaw(const uint8_t* frame, uint64_t length) override;
    // One receive of at most MAX_DATAGRAM_SIZE bytes; 0 when the connection
    // closed or failed.
    uint64_t recvRaw(uint8_t* dest, uint64_t capacity) override;

    [[nodiscard]] bool isServerSocket() const { return isServer; }

private:
    bool isServer = false;
};
