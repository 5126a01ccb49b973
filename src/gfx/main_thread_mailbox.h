#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

// How worker threads hand changes of screens and widgets to the main thread.
// A worker posts a job for its owner screen and the run it belongs to (one
// login attempt, one life of a selection worker); the run loop drains the
// jobs at the start of each drawing pass (and of each tick while the window
// is minimised), in the order posted, on the main thread and outside any
// lock. A screen that gives up a run (Cancel, a new attempt, leaving) ends
// it, and every job of an ended run is dropped, also one posted just before
// the end and not yet run.
class MainThreadMailbox {
public:
    using Run = uint64_t;
    using Job = std::function<void()>;

    // Starts a new run for the owner and ends the owner's earlier one.
    Run beginRun(const void* owner);
    // Ends the owner's current run; its jobs still queued will not run.
    void endRun(const void* owner);
    // True while run is the owner's current run.
    [[nodiscard]] bool isLive(const void* owner, Run run) const;
    // Queues the job; false (nothing queued) when the run has ended. Any
    // thread.
    bool post(const void* owner, Run run, Job job);
    // Main thread: runs the jobs queued so far (at most `most` of them, the
    // oldest first) whose run is still live, each checked just before it
    // runs (a job may end its own run or another). Jobs posted while
    // draining wait for the next drain. The number run.
    uint64_t drain(uint64_t most = UINT64_MAX);
    // Drops every queued job and ends every run (window teardown).
    void discardAll();
    [[nodiscard]] uint64_t queued() const;

private:
    struct Entry {
        const void* owner;
        Run run;
        Job job;
    };
    mutable std::mutex mutex;
    std::deque<Entry> jobs;
    std::unordered_map<const void*, Run> liveRuns;
    Run lastRun = 0;
};
