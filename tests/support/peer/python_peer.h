#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A Python test peer from tests/peer as a child process, driven one command
// line at a time over pipes: peer.py (the transport peer) by default, or
// game_server.py (the stand-in game server) with its key and seed. Both
// listen on 127.0.0.1 only.
//
// A thread of its own reads everything the child writes, so the child never
// stalls on a full pipe: lines beginning with "dgram " are the game server's
// side channel (one line per datagram, see game_server.py) and are kept
// apart; every other line is the answer to one command. Waits are measured
// on platform::perfCounter, so a test's manual clock does not stop them.
// One test thread drives a peer at a time.
class PythonPeer {
public:
    // script: a file of tests/peer (or an absolute path), run by python3 with
    // args.
    explicit PythonPeer(const std::string& script = "peer.py",
                        const std::vector<std::string>& args = {});
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    [[nodiscard]] bool started() const { return !ports_.empty(); }
    // The first port the peer announced; 0 when it did not start.
    [[nodiscard]] unsigned port() const { return ports_.empty() ? 0 : ports_[0]; }
    // Every port of its first line (the game server: the first and second
    // game server).
    [[nodiscard]] const std::vector<unsigned>& ports() const { return ports_; }

    // Sends one command and returns the answer's words ("ok ...", "fail ...",
    // "timeout ..."); {"dead"} when the peer did not answer within 30 seconds.
    std::vector<std::string> ask(const std::string& command);
    // The same, the answer as its whole line ("dead" when none came), for
    // answers whose texts hold spaces.
    std::string askLine(const std::string& command);

    // The side-channel lines so far, without their "dgram " prefix, oldest
    // first. Every line the peer wrote before the answer that ask last
    // returned is among them.
    [[nodiscard]] std::vector<std::string> datagramLines() const;
    void clearDatagramLines();
    // The first side-channel line (without its prefix) holding text, waiting
    // up to seconds for it to arrive.
    std::optional<std::string> waitForDatagramLine(const std::string& text, double seconds);

private:
    void readAll();
    std::optional<std::string> nextAnswer(double seconds);

    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::vector<unsigned> ports_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> answers_;
    std::vector<std::string> datagrams_;
    bool ended_ = false;
};

// The content digest tests/peer/content_digest.py computes, on its own, for
// a content folder: 64 hex digits, or what the script printed instead.
[[nodiscard]] std::string scriptContentDigest(const std::string& contentDir);
