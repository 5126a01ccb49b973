/*
 * Implements the stream transport of Socket. The default constructor makes the handle, and the
 * address constructor adds the server role by binding it. connect serves the client role, while
 * accept hands each incoming connection to another TcpSocket, replacing whatever handle that
 * socket held. sendRaw loops until a frame is fully written. recvRaw does a single bounded receive
 * and leaves the error code in rxError for the caller.
 */
#include "net/tcp_socket.h"

#include "net/escaped_text.h"
#include "net/socket_log.h"

TcpSocket::TcpSocket() {
    handle = netSocket(NetKind::Stream);
    if (handle == kNoNetHandle) {
        socketLog(": TcpSocket error: socket creation failed");
        return;
    }
    isOpen = true;
}

// Delegating to the default constructor first means the handle exists before the server setup
// runs; if creation failed, isOpen stays false and the bind below is skipped.
TcpSocket::TcpSocket(const std::string& addressText, uint16_t port) : TcpSocket() {
    isServer = true;
    shutdownOnClose = false;
    if (!isOpen) {
        return;
    }
    const uint32_t ip = netParseIpv4(addressText);
    if (ip == kNetNoAddress) {
        socketLog(": TcpSocket error: unable to convert ", EscapedText{addressText});
        return;
    }
    // The port goes into the address in network byte order via netToNet16; the parsed ip is stored
    // as netParseIpv4 returned it.
    localAddress = NetAddress{ip, netToNet16(port)};
    if (!netBind(handle, localAddress)) {
        socketLog(": TcpSocket error: unable to bind: ", netLastError());
        return;
    }
    // Only a port of 0 needs the local address read back, so that localAddress holds the port the
    // system picked rather than 0.
    if (port == 0 && !netLocalAddress(handle, &localAddress)) {
        socketLog(": TcpSocket error getting port: ", netLastError());
    }
}

bool TcpSocket::connect(const std::string& addressText, uint16_t port) {
    if (!isOpen) {
        socketLog(": TcpSocket error: not open to connect");
        return false;
    }
    // A server socket is already bound and hands out connections through accept, so it is refused
    // here.
    if (isServer) {
        socketLog(": TcpSocket error: server should not connect");
        return false;
    }
    const uint32_t ip = netParseIpv4(addressText);
    if (ip == kNetNoAddress) {
        socketLog(": TcpSocket error: cannot convert ", -1);
        return false;
    }
    if (!netConnect(handle, NetAddress{ip, netToNet16(port)})) {
        socketLog(": TcpSocket error: connect failed with ", netLastError());
        return false;
    }
    return true;
}

bool TcpSocket::accept(TcpSocket& client) {
    if (!isOpen) {
        socketLog(": socket error: cannot get client, socket not open");
        return false;
    }
    if (!isServer) {
        socketLog(": socket error: clients cannot wait for clients");
        return false;
    }
    // Listen runs on every accept call, with a backlog of 3 pending connections queued by the
    // system.
    if (!netListen(handle, 3)) {
        socketLog(": TcpSocket error: failed listening on socket with error ", netLastError());
        return false;
    }
    NetAddress from;
    const NetHandle h = netAccept(handle, &from);
    if (h == kNoNetHandle) {
        socketLog(": TcpSocket error: failed to accept socket, last error ", netLastError());
        return false;
    }
    // The client's previous handle is closed first, so reusing one TcpSocket for successive
    // accepts does not leak handles.
    client.closeHandle();
    client.handle = h;
    client.isOpen = true;
    client.localAddress = from;
    return true;
}

uint64_t TcpSocket::sendRaw(const uint8_t* frame, uint64_t length) {
    if (!canSend(length, "TCP")) {
        return 0;
    }
    sent = true;
    // A stream may take a frame in several writes; a frame cut short would desync the
    // receiver, so the rest is sent until the whole frame is out.
    uint64_t done = 0;
    while (done < length) {
        const long long n = netSend(handle, frame + done, length - done);
        // A return of 0 counts as failure too, which ends the loop instead of spinning; the result
        // is then 0 whatever was sent before.
        if (n <= 0) {
            socketLog(": TCP error: send failed with ", netLastError());
            return 0;
        }
        done += static_cast<uint64_t>(n);
    }
    return done;
}

uint64_t TcpSocket::recvRaw(uint8_t* dest, uint64_t capacity) {
    // A buffer larger than MAX_DATAGRAM_SIZE is read only up to that size; a smaller one caps the
    // read at its own capacity.
    const uint64_t wanted = capacity < MAX_DATAGRAM_SIZE ? capacity : MAX_DATAGRAM_SIZE;
    const long long n = netRecv(handle, dest, wanted);
    if (n < 0) {
        rxError = netLastError();
        // Connection resets go unlogged when ignoreConnReset is set, but rxError keeps the code
        // either way.
        if (!(ignoreConnReset && rxError == NET_ECONNRESET)) {
            socketLog(": TCP error: recv failed with ", rxError);
        }
        return 0;
    }
    // Zero bytes means the peer closed the stream; clearing rxError lets the caller tell this
    // close from a failed receive, since both return 0.
    if (n == 0) {
        rxError = NET_OK;
    }
    return static_cast<uint64_t>(n);
}
