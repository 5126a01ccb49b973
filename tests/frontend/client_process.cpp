/*
 * Starts a client binary as a child process inside a private temporary installation and drives it
 * from tests. ClientLayout builds bin/, content/ links and a data folder. ClientProcess forks into
 * that bin/ with output sent to files, then polls for the exit or for text in those files. The
 * window helpers find the process's window through xdotool, copy its pixels from the X server into
 * an RGB picture, and send pointer clicks, keys and a close request. Each timed wait polls with a
 * short sleep until a steady-clock deadline.
 */
#include "frontend/client_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, because the stream iterator then starts at
// its end.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Output of a fixed test command line.
std::string commandOutput(const std::string& command) {
    // Gives only the command's standard output, or an empty string when popen fails; the exit
    // status that pclose returns is dropped.
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[256];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    pclose(pipe);
    return output;
}

// Counts the zero bits below the lowest set bit, so shifting a masked pixel right by it puts that
// channel at bit 0: mask 0xFF0000 gives 16. A zero mask gives 0.
int channelShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

ClientLayout::ClientLayout(const std::vector<std::string>& missingPacks) {
    binDir_ = root_.file("bin");
    fs::create_directories(binDir_);
    fs::create_directories(root_.file("content"));
    fs::create_directories(appData());
    // Each entry of the generated content folder is linked into content/ unless its file name
    // equals one of missingPacks; once any name matches, skip stays true.
    for (const auto& entry : fs::directory_iterator(EQ_CONTENT_DIR)) {
        const std::string name = entry.path().filename().string();
        bool skip = false;
        for (const std::string& missing : missingPacks) {
            skip = skip || name == missing;
        }
        if (!skip) {
            fs::create_symlink(entry.path(), root_.file("content/" + name));
        }
    }
}

void ClientLayout::writeConfig(const std::string& lines) const {
    // The temporary stream opens, writes and closes in this one statement, replacing any earlier
    // configuration.
    std::ofstream(appData() + "global.config", std::ios::binary) << lines;
}

ClientProcess::ClientProcess(const ClientLayout& layout, const std::string& name,
                             ClientProgram program)
    : outPath_(layout.file(name + ".out")), errPath_(layout.file(name + ".err")) {
    const std::string path =
        program == ClientProgram::Client ? EQ_CLIENT_PROGRAM : EQ_NORMAL_START_PROGRAM;
    const std::string dataHome = layout.dataHome();
    const std::string binDir = layout.binDir();
    // In the child (pid 0) the descriptors are set up, the directory is changed and the program is
    // run, and any failure ends the child with 127. The parent keeps only pid_, so a failed fork
    // leaves it negative, which waitForExit and the destructor treat as no process.
    pid_ = fork();
    if (pid_ == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(binDir.c_str()) != 0) {
            _exit(127);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        // execl returns only on failure; _exit then ends the child without running the parent's
        // copied exit handlers or flushing its stream buffers.
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

ClientProcess::~ClientProcess() {
    // reaped_ keeps a child that waitForExit already collected from being signalled, since its pid
    // may belong to another process by then.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ClientProcess::waitForExit(double seconds) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop sleeps 20 ms and
        // asks again: a 3.0 s wait makes about 150 tries.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            // Ended by a signal: the shell's convention, so it never looks like 0.
            return 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > end) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string ClientProcess::out() const {
    return readAll(outPath_);
}
std::string ClientProcess::err() const {
    return readAll(errPath_);
}

bool ClientProcess::waitForOutput(const std::string& text, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Both files are read again in full on every poll, so text written in several pieces is
        // found once it is complete.
        if (out().find(text) != std::string::npos || err().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

unsigned long findWindowOf(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Only the first id printed is used, because strtoul stops at the newline. No output or an
        // error gives 0, which means keep waiting.
        const std::string ids = commandOutput("xdotool search --onlyvisible --pid " +
                                              std::to_string(pid) + " 2>/dev/null");
        const unsigned long id = std::strtoul(ids.c_str(), nullptr, 10);
        if (id != 0) {
            return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

std::optional<WindowPicture> captureWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    std::optional<WindowPicture> picture;
    XWindowAttributes attributes{};
    // A nonzero result means success; a bad window id gives no picture, and the display is still
    // closed below.
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            WindowPicture p;
            p.width = static_cast<uint32_t>(attributes.width);
            p.height = static_cast<uint32_t>(attributes.height);
            p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
            const int rs = channelShift(image->red_mask);
            const int gs = channelShift(image->green_mask);
            const int bs = channelShift(image->blue_mask);
            for (uint32_t y = 0; y < p.height; ++y) {
                for (uint32_t x = 0; x < p.width; ++x) {
                    const unsigned long v =
                        XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
                    // Rows are stored top first, 3 bytes per pixel, the same layout
                    // WindowPicture::at reads.
                    uint8_t* rgb = p.rgb.data() + (static_cast<size_t>(y) * p.width + x) * 3;
                    rgb[0] = static_cast<uint8_t>((v & image->red_mask) >> rs);
                    rgb[1] = static_cast<uint8_t>((v & image->green_mask) >> gs);
                    rgb[2] = static_cast<uint8_t>((v & image->blue_mask) >> bs);
                }
            }
            XDestroyImage(image);
            picture = std::move(p);
        }
    }
    XCloseDisplay(display);
    return picture;
}

std::optional<WindowPicture> captureWindowWhen(
    unsigned long window, const std::function<bool(const WindowPicture&)>& drawn, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::optional<WindowPicture> picture;
    for (;;) {
        // A failed capture keeps the previous picture, so when time runs out the result is the
        // latest successful capture.
        if (auto taken = captureWindow(window)) {
            picture = std::move(taken);
            if (drawn(*picture)) {
                return picture;
            }
        }
        // The deadline is checked after a capture, so even a zero time gets one try.
        if (std::chrono::steady_clock::now() > end) {
            return picture;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool clickInWindow(unsigned long window, int x, int y) {
    const std::string id = std::to_string(window);
    const std::string move =
        "xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y);
    if (std::system(move.c_str()) != 0) {
        return false;
    }
    // The window reads the object under the pointer back every 1/60 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Clicks wherever the pointer is, which is the window spot it was just moved to.
    return std::system("xdotool click 1") == 0;
}

bool typeText(const std::string& text) {
    // The text travels as one argument; the tests' texts hold no quote.
    const std::string command = "xdotool type --delay 60 '" + text + "'";
    return std::system(command.c_str()) == 0;
}

bool pressKey(const std::string& keyName) {
    // keyName goes to the shell unquoted, so it must be a single word.
    const std::string command = "xdotool key " + keyName;
    return std::system(command.c_str()) == 0;
}

bool askWindowToClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // This is the message a window manager sends for the close button; format 32 lets data.l hold
    // the WM_DELETE_WINDOW atom and the time.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // XFlush sends the queued event before the connection closes.
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}
