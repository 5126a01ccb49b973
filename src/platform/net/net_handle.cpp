#include "platform/net/net_handle.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace {

thread_local int lastError = NET_OK;

// Every failing call records its error for netLastError and returns the
// caller's failure value.
template <typename T>
T fail(T value) {
    lastError = netErrorFromErrno(errno);
    return value;
}

NetCloseCalls closeCalls;

// The result of a replaced call: its error, when it gives one, is the last.
bool replaced(int error) {
    if (error != NET_OK) {
        lastError = error;
        return false;
    }
    return true;
}

sockaddr_in toSockaddr(const NetAddress& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = a.ip;
    s.sin_port = a.port;
    return s;
}

NetAddress fromSockaddr(const sockaddr_in& s) {
    return NetAddress{s.sin_addr.s_addr, s.sin_port};
}

}  // namespace

int netErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return NET_OK;
        case EINTR:
            return NET_EINTR;
        case EBADF:
            return NET_EBADF;
        case EACCES:
            return NET_EACCES;
        case EFAULT:
            return NET_EFAULT;
        case EINVAL:
            return NET_EINVAL;
        case EMFILE:
        case ENFILE:
            return NET_EMFILE;
        case EWOULDBLOCK:
            return NET_EWOULDBLOCK;
        case EINPROGRESS:
            return NET_EINPROGRESS;
        case EALREADY:
            return NET_EALREADY;
        case ENOTSOCK:
            return NET_ENOTSOCK;
        case EMSGSIZE:
            return NET_EMSGSIZE;
        case EAFNOSUPPORT:
            return NET_EAFNOSUPPORT;
        case EADDRINUSE:
            return NET_EADDRINUSE;
        case EADDRNOTAVAIL:
            return NET_EADDRNOTAVAIL;
        case ENETDOWN:
            return NET_ENETDOWN;
        case ENETUNREACH:
            return NET_ENETUNREACH;
        case ECONNABORTED:
            return NET_ECONNABORTED;
        case ECONNRESET:
        case EPIPE:
            return NET_ECONNRESET;
        case ENOBUFS:
            return NET_ENOBUFS;
        case EISCONN:
            return NET_EISCONN;
        case ENOTCONN:
            return NET_ENOTCONN;
        case ETIMEDOUT:
            return NET_ETIMEDOUT;
        case ECONNREFUSED:
            return NET_ECONNREFUSED;
        case EHOSTUNREACH:
            return NET_EHOSTUNREACH;
        default:
            return NET_EOTHER;
    }
}

int netLastError() {
    return lastError;
}

bool netStartup() {
    // A send on a stream whose peer has gone must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    lastError = NET_OK;
    return true;
}

NetHandle netSocket(NetKind kind) {
    const int type = kind == NetKind::Datagram ? SOCK_DGRAM : SOCK_STREAM;
    const int h = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    return h < 0 ? fail(kNoNetHandle) : h;
}

void setNetCloseCalls(NetCloseCalls calls) {
    closeCalls = std::move(calls);
}

bool netClose(NetHandle h) {
    if (closeCalls.close) {
        return replaced(closeCalls.close(h));
    }
    return ::close(h) == 0 ? true : fail(false);
}

bool netShutdown(NetHandle h, NetShutdown how) {
    if (closeCalls.shutdown) {
        return replaced(closeCalls.shutdown(h, how));
    }
    const int mode = how == NetShutdown::Receive ? SHUT_RD
                     : how == NetShutdown::Send  ? SHUT_WR
                                                 : SHUT_RDWR;
    return ::shutdown(h, mode) == 0 ? true : fail(false);
}

bool netBind(NetHandle h, const NetAddress& address) {
    const sockaddr_in s = toSockaddr(address);
    return ::bind(h, reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0 ? true : fail(false);
}

bool netConnect(NetHandle h, const NetAddress& address) {
    const sockaddr_in s = toSockaddr(address);
    int r;
    do {
        r = ::connect(h, reinterpret_cast<const sockaddr*>(&s), sizeof s);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? true : fail(false);
}

bool netListen(NetHandle h, int backlog) {
    return ::listen(h, backlog) == 0 ? true : fail(false);
}

NetHandle netAccept(NetHandle h, NetAddress* client) {
    sockaddr_in s{};
    socklen_t len = sizeof s;
    int r;
    do {
        r = ::accept4(h, reinterpret_cast<sockaddr*>(&s), &len, SOCK_CLOEXEC);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        return fail(kNoNetHandle);
    }
    if (client != nullptr) {
        *client = fromSockaddr(s);
    }
    return r;
}

bool netLocalAddress(NetHandle h, NetAddress* address) {
    sockaddr_in s{};
    socklen_t len = sizeof s;
    if (::getsockname(h, reinterpret_cast<sockaddr*>(&s), &len) != 0) {
        return fail(false);
    }
    *address = fromSockaddr(s);
    return true;
}

bool netSetNonBlocking(NetHandle h, bool on) {
    const int flags = ::fcntl(h, F_GETFL, 0);
    if (flags < 0) {
        return fail(false);
    }
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(h, F_SETFL, wanted) == 0 ? true : fail(false);
}

long long netSendTo(NetHandle h, const void* bytes, size_t length, const NetAddress& to) {
    const sockaddr_in s = toSockaddr(to);
    ssize_t r;
    do {
        r = ::sendto(h, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&s),
                     sizeof s);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? fail(-1LL) : static_cast<long long>(r);
}

long long netRecvFrom(NetHandle h, void* dest, size_t capacity, NetAddress* from) {
    sockaddr_in s{};
    socklen_t len = sizeof s;
    ssize_t r;
    do {
        r = ::recvfrom(h, dest, capacity, 0, reinterpret_cast<sockaddr*>(&s), &len);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        return fail(-1LL);
    }
    if (from != nullptr) {
        *from = fromSockaddr(s);
    }
    return r;
}

long long netSend(NetHandle h, const void* bytes, size_t length) {
    ssize_t r;
    do {
        r = ::send(h, bytes, length, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? fail(-1LL) : static_cast<long long>(r);
}

long long netRecv(NetHandle h, void* dest, size_t capacity) {
    ssize_t r;
    do {
        r = ::recv(h, dest, capacity, 0);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? fail(-1LL) : static_cast<long long>(r);
}

int netWaitReadable(NetHandle h, long seconds, long microseconds) {
    if (h < 0) {
        lastError = NET_ENOTSOCK;
        return -1;
    }
    // poll rather than select: select cannot watch a handle numbered past
    // FD_SETSIZE, which a busy process reaches.
    pollfd p{};
    p.fd = h;
    p.events = POLLIN;
    long long ms = static_cast<long long>(seconds) * 1000 + (microseconds + 999) / 1000;
    if (ms < 0) {
        ms = 0;
    }
    const int r = ::poll(&p, 1, static_cast<int>(ms > 0x7fffffff ? 0x7fffffff : ms));
    if (r < 0) {
        return fail(-1);
    }
    if (r == 0) {
        return 0;
    }
    if ((p.revents & POLLNVAL) != 0) {
        lastError = NET_ENOTSOCK;
        return -1;
    }
    return 1;
}

bool netBytesWaiting(NetHandle h, size_t* count) {
    int n = 0;
    if (::ioctl(h, FIONREAD, &n) != 0) {
        return fail(false);
    }
    *count = n < 0 ? 0 : static_cast<size_t>(n);
    return true;
}

uint32_t netParseIpv4(const std::string& text) {
    in_addr a{};
    if (::inet_aton(text.c_str(), &a) == 0) {
        return kNetNoAddress;
    }
    return a.s_addr;
}

bool netFormatIpv4(uint32_t ip, std::string* text) {
    in_addr a{};
    a.s_addr = ip;
    char out[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &a, out, sizeof out) == nullptr) {
        return fail(false);
    }
    *text = out;
    return true;
}

bool netResolveIpv4(const std::string& host, uint32_t* ip) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        lastError = NET_EHOSTUNREACH;
        return false;
    }
    *ip = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

uint16_t netToNet16(uint16_t host) {
    return htons(host);
}

uint16_t netToHost16(uint16_t net) {
    return ntohs(net);
}
