// Each scenario runs the loop once in a process of its own (the loop tears
// the window and its context down when it ends), reports what went wrong on
// standard error and exits 0 when nothing did.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/steam/steam_api.h"
#include "platform/window/input_injection.h"
#include "platform/window/platform_window.h"
#include "platform/window/virtual_keys.h"
#include "support/common/private_data_home.h"
#include "window_test_support.h"

namespace {

// A screen run by a script: the script sees the frame number of every update.
class ScriptScreen : public QuadScreen {
public:
    // Runs the base class's update first and then counts, so the script sees 1 on the first update
    // and 2 on the second; a check on frame == 2 therefore fires during the second update, after
    // that update's base work.
    void update() override {
        QuadScreen::update();
        ++frames;
        if (script) {
            script(frames);
        }
    }
    // Left empty, the screen only counts its updates, because the call is skipped when no script
    // is set.
    std::function<void(int)> script;
    int frames = 0;
};

// Members are built in declaration order. The manual clock is handed to Timer before the
// ControlledTimer, camera and window exist, and the window is built after the camera and clock it
// is given pointers to. A scenario holds one of these for its whole run and ends through finish.
struct Scenario {
    ManualMsClock ms;
    // Keeps what Timer::setClock returned when the manual clock was installed.
    MsClock* previous = Timer::setClock(&ms);
    ControlledTimer clock;
    Camera camera{&clock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &clock};
    std::vector<std::string> failures;

    // Applies the test window settings right before creating the 800 x 450 window. If creation
    // fails, it records "create failed", pushes no screen and returns false. The caller then skips
    // run, so the failure is reported only through finish.
    bool start(ScreenBase* first) {
        useTestWindowSettings();
        if (!window.create("Emberquill", 800, 450, 16)) {
            failures.push_back("create failed");
            return false;
        }
        window.pushScreen(first);
        return true;
    }
    // Failures are collected rather than aborting, so one run reports every expectation that did
    // not hold.
    void check(bool ok, const std::string& what) {
        if (!ok) {
            failures.push_back(what);
        }
    }
    // On a mismatch, it records both lists as bracketed entries, for example "input sequence: got
    // [enter] [wheel -1] want [enter] [move 100,120] [wheel -1]", so a missing or reordered entry
    // can be seen.
    void expectLog(const std::vector<std::string>& got, const std::vector<std::string>& want,
                   const std::string& what) {
        if (got != want) {
            std::ostringstream s;
            s << what << ": got";
            for (const auto& g : got) {
                s << " [" << g << "]";
            }
            s << " want";
            for (const auto& w : want) {
                s << " [" << w << "]";
            }
            failures.push_back(s.str());
        }
    }
    // Prints each failure on standard error and ends the process with 0 when there were none and 1
    // otherwise. The death tests below accept only exit code 0.
    [[noreturn]] void finish() {
        for (const std::string& f : failures) {
            std::cerr << "FAILED: " << f << std::endl;
        }
        exitTestProcess(failures.empty() ? 0 : 1);
    }
};

// Reads std::chrono::steady_clock, not the manual clock installed in Timer. It is used only as a
// difference from an earlier reading, for the wall-clock time-outs of the scenarios.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void switchingAndQuittingFromAScreen() {
    Scenario s;
    // Steam is enabled and its counters are reset, so the check that teardown shuts Steam down
    // exactly once counts only this run.
    ConfigMgr::getInstance()->setValue(ConfigKey::STEAM_ENABLED, "1", false);
    SteamApi::resetCountsForTests();
    ScriptScreen first;
    ScriptScreen second;
    // Declared outside the script so the thread object outlives the call that starts it.
    std::thread worker;
    first.script = [&](int frame) {
        if (frame == 2) {
            // A worker thread hands over the next screen, as the front end's do.
            worker = std::thread([&] { s.window.pendingScreen = &second; });
            // Joining before the update returns means the store to pendingScreen has happened
            // before the loop's next pass can look for it.
            worker.join();
        }
    };
    second.script = [&](int frame) {
        if (frame == 2) {
            // Quitting in the second screen's second update is expected to end the loop with no
            // third update, while this frame still gets its overlay and draw.
            s.window.quit();
        }
    };
    if (s.start(&first)) {
        s.window.run(&first);
    }
    s.check(first.count("enter") == 1 && first.count("leave") == 1, "first enters and leaves once");
    s.check(first.frames == 2, "first updates twice, got " + std::to_string(first.frames));
    s.check(second.count("enter") == 1, "second enters once");
    s.check(second.count("leave") == 1,
            "second leaves once, got " + std::to_string(second.count("leave")));
    s.check(second.frames == 2, "no frame after the quit, got " + std::to_string(second.frames));
    s.check(second.count("overlay") == 2 && second.count("draw") == 2,
            "the quitting frame completes");
    s.check(SteamApi::shutdownCallsForTests() == 1,
            "Steam shuts down once, got " + std::to_string(SteamApi::shutdownCallsForTests()));
    s.check(!s.window.created && !s.window.running, "the window is torn down");
    // After the switch, the input list holds only the new screen; the first is not kept alongside
    // it.
    s.check(s.window.inputScreens.size() == 1 && s.window.inputScreens[0] == &second,
            "the input list holds the new screen");
    s.finish();
}

// A screen that stores its fallback while it leaves, as the game screen's
// logout does.
class FallingBackScreen : public ScriptScreen {
public:
    // Calls the base onLeave first so the leave is logged, then stores the fallback as the pending
    // screen. Nothing is stored unless both pointers have been set.
    void onLeave() override {
        ScriptScreen::onLeave();
        if (window != nullptr && fallback != nullptr) {
            window->pendingScreen = fallback;
        }
    }
    GlWindow* window = nullptr;
    ScreenBase* fallback = nullptr;
};

// Trace: at frame 2 first asks for `asked`. The loop switches, first leaves, and onLeave stores
// the fallback. The test expects the fallback to replace `asked` as the screen entered, so `asked`
// must log nothing and the fallback must be entered once.
void aScreenLeavingWithAPendingScreenRedirectsTheSwitch() {
    Scenario s;
    FallingBackScreen first;
    ScriptScreen asked;
    ScriptScreen fallback;
    first.window = &s.window;
    first.fallback = &fallback;
    first.script = [&](int frame) {
        if (frame == 2) {
            s.window.pendingScreen = &asked;
        }
    };
    fallback.script = [&](int frame) {
        if (frame == 1) {
            // At the fallback's first update, the redirect must already have been consumed.
            // Otherwise the loop would later switch again, to the fallback itself.
            s.check(s.window.pendingScreen.load() == nullptr, "nothing is left pending");
        }
        if (frame == 3) {
            s.window.quit();
        }
    };
    if (s.start(&first)) {
        s.window.run(&first);
    }
    s.check(first.frames == 2 && first.count("leave") == 1, "the first screen leaves once");
    s.check(asked.log.empty(), "the screen asked for first is never entered");
    s.check(fallback.count("enter") == 1, "the fallback enters once");
    s.check(fallback.frames == 3, "the fallback runs until its quit, got " +
                                      std::to_string(fallback.frames));
    s.check(s.window.inputScreens.size() == 1 && s.window.inputScreens[0] == &fallback,
            "the input list holds the fallback alone");
    s.finish();
}

void closingTheWindowEndsAfterOneMoreFrame() {
    Scenario s;
    ScriptScreen screen;
    // The close is requested in the third update. Exactly four updates are expected, so the loop
    // ends after one more update. The quit after frame 10 only stops a loop that ignores the
    // close.
    screen.script = [&](int frame) {
        if (frame == 3) {
            input_injection::closeRequest();
        }
        if (frame > 10) {
            s.window.quit();
        }
    };
    if (s.start(&screen)) {
        s.window.run(&screen);
    }
    s.check(screen.frames == 4, "one frame after the close, got " + std::to_string(screen.frames));
    s.check(screen.count("leave") == 1, "the screen leaves once");
    s.finish();
}

void keysAndButtonsReachTheScreenWithTheirCodes() {
    Scenario s;
    ScriptScreen screen;
    int fullScreenFrames = 0;
    bool restored = false;
    screen.script = [&](int frame) {
        using namespace input_injection;
        // All input is injected during one update. The expected list below gives the order in
        // which the screen must receive it.
        if (frame == 1) {
            mouseMove(100, 120);
            // Ctrl+F first, then Ctrl+Alt+F, then a bare Alt, then F10, matching the entries of
            // the expected list.
            key(vk::Control, true);
            key('F', true);
            key('F', false);
            key(vk::Menu, true);
            key('F', true);
            key('F', false);
            key(vk::Menu, false);
            key(vk::Control, false);
            key(vk::Menu, true);
            key(vk::Menu, false);
            key(vk::F10, true);
            key(vk::F10, false);
            text("q");
            mouseButton(1, true, 1, 100, 120);
            mouseButton(1, false, 1, 100, 120);
            // The second press and release of button 1 carry a click count of 2. In the expected
            // list they give "doubleClick" after "mouseUp ".
            mouseButton(1, true, 2, 100, 120);
            mouseButton(1, false, 2, 100, 120);
            wheel(-1.0f);
        }
        // By frame 3, the Ctrl+F from frame 1 must have switched to full screen. The second Ctrl+F
        // here switches back.
        if (frame == 3) {
            s.check(s.window.fullScreen, "Ctrl+F switched to full screen");
            key(vk::Control, true);
            key('F', true);
            key('F', false);
            key(vk::Control, false);
        }
        // Going back to the window can take several frames, so the client area is polled each
        // update until it is 800 x 450 again and the window's own width agrees. Only then does the
        // scenario quit.
        if (frame > 3 && frame < 200) {
            int w = 0;
            int h = 0;
            s.window.platformWindow->clientSize(w, h);
            ++fullScreenFrames;
            if (!s.window.fullScreen && w == 800 && h == 450 && s.window.width == 800) {
                restored = true;
                s.window.quit();
            }
        }
        // Upper bound: if the size never comes back, the loop still ends, and the check on
        // `restored` fails.
        if (frame >= 200) {
            s.window.quit();
        }
    };
    if (s.start(&screen)) {
        s.window.run(&screen);
    }
    // Ctrl+F: the F goes to no screen (it switches the mode), while its
    // control character and its release do, as on Windows. Ctrl+Alt+F (AltGr)
    // is an ordinary F.
    const std::vector<std::string> expected = {
        "enter",      "move 100,120", "keyDown 17", "char 6",      "keyUp 70",   "keyDown 18",
        "keyDown 70", "keyUp 70",     "keyUp 18",   "keyUp 17",    "keyDown 18", "keyUp 18",
        "keyDown 121", "keyUp 121",   "char 113",   "mouseDown L", "mouseUp ",   "doubleClick",
        "wheel -1"};
    // The display's one pointer is shared with other tests: moves other than
    // the injected one are left out.
    std::vector<std::string> firstPart;
    // rfind with position 0 is a prefix test for "move ". Collection stops at "wheel -1", so the
    // input from the second Ctrl+F at frame 3 is not compared.
    for (const std::string& line : screen.inputLog()) {
        if (line.rfind("move ", 0) == 0 && line != "move 100,120") {
            continue;
        }
        firstPart.push_back(line);
        if (line == "wheel -1") {
            break;
        }
    }
    s.expectLog(firstPart, expected, "input sequence");
    s.check(!s.window.fullScreen, "Ctrl+F again returned to windowed");
    s.check(restored, "Ctrl+F again gave back the 800 x 450 client area");
    s.check(s.window.windowedWidth == 800 && s.window.windowedHeight == 450,
            "windowed size kept: " + std::to_string(s.window.windowedWidth) + "x" +
                std::to_string(s.window.windowedHeight));
    // Returning to windowed mode must also leave "0" in the FULL_SCREEN_EXCLUSIVE setting.
    s.check(ConfigMgr::getInstance()->getValue(ConfigKey::FULL_SCREEN_EXCLUSIVE) == "0",
            "the mode is saved");
    s.finish();
}

void minimisedWindowKeepsUpdatingWithoutDrawingOrSpinning() {
    Scenario s;
    ScriptScreen screen;
    std::thread restorer;
    // Written by the restorer thread and read on the main thread, hence atomic. The value -1 means
    // no measurement was taken, and the CPU check rejects it.
    std::atomic<double> minimisedCpu{-1.0};
    std::atomic<bool> restoreSent{false};
    constexpr double kMinimisedSeconds = 0.6;
    int hiddenUpdates = 0;
    int drawsWhenMinimised = -1;
    int drawsWhileMinimised = 0;
    int overlaysAtRestore = -1;
    // Twenty seconds of wall time bound the scenario if the window never comes back from
    // minimised.
    const double giveUpAt = wallSeconds() + 20.0;
    screen.script = [&](int frame) {
        if (wallSeconds() > giveUpAt) {
            s.check(false, "the window never came back");
            s.window.quit();
            return;
        }
        if (frame == 2) {
            input_injection::minimised(true);
            // The main thread's own CPU clock is taken here. The restorer can then measure how
            // much CPU the main loop uses while it waits minimised.
            clockid_t mainCpu{};
            pthread_getcpuclockid(pthread_self(), &mainCpu);
            restorer = std::thread([&minimisedCpu, &restoreSent, mainCpu] {
                const auto cpuOfMain = [mainCpu] {
                    timespec t{};
                    clock_gettime(mainCpu, &t);
                    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
                };
                // Let the frame in progress end before measuring the wait.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const double before = cpuOfMain();
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(static_cast<int>(kMinimisedSeconds * 1000)));
                // CPU the main thread used during the 0.6 s sleep. The check after the restore
                // allows less than 0.2 × 0.6 = 0.12 s, so a loop that spins while minimised fails.
                minimisedCpu = cpuOfMain() - before;
                // Set before the restore is injected. Once the loop sees the window un-minimised,
                // the thread has at most that one call left, and joining it is brief.
                restoreSent = true;
                input_injection::minimised(false);
            });
            // Frame 2 only starts the minimise, so it is left out of the hidden-update count.
            return;
        }
        if (frame < 2) {
            return;
        }
        if (!s.window.notMinimised) {
            // The draw count at the first hidden update is the baseline. Any draw after it counts
            // as a draw while minimised.
            if (drawsWhenMinimised < 0) {
                drawsWhenMinimised = screen.count("draw");
            }
            ++hiddenUpdates;
            drawsWhileMinimised = screen.count("draw") - drawsWhenMinimised;
            return;
        }
        if (restoreSent) {
            // Overlay count at the first update after the restore. The check after run needs a
            // later overlay, which shows that drawing resumed.
            overlaysAtRestore = screen.count("overlay");
            restorer.join();
            s.check(minimisedCpu >= 0.0 && minimisedCpu < 0.2 * kMinimisedSeconds,
                    "minimised loop used " + std::to_string(minimisedCpu.load()) + " s of CPU in " +
                        std::to_string(kMinimisedSeconds) + " s");
            s.window.quit();
        }
    };
    if (s.start(&screen)) {
        s.window.run(&screen);
    }
    // Still joinable when the loop ended before the restore path joined it, for example through
    // the 20 s give-up.
    if (restorer.joinable()) {
        restorer.join();
    }
    // About a tenth of a second apart at most over the 0.9 s minimised.
    s.check(hiddenUpdates >= 5, "updates while minimised " + std::to_string(hiddenUpdates));
    s.check(drawsWhileMinimised == 0,
            "draws while minimised " + std::to_string(drawsWhileMinimised));
    s.check(overlaysAtRestore >= 0 && screen.count("overlay") > overlaysAtRestore,
            "the restored window draws again");
    s.finish();
}

// A real X input path: xdotool types and clicks into the window under Xvfb.
// Other tests may share the display and its one pointer, so the window is
// raised before each attempt and an attempt that lost a race is repeated.
void realInputThroughTheWindowSystem() {
    Scenario s;
    ScriptScreen screen;
    std::atomic<int> xdotoolResult{-1};
    // Starts true so the first attempt may begin. Each attempt's thread sets it back to true when
    // its command returns.
    std::atomic<bool> toolDone{true};
    std::thread tool;
    int attempts = 0;
    double attemptStart = 0.0;
    const auto seen = [&screen](const std::string& line) {
        return screen.count(line) > 0;
    };
    const auto allSeen = [&] {
        return seen("keyDown 65") && seen("char 97") && seen("keyDown 121") &&
               seen("mouseDown L") && seen("move 200,150");
    };
    screen.script = [&](int frame) {
        if (frame < 2) {
            return;
        }
        const bool finished = allSeen();
        // A new attempt starts only when: not every event has arrived, the previous command has
        // finished, fewer than three attempts were made, and the first attempt is due or 5 s have
        // passed since the last one.
        if (!finished && toolDone && attempts < 3 &&
            (attempts == 0 || wallSeconds() - attemptStart > 5.0)) {
            if (tool.joinable()) {
                tool.join();
            }
            ++attempts;
            attemptStart = wallSeconds();
            toolDone = false;
            // Shell command that finds the first window of this process, raises and focuses it,
            // moves the pointer to 200,150 inside it, clicks button 1, and types a and F10. Its
            // output is discarded.
            const std::string cmd =
                "w=$(xdotool search --sync --pid " + std::to_string(getpid()) +
                " | head -n 1); xdotool windowraise $w windowfocus $w mousemove --window $w "
                "200 150 click 1 key --window $w a F10 >/dev/null 2>&1";
            // The command runs on its own thread, so the loop keeps updating and can receive the
            // events while xdotool waits.
            tool = std::thread([&xdotoolResult, &toolDone, cmd] {
                xdotoolResult = std::system(cmd.c_str());
                toolDone = true;
            });
        }
        // Ends when every event has been seen, or when the third attempt has finished and 5 s have
        // passed. In the second case, the checks name exactly the events that never arrived.
        if (finished || (attempts == 3 && toolDone && wallSeconds() - attemptStart > 5.0)) {
            s.check(seen("keyDown 65"), "xdotool key a reached keyDown 65");
            s.check(seen("char 97"), "xdotool key a reached charTyped 'a'");
            s.check(seen("keyDown 121"), "xdotool F10 reached keyDown 121");
            s.check(seen("mouseDown L"), "xdotool click reached mouseDown");
            s.check(seen("move 200,150"), "xdotool move reached mouseMove at 200,150");
            s.window.quit();
        }
    };
    if (s.start(&screen)) {
        s.window.run(&screen);
    }
    if (tool.joinable()) {
        tool.join();
    }
    // Stays -1 until a command has returned, so this check fails if no attempt ever completed.
    s.check(xdotoolResult != -1, "xdotool ran");
    s.finish();
}

// With the shipped configuration the window opens as a borderless window
// the size of the desktop; the windowed size stays what was asked for.
void defaultStartFillsTheDesktop() {
    Scenario s;
    ScriptScreen screen;
    ConfigMgr* config = ConfigMgr::getInstance();
    screen.script = [&](int frame) {
        if (frame == 3) {
            s.window.quit();
        }
    };
    // start is not used here because it applies the test settings right before create. Instead,
    // the settings are applied first and the full-screen mode is then put back to its configured
    // default.
    useTestWindowSettings();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE,
                     config->getDefault(ConfigKey::FULL_SCREEN_EXCLUSIVE), false);
    if (s.window.create("Emberquill", 800, 450, 16)) {
        int dw = 0;
        int dh = 0;
        s.window.platformWindow->desktopSize(dw, dh);
        int w = 0;
        int h = 0;
        s.window.platformWindow->clientSize(w, h);
        s.check(s.window.fullScreen, "starts full screen");
        // Requiring dw > 0 keeps two unread 0 x 0 sizes from passing as a match.
        s.check(dw > 0 && w == dw && h == dh && s.window.width == dw && s.window.height == dh,
                "client " + std::to_string(w) + "x" + std::to_string(h) + ", desktop " +
                    std::to_string(dw) + "x" + std::to_string(dh));
        s.check(s.window.windowedWidth == 800 && s.window.windowedHeight == 450,
                "windowed size kept");
        s.window.pushScreen(&screen);
        s.window.run(&screen);
    } else {
        s.check(false, "create failed");
    }
    s.finish();
}

void aWorkersJobRunsBeforeTheSwitchAndLeftoversAreDropped() {
    Scenario s;
    ScriptScreen first;
    ScriptScreen second;
    int owner = 0;
    // Jobs are posted with this owner and run. The loop drains them each pass, and whatever is
    // left at the quit is dropped.
    const MainThreadMailbox::Run run = s.window.mailbox.beginRun(&owner);
    int jobRanAfterFrame = -1;
    bool leftoverRan = false;
    first.script = [&](int frame) {
        if (frame == 2) {
            // The job is posted from another thread during first's second update. It is expected
            // to run before any third update, still seeing first.frames == 2, and the switch it
            // asks for is expected in that same pass.
            std::thread worker([&] {
                s.window.mailbox.post(&owner, run, [&] {
                    jobRanAfterFrame = first.frames;
                    s.window.pendingScreen = &second;
                });
            });
            worker.join();
        }
    };
    second.script = [&](int frame) {
        if (frame == 1) {
            // Posted in the update that quits. The test expects the job never to run and the
            // mailbox to be empty after teardown.
            s.window.mailbox.post(&owner, run, [&] { leftoverRan = true; });
            s.window.quit();
        }
    };
    if (s.start(&first)) {
        s.window.run(&first);
    }
    s.check(jobRanAfterFrame == 2, "the job runs at the start of the next pass, got " +
                                       std::to_string(jobRanAfterFrame));
    s.check(first.frames == 2, "the switch the job asked for comes in that same pass, got " +
                                   std::to_string(first.frames));
    s.check(second.count("enter") == 1, "the second screen enters once");
    s.check(!leftoverRan, "a job left at the quit never runs");
    s.check(s.window.mailbox.queued() == 0, "teardown drops what is left");
    s.finish();
}

// While minimised the loop draws nothing, but each tick still takes the
// workers' jobs, then a pending screen, then updates: a job posted by a
// worker runs at the next tick and the switch it asks for comes in that same
// tick, before any update of the old screen; a screen a worker stores
// directly is switched to at the next tick. All without a restore.
void aMinimisedWindowRunsWorkersJobsAndSwitchesScreens() {
    Scenario s;
    ScriptScreen first;
    ScriptScreen second;
    ScriptScreen third;
    int owner = 0;
    const MainThreadMailbox::Run run = s.window.mailbox.beginRun(&owner);
    int firstUpdatesAtPost = -1;
    int firstUpdatesAtJob = -1;
    bool jobRanMinimised = false;
    bool secondEnteredMinimised = false;
    bool thirdEnteredMinimised = false;
    int drawsAtMinimise = -1;
    int minimisedTicks = 0;
    // 100 ticks of 50 ms: a job waiting for a restore has long been missed.
    constexpr int kGiveUpTicks = 100;
    // Shared by the first and second screens' scripts. It counts minimised updates and fails the
    // scenario once more than 100 have passed without the expected progress.
    const auto giveUpWhenStuck = [&] {
        if (++minimisedTicks > kGiveUpTicks) {
            s.check(false,
                    "nothing came while minimised in " + std::to_string(kGiveUpTicks) + " ticks");
            s.window.quit();
        }
    };
    first.script = [&](int frame) {
        if (frame == 2) {
            input_injection::minimised(true);
            return;
        }
        // Updates before the minimise takes effect are ignored. Only minimised updates drive the
        // rest of this script.
        if (frame < 2 || s.window.notMinimised) {
            return;
        }
        // On the first minimised update, this records the draw baseline and the update count, then
        // posts the job from a worker. If the job later reads the same count, no update of first
        // came between the post and the job.
        if (firstUpdatesAtPost < 0) {
            drawsAtMinimise = first.count("draw");
            firstUpdatesAtPost = first.frames;
            std::thread worker([&] {
                s.window.mailbox.post(&owner, run, [&] {
                    firstUpdatesAtJob = first.frames;
                    jobRanMinimised = !s.window.notMinimised;
                    s.window.pendingScreen = &second;
                });
            });
            worker.join();
        }
        giveUpWhenStuck();
    };
    second.script = [&](int frame) {
        // Records whether the window is still minimised at this screen's first update, then stores
        // the third screen from a worker. That screen must be entered with no restore in between.
        if (frame == 1) {
            secondEnteredMinimised = !s.window.notMinimised;
            // A worker that stores the next screen itself, as the front
            // end's do.
            std::thread worker([&] { s.window.pendingScreen = &third; });
            worker.join();
            return;
        }
        giveUpWhenStuck();
    };
    third.script = [&](int frame) {
        if (frame == 1) {
            thirdEnteredMinimised = !s.window.notMinimised;
        }
        // Quits on the third screen's first update, so the loop ends as soon as the stored screen
        // has been reached.
        s.window.quit();
    };
    if (s.start(&first)) {
        s.window.run(&first);
    }
    s.check(jobRanMinimised, "the worker's job ran while minimised");
    s.check(firstUpdatesAtJob == firstUpdatesAtPost,
            "the job runs at the first tick after it was posted, before any update: posted after " +
                std::to_string(firstUpdatesAtPost) + " updates, ran after " +
                std::to_string(firstUpdatesAtJob));
    s.check(first.frames == firstUpdatesAtPost && first.count("leave") == 1,
            "the switch comes in the tick of the job, got " + std::to_string(first.frames) +
                " updates of the first screen");
    s.check(secondEnteredMinimised && second.count("enter") == 1 && second.frames == 1,
            "the second screen entered and updated once while minimised, got " +
                std::to_string(second.frames) + " updates");
    s.check(thirdEnteredMinimised && third.count("enter") == 1,
            "the screen a worker stored entered while minimised");
    s.check(first.count("draw") == drawsAtMinimise && second.count("draw") == 0 &&
                third.count("draw") == 0,
            "nothing is drawn while minimised");
    s.finish();
}

// The name becomes the gtest parameter name through the lambda passed to INSTANTIATE_TEST_SUITE_P;
// run is the scenario to call.
struct LoopCase {
    const char* name;
    void (*run)();
};

class RunLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(RunLoop, behavesAsItsScenarioExpects) {
    // Each scenario runs in a child process of its own. With the threadsafe style, gtest re-runs
    // the test binary for the child rather than only forking, which suits the threads and the
    // window the scenarios create. The empty pattern accepts any standard error output, so only
    // exit code 0 decides.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(GetParam().run(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gfx, RunLoop,
    ::testing::Values(LoopCase{"switchingAndQuittingFromAScreen", switchingAndQuittingFromAScreen},
                      LoopCase{"aScreenLeavingWithAPendingScreenRedirectsTheSwitch",
                               aScreenLeavingWithAPendingScreenRedirectsTheSwitch},
                      LoopCase{"closingTheWindowEndsAfterOneMoreFrame",
                               closingTheWindowEndsAfterOneMoreFrame},
                      LoopCase{"keysAndButtonsReachTheScreenWithTheirCodes",
                               keysAndButtonsReachTheScreenWithTheirCodes},
                      LoopCase{"minimisedWindowKeepsUpdatingWithoutDrawingOrSpinning",
                               minimisedWindowKeepsUpdatingWithoutDrawingOrSpinning},
                      LoopCase{"realInputThroughTheWindowSystem", realInputThroughTheWindowSystem},
                      LoopCase{"defaultStartFillsTheDesktop", defaultStartFillsTheDesktop}),
    [](const auto& i) { return std::string(i.param.name); });

// Same body as RunLoop. It only groups the two mailbox scenarios under a suite name of their own.
class MailboxRunLoop : public RunLoop {};

TEST_P(MailboxRunLoop, behavesAsItsScenarioExpects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(GetParam().run(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Gfx, MailboxRunLoop,
    ::testing::Values(LoopCase{"aWorkersJobRunsBeforeTheSwitchAndLeftoversAreDropped",
                               aWorkersJobRunsBeforeTheSwitchAndLeftoversAreDropped},
                      LoopCase{"aMinimisedWindowRunsWorkersJobsAndSwitchesScreens",
                               aMinimisedWindowRunsWorkersJobsAndSwitchesScreens}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
