/*
 * Test helpers for the frontend that run on loopback. HttpStub listens on port 80, and one
 * background thread accepts a single connection. Depending on the mode, that thread closes the
 * connection at once, records the request and sends a canned reply, or records the request and
 * holds the connection open until the stub is destroyed. ReportListener binds a UDP socket to a
 * kernel-chosen port and gathers datagrams, which decodeReport checks as single frames and unpacks
 * into InitLoadMsg. resetInitialScreenReports puts InitialScreen's static report flags back to
 * their starting values between tests.
 */
#include "frontend/frontend_test_support.h"

#include "frontend/initial_screen.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

#include "core/binary_data.h"
#include "net/frame.h"

namespace {

// Reading the request waits at most this long for the client's bytes.
constexpr int kRequestWaitMs = 2000;

// Port 0 asks the kernel to choose a free port when the socket is bound.
sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

HttpStub::HttpStub(Mode mode, std::string reply) : mode_(mode), reply_(std::move(reply)) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets a new stub bind port 80 right after an earlier one closed, while its old connections
    // may still linger.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback(80);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0 || pipe(stopFds_) != 0) {
        // Another program on the port: the tests that need the stub fail
        // on it, and the reason shows.
        const int error = errno;
        std::cerr << "HttpStub: cannot listen on 127.0.0.1:80: " << std::strerror(error)
                  << (error == EADDRINUSE ? " (another program holds the port)" : "")
                  << std::endl;
        if (fd >= 0) {
            close(fd);
        }
        // listenFd_ is left unassigned and no thread starts, so the destructor only closes
        // descriptors that are valid.
        return;
    }
    listenFd_ = fd;
    thread_ = std::thread([this] { serve(); });
}

HttpStub::~HttpStub() {
    if (thread_.joinable()) {
        // The byte on the pipe wakes serve wherever it polls the pipe, so join does not block
        // forever.
        const char stop = 1;
        (void)write(stopFds_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : {listenFd_, stopFds_[0], stopFds_[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

std::string HttpStub::request() const {
    // Until serve sets done_, callers get an empty string rather than a half-written request.
    return done_ ? request_ : std::string();
}

// For example, body "1.2" gives Content-Length: 3.
std::string HttpStub::versionReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void HttpStub::serve() {
    pollfd waits[2] = {{listenFd_, POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
    // Waits without a timeout; a stop byte ends serve before any accept, and at most one
    // connection is ever served.
    if (poll(waits, 2, -1) <= 0 || (waits[1].revents & POLLIN) != 0) {
        return;
    }
    const int client = accept(listenFd_, nullptr, nullptr);
    if (client < 0) {
        return;
    }
    if (mode_ == Mode::Close) {
        close(client);
        done_ = true;
        return;
    }
    pollfd readable = {client, POLLIN, 0};
    // One recv of up to 4096 bytes is all that is kept. If nothing arrives within kRequestWaitMs,
    // request_ stays empty and the mode's action still runs.
    if (poll(&readable, 1, kRequestWaitMs) > 0) {
        char buffer[4096];
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got > 0) {
            request_.assign(buffer, static_cast<size_t>(got));
        }
    }
    if (mode_ == Mode::Reply) {
        (void)send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    } else {
        // Keeps the client connected and unanswered until the destructor writes to the stop pipe.
        pollfd stop = {stopFds_[0], POLLIN, 0};
        (void)poll(&stop, 1, -1);
    }
    done_ = true;
    close(client);
}

ReportListener::ReportListener() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // port_ is set only when bind and getsockname both succeed.
        port_ = ntohs(address.sin_port);
    }
}

ReportListener::~ReportListener() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::vector<std::vector<uint8_t>> ReportListener::collect(double seconds) {
    std::vector<std::vector<uint8_t>> datagrams;
    // collect always runs until the deadline and does not stop at the first datagram. Each poll
    // gets the remaining milliseconds, truncated, so under 1 ms left ends the loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd readable = {fd_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        std::vector<uint8_t> datagram(MAX_DATAGRAM_SIZE);
        const ssize_t got = recv(fd_, datagram.data(), datagram.size(), 0);
        if (got >= 0) {
            datagram.resize(static_cast<size_t>(got));
            datagrams.push_back(std::move(datagram));
        }
    }
    return datagrams;
}

std::optional<std::vector<uint8_t>> ReportListener::waitForOne(double seconds) {
    pollfd readable = {fd_, POLLIN, 0};
    // The timeout is truncated to whole milliseconds; 0.0005 seconds becomes 0, which polls
    // without waiting.
    if (poll(&readable, 1, static_cast<int>(seconds * 1000)) <= 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> datagram(MAX_DATAGRAM_SIZE);
    const ssize_t got = recv(fd_, datagram.data(), datagram.size(), 0);
    if (got < 0) {
        return std::nullopt;
    }
    datagram.resize(static_cast<size_t>(got));
    return datagram;
}

std::optional<InitLoadMsg> decodeReport(const std::vector<uint8_t>& datagram) {
    // As read here, a frame has three magic bytes, a big-endian total length in bytes 3–4, a frame
    // index at 8, a count at 9, the payload from 10, and a two-byte big-endian checksum right
    // after the payload.
    if (datagram.size() < FRAME_META_SIZE || datagram[0] != FRAME_MAGIC[0] ||
        datagram[1] != FRAME_MAGIC[1] || datagram[2] != FRAME_MAGIC[2]) {
        return std::nullopt;
    }
    const uint64_t frameLength = uint64_t{datagram[3]} << 8 | datagram[4];
    const uint8_t index = datagram[8];
    const uint8_t count = datagram[9];
    // Only a complete single-frame message, index 0 of count 1, is accepted.
    if (frameLength != datagram.size() || index != 0 || count != 1) {
        return std::nullopt;
    }
    const uint64_t n = datagram.size() - FRAME_META_SIZE;
    const uint8_t* payload = datagram.data() + 10;
    const uint16_t checksum = static_cast<uint16_t>(datagram[10 + n] << 8 | datagram[11 + n]);
    if (checksum != frameChecksum(payload, n)) {
        return std::nullopt;
    }
    BinaryData record(payload, n);
    InitLoadMsg report;
    if (!report.unpack(record)) {
        return std::nullopt;
    }
    return report;
}

void resetInitialScreenReports() {
    // startReportPending is set to true and the other three flags are cleared.
    InitialScreen::startReportPending = true;
    InitialScreen::noticeReported = false;
    InitialScreen::failureReported = false;
    InitialScreen::loadedReported = false;
}
