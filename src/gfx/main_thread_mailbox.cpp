/*
 * Lets other threads queue jobs that the main thread runs later. Each job is tagged with its owner
 * and run. liveRuns maps each owner to its one current run, and post refuses a job whose run is
 * not current. drain moves a batch out under the lock, then runs each job outside it, rechecking
 * liveness just before the job runs.
 */
#include "gfx/main_thread_mailbox.h"

#include <cstddef>
#include <iterator>
#include <utility>

MainThreadMailbox::Run MainThreadMailbox::beginRun(const void* owner) {
    std::lock_guard<std::mutex> lock(mutex);
    // Run numbers start at 1 and only grow, so a new run never matches an earlier one. Overwriting
    // the owner's entry ends that earlier run.
    const Run run = ++lastRun;
    liveRuns[owner] = run;
    return run;
}

void MainThreadMailbox::endRun(const void* owner) {
    std::lock_guard<std::mutex> lock(mutex);
    liveRuns.erase(owner);
}

bool MainThreadMailbox::isLive(const void* owner, Run run) const {
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = liveRuns.find(owner);
    return it != liveRuns.end() && it->second == run;
}

bool MainThreadMailbox::post(const void* owner, Run run, Job job) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = liveRuns.find(owner);
    if (it == liveRuns.end() || it->second != run) {
        return false;
    }
    jobs.push_back(Entry{owner, run, std::move(job)});
    return true;
}

uint64_t MainThreadMailbox::drain(uint64_t most) {
    std::deque<Entry> batch;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // When most covers the queue, the whole deque is swapped out. Otherwise the oldest most
        // entries are moved: with most = 2 and five queued, three stay for the next drain.
        if (most >= jobs.size()) {
            batch.swap(jobs);
        } else {
            const auto end = jobs.begin() + static_cast<std::ptrdiff_t>(most);
            batch.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(end));
            jobs.erase(jobs.begin(), end);
        }
    }
    uint64_t ran = 0;
    for (Entry& entry : batch) {
        // The liveness test and the job are not one atomic step: only the
        // main thread ends runs, and it is the thread running this loop.
        if (isLive(entry.owner, entry.run)) {
            entry.job();
            ++ran;
        }
    }
    return ran;
}

void MainThreadMailbox::discardAll() {
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex);
        dropped.swap(jobs);
        liveRuns.clear();
    }
    // Destroyed outside the lock: a job's captures may be anything.
}

uint64_t MainThreadMailbox::queued() const {
    std::lock_guard<std::mutex> lock(mutex);
    return jobs.size();
}
