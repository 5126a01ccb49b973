#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The operating system's sockets behind our own types: IPv4 datagram and
// stream sockets, address conversion, name look-up, readiness waits and the
// error codes of the last call. Nothing of the system's socket headers shows
// above this file.

// A socket handle; kNoNetHandle marks "none".
using NetHandle = int;
inline constexpr NetHandle kNoNetHandle = -1;

enum class NetKind { Datagram, Stream };
enum class NetShutdown { Receive, Send, Both };

// An IPv4 address and port, both in network byte order (as they travel).
struct NetAddress {
    uint32_t ip = 0;
    uint16_t port = 0;
    bool operator==(const NetAddress&) const = default;
};

// Error codes of netLastError. They keep the numbers of the Windows socket
// errors, which our diagnostics print, so a "would block" is 10035 here too.
enum NetError : int {
    NET_OK = 0,
    NET_EINTR = 10004,
    NET_EBADF = 10009,
    NET_EACCES = 10013,
    NET_EFAULT = 10014,
    NET_EINVAL = 10022,
    NET_EMFILE = 10024,
    NET_EWOULDBLOCK = 10035,
    NET_EINPROGRESS = 10036,
    NET_EALREADY = 10037,
    NET_ENOTSOCK = 10038,
    NET_EMSGSIZE = 10040,
    NET_EAFNOSUPPORT = 10047,
    NET_EADDRINUSE = 10048,
    NET_EADDRNOTAVAIL = 10049,
    NET_ENETDOWN = 10050,
    NET_ENETUNREACH = 10051,
    NET_ECONNABORTED = 10053,
    NET_ECONNRESET = 10054,
    NET_ENOBUFS = 10055,
    NET_EISCONN = 10056,
    NET_ENOTCONN = 10057,
    NET_ETIMEDOUT = 10060,
    NET_ECONNREFUSED = 10061,
    NET_EHOSTUNREACH = 10065,
    NET_EOTHER = 10099,
};

// The error of the calling thread's last failed call below, as a NetError.
int netLastError();
// Maps a system errno value to its NetError (NET_EOTHER when unknown).
int netErrorFromErrno(int err);

// Prepares the process for socket use (broken pipes become errors instead of
// signals). Returns false on failure; calling it again is harmless.
bool netStartup();

NetHandle netSocket(NetKind kind);
bool netClose(NetHandle h);
bool netShutdown(NetHandle h, NetShutdown how);

// What closing a handle does, replaceable so that tests can see what a
// socket's teardown closes and make it fail. Each returns 0 for success or
// the NetError the failing call leaves for netLastError. Unset members, and
// the defaults, are the system calls.
struct NetCloseCalls {
    std::function<int(NetHandle, NetShutdown)> shutdown;
    std::function<int(NetHandle)> close;
};
// Installs the calls for every later netShutdown and netClose; an empty
// NetCloseCalls brings the system calls back. Not while another thread
// closes a handle.
void setNetCloseCalls(NetCloseCalls calls);
bool netBind(NetHandle h, const NetAddress& address);
bool netConnect(NetHandle h, const NetAddress& address);
bool netListen(NetHandle h, int backlog);
// Blocks until a client connects; the client's address goes to *client.
NetHandle netAccept(NetHandle h, NetAddress* client);
bool netLocalAddress(NetHandle h, NetAddress* address);
bool netSetNonBlocking(NetHandle h, bool on);

// Byte counts of the transfers; -1 on failure (see netLastError).
long long netSendTo(NetHandle h, const void* bytes, size_t length, const NetAddress& to);
long long netRecvFrom(NetHandle h, void* dest, size_t capacity, NetAddress* from);
long long netSend(NetHandle h, const void* bytes, size_t length);
long long netRecv(NetHandle h, void* dest, size_t capacity);

// Waits until h is readable or the time (seconds and microseconds) is over:
// 1 readable, 0 time-out, -1 failure.
int netWaitReadable(NetHandle h, long seconds, long microseconds);
// Bytes waiting to be read on h (the next datagram's size on a datagram socket
// on this system); false on failure.
bool netBytesWaiting(NetHandle h, size_t* count);

// Dotted IPv4 text to an address in network order; kNetNoAddress when the text
// is not one (the sentinel is also what 255.255.255.255 converts to).
inline constexpr uint32_t kNetNoAddress = 0xFFFFFFFFu;
uint32_t netParseIpv4(const std::string& text);
// Dotted text of an address in network order; false when it cannot be formatted.
bool netFormatIpv4(uint32_t ip, std::string* text);
// Looks a host name up (blocks on DNS); the first IPv4 address in network order.
bool netResolveIpv4(const std::string& host, uint32_t* ip);

uint16_t netToNet16(uint16_t host);
uint16_t netToHost16(uint16_t net);
