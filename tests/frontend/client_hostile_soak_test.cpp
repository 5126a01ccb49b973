// The real client (the normal start) in the world, fed the stand-in game
// server's seeded hostile stream with its dialogs open: it must keep
// answering pings, drawing frames and its memory, print no received text at
// the start of a line and no raw control byte, and end with 0 when its
// window closes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/client_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

// A minute in the sanitizer passes; the plain pass runs it shorter. Set
// EQ_SOAK_SECONDS, EQ_SOAK_SEED and EQ_SOAK_FIRST (the first item's index)
// to run another length or stream, or from an item on, and EQ_SOAK_SKIP to
// leave kinds or frame ways out (game_server.py's skip=).
#if defined(EQ_SANITIZER_BUILD)
constexpr double kSoakSeconds = 60.0;
// The sanitizers' allocators keep more for themselves as the client frees.
constexpr double kMemoryGrowthMb = 48.0;
#else
constexpr double kSoakSeconds = 15.0;
constexpr double kMemoryGrowthMb = 32.0;
#endif
constexpr int kSeed = 1;
constexpr int kItemsPerSecond = 20;
// Longest the client may go without a ping reply.
constexpr double kPingGapSeconds = 5.0;
// What the stream's texts begin with (game_server.py HOSTILE_MARK).
const std::string kMark = "FORGED";

double environmentNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atof(value) : fallback;
}

// The resident size of a process in megabytes; 0 once it is gone.
double residentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

// "name=value" of a status line ("ok done items=300 maxgap=1.20 ...").
std::string field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + name.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

// Lines of the client's output that begin with received text, or hold a
// byte that is no printable ASCII (a tab aside): the client prints what
// came from outside only escaped, and behind its own words.
std::vector<std::string> forgedLines(const std::string& output) {
    std::vector<std::string> bad;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const bool raw = std::any_of(line.begin(), line.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return (b < 0x20 && b != '\t') || b >= 0x7F;
        });
        if (raw || line.rfind(kMark, 0) == 0) {
            bad.push_back(line);
        }
    }
    return bad;
}

// A line with its bytes outside printable ASCII as \xNN.
std::string escaped(const std::string& line) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : line.substr(0, 300)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '\\') {
            out += std::string("\\x") + kDigits[b >> 4] + kDigits[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The last n lines of a text, escaped.
std::string lastLines(const std::string& text, size_t n) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::string out;
    for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) {
        out += escaped(lines[i]) + "\n";
    }
    return out;
}

// The side channel's item lines whose index lies from first to last.
std::string itemsBetween(const std::vector<std::string>& lines, long first, long last) {
    std::string out;
    for (const std::string& line : lines) {
        const size_t at = line.find(" hostile ");
        const size_t colon = line.find(':', at);
        if (line.rfind("item ", 0) != 0 || at == std::string::npos || colon == std::string::npos) {
            continue;
        }
        const long index = std::atol(line.c_str() + colon + 1);
        if (index >= first && index <= last) {
            out += line.substr(0, 300) + "\n";
        }
    }
    return out;
}

class ClientHostileSoak : public StandInServersTest {};

TEST_F(ClientHostileSoak, answersDrawsAndKeepsItsMemoryThroughTheHostileStream) {
    const double seconds = environmentNumber("EQ_SOAK_SECONDS", kSoakSeconds);
    const int seed = static_cast<int>(environmentNumber("EQ_SOAK_SEED", kSeed));
    const long first = static_cast<long>(environmentNumber("EQ_SOAK_FIRST", 0));
    // AddressSanitizer keeps up to 256 MB of freed memory in quarantine,
    // which would read as the client's growth: a client of an ASan build
    // (it inherits this) keeps 16 MB.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    setenv("ASAN_OPTIONS", (asanOptions + "quarantine_size_mb=16").c_str(), 1);
    ClientProcess client(layout, "soak", ClientProgram::NormalStart);
    const unsigned long window = windowAside(client);
    ASSERT_NE(window, 0u) << client.err();
    ASSERT_EQ(loginServer.askLine("response ann"), "ok");
    ASSERT_EQ(loginServer.askLine("start handover"), "ok");
    std::optional<WindowPicture> selection;
    ASSERT_NO_FATAL_FAILURE(enterTheWorldAs(loginServer, client, window, "ann", selection));
    // The bag, character, spells, skills, quest, map and chat history
    // dialogs open, so the stream's changes reach them as they are shown.
    for (const char* key : {"F6", "F5", "F7", "F8", "ctrl+q", "ctrl+m", "F9"}) {
        ASSERT_TRUE(pressKey(key));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(movePointerAside(window, *selection));

    ASSERT_EQ(loginServer.askLine("hostile start " + std::to_string(seed) + " " +
                                  std::to_string(seconds) +
                                  " rate=" + std::to_string(kItemsPerSecond) +
                                  " first=" + std::to_string(first) +
                                  (std::getenv("EQ_SOAK_SKIP") != nullptr
                                       ? std::string(" skip=") + std::getenv("EQ_SOAK_SKIP")
                                       : std::string())),
              "ok");
    const auto start = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::vector<std::pair<double, double>> memory;
    int pictures = 0;
    int unchanged = 0;
    std::optional<WindowPicture> last = captureWindow(window);
    while (elapsed() < seconds) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_FALSE(client.waitForExit(0.0).has_value()) << "ended during the stream\n"
                                                          << client.err();
        // A question now and then also keeps the server from ending idle.
        const std::string running = loginServer.askLine("hostile status");
        ASSERT_EQ(running.rfind("ok", 0), 0u) << running;
        memory.emplace_back(elapsed(), residentMb(client.pid()));
        // The cursor's model spins in every frame: a frame drawn since the
        // last picture changes the window.
        std::optional<WindowPicture> next = captureWindow(window);
        ASSERT_TRUE(next.has_value());
        ++pictures;
        if (last && changedShare(*last, *next, 0.0, 0.0, 1.0, 1.0) == 0.0) {
            ++unchanged;
        }
        last = std::move(next);
    }
    const std::string status = loginServer.askLine("hostile stop");
    ASSERT_EQ(status.rfind("ok", 0), 0u) << status;

    const double gap = std::atof(field(status, "maxgap").c_str());
    const std::string gapItems = field(status, "gapitems");
    const std::vector<std::string> sideChannel = loginServer.datagramLines();
    EXPECT_GT(std::atoi(field(status, "replies").c_str()), 0) << status;
    EXPECT_LE(gap, kPingGapSeconds)
        << status << "\nitems around the gap:\n"
        << itemsBetween(sideChannel, std::atol(gapItems.c_str()) - kItemsPerSecond,
                        std::atol(gapItems.c_str() + gapItems.find('-') + 1))
        << "the client's last lines:\n"
        << lastLines(client.err(), 30);
    EXPECT_EQ(unchanged, 0) << "of " << pictures << " pictures 3 s apart";
    for (const std::string& line : sideChannel) {
        EXPECT_EQ(line.find(" failed: "), std::string::npos) << line;
    }

    // Memory after the first third, when the world and dialogs are loaded,
    // against the last third.
    double settled = 0.0;
    double highest = 0.0;
    for (const auto& [at, mb] : memory) {
        if (at >= seconds / 3 && at < 2 * seconds / 3) {
            settled = settled == 0.0 ? mb : std::min(settled, mb);
        } else if (at >= 2 * seconds / 3) {
            highest = std::max(highest, mb);
        }
    }
    EXPECT_LE(highest - settled, kMemoryGrowthMb) << "from " << settled << " MB";
    std::cout << "soak: seed " << seed << ", " << status << ", memory " << settled << " to "
              << highest << " MB, " << pictures << " pictures" << std::endl;

    ASSERT_TRUE(askWindowToClose(window));
    EXPECT_EQ(client.waitForExit(120.0), std::optional<int>(0)) << client.err();
    const std::vector<std::string> forged = forgedLines(client.out() + client.err());
    for (size_t i = 0; i < forged.size() && i < 20; ++i) {
        ADD_FAILURE() << "printed: " << escaped(forged[i]);
    }
    EXPECT_EQ(forged.size(), 0u);
}

}  // namespace
