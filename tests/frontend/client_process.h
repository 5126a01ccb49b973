#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/common/temp_dir.h"

// A private installation of the built client for one test: bin/ as the
// working directory, content/ with links to the generated packs (some may be
// left out), and a data folder that XDG_DATA_HOME points the client at, so
// the real user's configuration and lock are never touched.
class ClientLayout {
public:
    // Links every generated pack except those named in missingPacks.
    explicit ClientLayout(const std::vector<std::string>& missingPacks = {});

    // The application-data folder the client uses, ending in '/'.
    [[nodiscard]] std::string appData() const { return root_.path() + "/data/emberquill/"; }
    [[nodiscard]] std::string lockFile() const { return appData() + "Emberquill.lock"; }
    // Writes the user's configuration file with these lines.
    void writeConfig(const std::string& lines) const;
    [[nodiscard]] const std::string& binDir() const { return binDir_; }
    [[nodiscard]] std::string dataHome() const { return root_.path() + "/data"; }
    [[nodiscard]] std::string file(const std::string& name) const { return root_.file(name); }

private:
    TempDir root_;
    std::string binDir_;
};

// Which build of the client a ClientProcess runs: the shipped one (bin/
// emberquill, with its notice) or the normal start, built in the build tree
// only, which loads the content and prints the content digest.
enum class ClientProgram { Client, NormalStart };

// One run of a client binary, started as the shipped client is: in the
// layout's bin/, its data folder as XDG_DATA_HOME, standard input from
// /dev/null (no terminal), standard output and error into files named after
// `name` in the layout. Killed, if still running, when the object goes.
class ClientProcess {
public:
    ClientProcess(const ClientLayout& layout, const std::string& name,
                  ClientProgram program = ClientProgram::Client);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    // The exit code once the process has ended within the time (128 + the
    // signal number when a signal ended it); nothing while it still runs.
    [[nodiscard]] std::optional<int> waitForExit(double seconds);
    [[nodiscard]] std::string out() const;
    [[nodiscard]] std::string err() const;
    // Waits until standard output or error holds the text.
    bool waitForOutput(const std::string& text, double seconds) const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string outPath_;
    std::string errPath_;
};

// The client's window as the X server shows it, RGB, top row first.
struct WindowPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
    [[nodiscard]] const uint8_t* at(uint32_t x, uint32_t y) const {
        return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    }
};

// The id of the window a process shows; 0 when none appeared in time.
[[nodiscard]] unsigned long findWindowOf(pid_t pid, double seconds);
[[nodiscard]] std::optional<WindowPicture> captureWindow(unsigned long window);
// Captures the window until a capture shows what `drawn` looks for or the
// time is up: a window appears before its first frame is drawn, so a single
// capture right away may show nothing yet. Gives the last capture either way
// (nothing when none could be taken).
[[nodiscard]] std::optional<WindowPicture> captureWindowWhen(
    unsigned long window, const std::function<bool(const WindowPicture&)>& drawn, double seconds);
// Moves the pointer to the window pixel, lets a few frames pass so the
// window picks the object under it, and clicks the left button.
bool clickInWindow(unsigned long window, int x, int y);
// Types the text into the window that has the keyboard focus, key by key.
bool typeText(const std::string& text);
// Presses and releases one key, named as X names it ("Tab", "Return").
bool pressKey(const std::string& keyName);
// Asks the window to close as its close button does (WM_DELETE_WINDOW).
bool askWindowToClose(unsigned long window);
