/*
 * Runs the peer script under python3 as a child process whose stdin and stdout are pipes, and
 * talks to it one line at a time. The constructor waits up to 30 s for a first line "ok <port>";
 * if that line never comes, port_ stays 0 and started() is false. ask writes a command and splits
 * the next line into words, while readLine keeps any bytes past a newline in pending_ for its next
 * call. The destructor asks the child to quit and kills it if it lingers.
 */
#include "net/python_peer.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "core/timer.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

}  // namespace

PythonPeer::PythonPeer() {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        return;
    }
    const std::string script = std::string(EQ_SOURCE_DIR) + "/tests/peer/peer.py";
    pid_ = fork();
    // The child puts the pipe ends on stdin and stdout and closes the parent's ends; 127 is its
    // exit status when exec fails.
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(kPython, kPython, script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Closing the child's ends here lets a read return 0 once the child exits, which readLine
    // reports as "dead".
    close(in[0]);
    close(out[1]);
    toPeer_ = in[1];
    fromPeer_ = out[0];
    // With SIGPIPE ignored, a write to a dead child fails with an error return instead of ending
    // the test process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string first = readLine(30.0);
    if (first.rfind("ok ", 0) == 0) {
        port_ = static_cast<unsigned>(std::stoul(first.substr(3)));
    }
}

PythonPeer::~PythonPeer() {
    if (toPeer_ >= 0) {
        const char quit[] = "quit\n";
        [[maybe_unused]] const auto n = write(toPeer_, quit, sizeof quit - 1);
        close(toPeer_);
    }
    if (pid_ > 0) {
        int status = 0;
        // The child gets up to 50 waits of 20 ms, about one second, to exit after "quit" before it
        // is killed.
        for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            usleep(20000);
        }
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (fromPeer_ >= 0) {
        close(fromPeer_);
    }
}

std::string PythonPeer::readLine(double seconds) {
    Timer timer;
    for (;;) {
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const double left = seconds - timer.getSeconds();
        if (left <= 0 || fromPeer_ < 0) {
            return "dead";
        }
        pollfd p{fromPeer_, POLLIN, 0};
        // The extra millisecond keeps a remainder under 1 ms from truncating to a zero timeout. A
        // poll that times out loops back and ends on the time check.
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) {
            continue;
        }
        char buffer[65536];
        const ssize_t n = read(fromPeer_, buffer, sizeof buffer);
        if (n <= 0) {
            return "dead";
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

std::vector<std::string> PythonPeer::ask(const std::string& command) {
    const std::string line = command + "\n";
    size_t done = 0;
    while (toPeer_ >= 0 && done < line.size()) {
        const ssize_t n = write(toPeer_, line.data() + done, line.size() - done);
        if (n <= 0) {
            return {"dead"};
        }
        done += static_cast<size_t>(n);
    }
    std::istringstream words(readLine(30.0));
    std::vector<std::string> out;
    for (std::string w; words >> w;) {
        out.push_back(w);
    }
    if (out.empty()) {
        out.push_back("dead");
    }
    return out;
}
