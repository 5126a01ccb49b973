/*
 * Asks a web server for the published client version over plain HTTP and compares it with this
 * client's version. requestVersion resolves the host, connects to port 80 (blocking), switches the
 * socket to non-blocking, sends a GET and restarts the timer. The caller then calls
 * versionCheckStep each frame while the socket is open. That step reads one reply, tokenises it,
 * finds an "a.b.c" token vouched for by Content-Length, and maps it to an UpdateNeed. The socket
 * handle and the timer are the only state, passed by reference into both calls, and stopCheck
 * closing the socket ends the check.
 */
#include "frontend/version_check.h"

#include <iostream>
#include <limits>
#include <sstream>
#include <vector>

#include "core/timer.h"
#include "frontend/client_version.h"
#include "net/msg/msg_fields.h"

#ifndef EQ_WEB_HOST
// Used only when the build does not define EQ_WEB_HOST.
#define EQ_WEB_HOST "localhost"
#endif

namespace {

constexpr uint16_t kHttpPort = 80;
// One receive reads at most this much; a longer reply is judged on its start.
constexpr size_t kReplyCapacity = 2048;
// A server that accepted the connection gets this long to answer.
constexpr double kReplyTimeoutSeconds = 2.0;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Splits on runs of whitespace and never yields empty tokens, so "a \r\n b\n" gives {"a", "b"}.
std::vector<std::string> splitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : text) {
        if (isBlank(c)) {
            if (!current.empty()) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

// The decimal number at the start of text (trailing text ignored); nothing
// when text does not start with a digit or the number exceeds max.
std::optional<uint64_t> leadingNumber(const std::string& text, uint64_t max) {
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const auto digit = static_cast<uint64_t>(c - '0');
        // Rejects before multiplying, since value * 10 + digit <= max exactly when value <= (max -
        // digit) / 10; with max 255, value 25 and digit 6 gives 25 > 24, so 256 is refused.
        if (value > (max - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// "a.b.c" with three non-empty parts, each starting with a digit.
std::optional<PublishedVersion> parseVersionToken(const std::string& token) {
    const size_t first = token.find('.');
    if (first == std::string::npos || first == 0) {
        return std::nullopt;
    }
    const size_t second = token.find('.', first + 1);
    if (second == std::string::npos || second == first + 1 || second + 1 == token.size() ||
        token.find('.', second + 1) != std::string::npos) {
        return std::nullopt;
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const auto a = leadingNumber(token.substr(0, first), kMax);
    const auto b = leadingNumber(token.substr(first + 1, second - first - 1), kMax);
    const auto c = leadingNumber(token.substr(second + 1), kMax);
    if (!a || !b || !c) {
        return std::nullopt;
    }
    return PublishedVersion{*a, *b, *c};
}

// Resets the handle even when it was already closed, so callers can test versionSocket against
// kNoNetHandle to know whether a check is still running.
void stopCheck(NetHandle& versionSocket) {
    if (versionSocket != kNoNetHandle) {
        netClose(versionSocket);
    }
    versionSocket = kNoNetHandle;
}

}  // namespace

const std::string& webHostName() {
    static const std::string host = EQ_WEB_HOST;
    return host;
}

std::string versionRequestText(const std::string& host) {
    return "GET /downloads/version.txt HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}

std::optional<PublishedVersion> findVersionInReply(const std::string& reply) {
    const std::vector<std::string> tokens = splitTokens(reply);
    if (tokens.empty()) {
        return std::nullopt;
    }
    const std::string& last = tokens.back();
    // Every "Content-Length:" token is tried, and the next token must equal the last token's size
    // plus one. For a body "1.4.7\n", the header says 6 and the last token is 5 characters long,
    // so it matches. Values above the 32-bit range count as no match.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] != "Content-Length:") {
            continue;
        }
        const auto length = leadingNumber(tokens[i + 1], std::numeric_limits<uint32_t>::max());
        if (!length || *length != last.size() + 1) {
            continue;
        }
        if (auto version = parseVersionToken(last)) {
            return version;
        }
    }
    return std::nullopt;
}

// Any difference in major or minor is Required, even an older published version. For example,
// 1.2.0 published against a 1.3.5 client is Required. With equal major and minor, only a higher
// patch is Optional.
UpdateNeed updateNeedFor(const PublishedVersion& version) {
    if (version.major != kClientVersionMajor || version.minor != kClientVersionMinor) {
        return UpdateNeed::Required;
    }
    return version.patch > kClientVersionPatch ? UpdateNeed::Optional : UpdateNeed::None;
}

void requestVersion(const std::string& host, NetHandle& versionSocket, Timer& versionTimer) {
    // Runs before any socket call; the platform layer may need it before sockets work.
    netStartup();
    versionSocket = netSocket(NetKind::Stream);
    if (versionSocket == kNoNetHandle) {
        std::cerr << "error opening socket to " << host << std::endl;
        return;
    }
    uint32_t ip = 0;
    if (!netResolveIpv4(host, &ip)) {
        std::cerr << "error getting " << host << " IP" << std::endl;
        stopCheck(versionSocket);
        return;
    }
    std::string dotted;
    // The resolved address is formatted to dotted text and parsed back. A parse result of
    // kNetNoAddress fails the request here, before any connect.
    if (!netFormatIpv4(ip, &dotted) || netParseIpv4(dotted) == kNetNoAddress) {
        std::cerr << "error getting inet_addr of " << host << std::endl;
        stopCheck(versionSocket);
        return;
    }
    const NetAddress server{netParseIpv4(dotted), netToNet16(kHttpPort)};
    // The socket is still blocking at this point, so the connect waits until it succeeds or fails.
    // Non-blocking mode is set only afterwards, for the receives.
    if (!netConnect(versionSocket, server)) {
        std::cerr << "error connecting to " << host << ": " << netLastError() << " "
                  << NET_EWOULDBLOCK << std::endl;
        stopCheck(versionSocket);
        return;
    }
    if (!netSetNonBlocking(versionSocket, true)) {
        std::cerr << "error setting " << host << " skt non-blocking: " << netLastError()
                  << std::endl;
        stopCheck(versionSocket);
        return;
    }
    const std::string request = versionRequestText(host);
    (void)netSend(versionSocket, request.data(), request.size());
    // Restarted after the send, so the 2 s limit counts from the request and not from the connect.
    versionTimer.restart();
}

UpdateNeed versionCheckStep(NetHandle& versionSocket, Timer& versionTimer) {
    UpdateNeed need = UpdateNeed::None;
    char buffer[kReplyCapacity];
    const long long got = netRecv(versionSocket, buffer, sizeof buffer);
    // A would-block error only means nothing has arrived yet, and the socket stays open for the
    // next frame. Any other error ends the check.
    if (got < 0) {
        const int error = netLastError();
        if (error != NET_EWOULDBLOCK) {
            std::cerr << "error receiving on websock: " << error << std::endl;
            stopCheck(versionSocket);
        }
    } else if (got == 0) {
        std::cerr << "error websock was closed before receiving response" << std::endl;
        stopCheck(versionSocket);
    } else {
        // The reply is text up to its first zero byte.
        std::string reply(buffer, static_cast<size_t>(got));
        // With no zero byte, find returns npos and substr keeps the whole reply.
        reply = reply.substr(0, reply.find('\0'));
        if (const auto version = findVersionInReply(reply)) {
            need = updateNeedFor(*version);
        } else {
            // The reply is the web server's text, over plain HTTP: escaped, so
            // it stays on this one line.
            std::ostringstream line;
            line << "error: version not found in websock response: ";
            printEscaped(line, reply);
            std::cerr << line.str() << std::endl;
        }
        // The first receive with data decides the check whether a version was found or not, so a
        // reply split across receives is judged on its first part alone.
        stopCheck(versionSocket);
    }
    // The timeout is tested only while the socket is still open. It needs more than
    // kReplyTimeoutSeconds on the timer, so exactly 2.0 s still waits one more frame.
    if (versionSocket != kNoNetHandle && versionTimer.getSeconds() > kReplyTimeoutSeconds) {
        stopCheck(versionSocket);
    }
    return need;
}
