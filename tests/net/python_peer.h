#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// The Python test peer (tests/peer/peer.py) as a child process, driven one
// command line at a time over pipes. It listens on 127.0.0.1 only.
class PythonPeer {
public:
    PythonPeer();
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    [[nodiscard]] bool started() const { return port_ != 0; }
    [[nodiscard]] unsigned port() const { return port_; }
    // Sends one command and returns the answer's words ("ok ...", "fail ...",
    // "timeout"); {"dead"} when the peer did not answer within 30 seconds.
    std::vector<std::string> ask(const std::string& command);

private:
    std::string readLine(double seconds);

    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    unsigned port_ = 0;
    std::string pending_;
};
