#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/msg/init_load_msg.h"
#include "support/peer/python_peer.h"

// A web server on 127.0.0.1 port 80 that takes one connection and answers
// it in one of three ways. Port 80 is shared by every test that starts the
// version check, so those tests hold one ctest resource lock.
class HttpStub {
public:
    enum class Mode {
        Reply,   // reads the request, sends the reply text, closes
        Silent,  // accepts and never answers until the stub goes
        Close,   // accepts and closes at once
    };

    explicit HttpStub(Mode mode, std::string reply = "");
    ~HttpStub();
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    [[nodiscard]] bool listening() const { return listenFd_ >= 0; }
    // The request bytes the client sent (complete once the reply went out).
    [[nodiscard]] std::string request() const;

    // A reply as the web server sends the version file: headers with a
    // correct Content-Length, then the body.
    static std::string versionReply(const std::string& body);

private:
    void serve();

    Mode mode_;
    std::string reply_;
    int listenFd_ = -1;
    int stopFds_[2] = {-1, -1};
    std::thread thread_;
    mutable std::atomic<bool> done_{false};
    std::string request_;
};

// A datagram listener on 127.0.0.1 at a port the system picks: the stand-in
// login server that the initial screen reports to.
class ReportListener {
public:
    ReportListener();
    ~ReportListener();
    ReportListener(const ReportListener&) = delete;
    ReportListener& operator=(const ReportListener&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    // Every datagram that arrives within the time, in order.
    [[nodiscard]] std::vector<std::vector<uint8_t>> collect(double seconds);
    // Waits up to the time for the first datagram.
    [[nodiscard]] std::optional<std::vector<uint8_t>> waitForOne(double seconds);

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// The report a datagram carries: one whole frame (magic, length, a single
// fragment, right checksum) whose payload is an InitLoadMsg record.
[[nodiscard]] std::optional<InitLoadMsg> decodeReport(const std::vector<uint8_t>& datagram);

// Marks every once-per-process report of the initial screen unsent again,
// so each test starts as a fresh client would.
void resetInitialScreenReports();

