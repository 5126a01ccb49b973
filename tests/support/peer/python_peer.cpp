/*
 * Runs a Python peer script as a child process and talks to it over two pipes: commands go in one
 * per line, and a reader thread splits the child's output into lines. Lines starting with "dgram "
 * go to a datagram log that tests search; all other lines queue as answers, which askLine and ask
 * take in order. Both queues, the end flag and the condition variable share one mutex. The
 * constructor waits for the child's first answer, which must start with "ok " and then the
 * listening ports; the destructor sends quit, reaps or kills the child, then joins the reader.
 */
#include "support/peer/python_peer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "platform/perf_counter.h"

namespace {

// Used both as the program execv starts and as argv[0].
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kDatagramPrefix = "dgram ";
// Each answer, including the start-up line with the ports, gets this long before a wait gives up.
constexpr double kAnswerSeconds = 30.0;

// A deadline on the performance counter.
class Deadline {
public:
    // Seconds become counter ticks, e.g. 2.0 s at a frequency of 1,000,000 puts end at now plus
    // 2,000,000.
    explicit Deadline(double seconds)
        : end(platform::perfCounter() +
              static_cast<uint64_t>(seconds * static_cast<double>(platform::perfFrequency()))) {}

    [[nodiscard]] bool passed() const { return platform::perfCounter() >= end; }
    // What is left, at most a slice, so a wait looks at the counter again.
    [[nodiscard]] std::chrono::milliseconds slice() const {
        const uint64_t now = platform::perfCounter();
        const uint64_t left = now >= end ? 0 : end - now;
        // The +1 keeps the wait from rounding down to zero while time remains: 10,000 ticks left
        // at 1,000,000 per second gives 10 + 1 = 11 ms, and anything over 50 is capped at 50.
        const uint64_t ms = left * 1000 / platform::perfFrequency() + 1;
        return std::chrono::milliseconds(ms < 50 ? ms : 50);
    }

private:
    uint64_t end;
};

}  // namespace

PythonPeer::PythonPeer(const std::string& script, const std::vector<std::string>& args) {
    // Close-on-exec, so a peer started later does not inherit this one's
    // pipes and keep them open after this one is gone.
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    // A script path starting with '/' is used as it is; any other name is looked up under
    // tests/peer in the source tree.
    const std::string path =
        script.rfind('/', 0) == 0 ? script : std::string(EQ_SOURCE_DIR) + "/tests/peer/" + script;
    std::vector<std::string> words = {kPython, path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        // The pointers stay valid because words outlives the execv call.
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    // The child points its stdin and stdout at the pipes; close-on-exec drops the original
    // descriptors at exec, and 127 is the exit status if exec fails.
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execv(kPython, argv.data());
        _exit(127);
    }
    // The parent closes the ends it does not use, so the reader sees end-of-file once the child
    // exits instead of waiting on its own write end.
    close(in[0]);
    close(out[1]);
    if (pid_ < 0) {
        close(in[1]);
        close(out[0]);
        return;
    }
    toPeer_ = in[1];
    fromPeer_ = out[0];
    // With SIGPIPE ignored, writing to a child that has exited fails with an error, which askLine
    // turns into "dead", instead of killing the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // The reader must be running before the first answer is awaited, because nextAnswer only reads
    // the queues it fills.
    reader_ = std::thread([this] { readAll(); });
    const std::optional<std::string> first = nextAnswer(kAnswerSeconds);
    // Without an "ok " line, ports_ stays empty, which the login fixture's check for four ports
    // then rejects.
    if (!first || first->rfind("ok ", 0) != 0) {
        return;
    }
    std::istringstream announced(first->substr(3));
    // Parsing stops at the first word that is not a number.
    for (unsigned p = 0; announced >> p;) {
        ports_.push_back(p);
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
        // Up to 50 polls 20 ms apart give the child about a second to exit after "quit" before it
        // is killed.
        for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            usleep(20000);
        }
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // The child is gone, so the reader sees the end of its output.
    if (reader_.joinable()) {
        reader_.join();
    }
    if (fromPeer_ >= 0) {
        close(fromPeer_);
    }
}

void PythonPeer::readAll() {
    std::string pending;
    char buffer[65536];
    for (;;) {
        // The read blocks; it returns 0 at end-of-file and a negative value on error, and both end
        // the loop.
        const ssize_t n = read(fromPeer_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        std::lock_guard<std::mutex> lock(mutex_);
        // Only complete lines are taken; a partial tail stays in pending for the next read, e.g.
        // "ok 1\nok" yields "ok 1" and keeps "ok".
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = pending.substr(start, end - start);
            if (line.rfind(kDatagramPrefix, 0) == 0) {
                datagrams_.push_back(line.substr(std::char_traits<char>::length(kDatagramPrefix)));
            } else {
                answers_.push_back(std::move(line));
            }
        }
        pending.erase(0, start);
        arrived_.notify_all();
    }
    // Setting ended_ wakes every waiter, so waits return at once instead of running out their
    // deadlines.
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
}

std::optional<std::string> PythonPeer::nextAnswer(double seconds) {
    const Deadline deadline(seconds);
    std::unique_lock<std::mutex> lock(mutex_);
    // The loop rechecks because wait_for can wake spuriously or for datagram lines only, and each
    // slice is at most 50 ms.
    while (answers_.empty() && !ended_ && !deadline.passed()) {
        arrived_.wait_for(lock, deadline.slice());
    }
    // Answers queued before the end are still handed out after ended_ is set.
    if (answers_.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(answers_.front());
    answers_.pop_front();
    return line;
}

std::string PythonPeer::askLine(const std::string& command) {
    if (toPeer_ < 0) {
        // "dead" also comes back when a write fails or no answer arrives in time, so callers need
        // just one check.
        return "dead";
    }
    const std::string line = command + "\n";
    // Writes repeat until the whole line, newline included, has gone, because write may take only
    // part of it.
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = write(toPeer_, line.data() + done, line.size() - done);
        if (n <= 0) {
            return "dead";
        }
        done += static_cast<size_t>(n);
    }
    return nextAnswer(kAnswerSeconds).value_or("dead");
}

std::vector<std::string> PythonPeer::ask(const std::string& command) {
    // The answer is split on whitespace; an empty answer becomes {"dead"}, so indexing [0] is
    // always possible.
    std::istringstream words(askLine(command));
    std::vector<std::string> out;
    for (std::string w; words >> w;) {
        out.push_back(w);
    }
    if (out.empty()) {
        out.push_back("dead");
    }
    return out;
}

std::vector<std::string> PythonPeer::datagramLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return datagrams_;
}

void PythonPeer::clearDatagramLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    datagrams_.clear();
}

std::optional<std::string> PythonPeer::waitForDatagramLine(const std::string& text,
                                                           double seconds) {
    const Deadline deadline(seconds);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Every logged line is searched, including those from before the call; clearDatagramLines
        // drops earlier ones.
        for (const std::string& line : datagrams_) {
            if (line.find(text) != std::string::npos) {
                return line;
            }
        }
        if (ended_ || deadline.passed()) {
            return std::nullopt;
        }
        arrived_.wait_for(lock, deadline.slice());
    }
}

std::string scriptContentDigest(const std::string& contentDir) {
    const std::string command = "python3 '" + std::string(EQ_SOURCE_DIR) +
                                "/tests/peer/content_digest.py' '" + contentDir + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    // Trailing line endings are stripped; if popen fails or the script prints nothing, the result
    // is empty.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output;
}
