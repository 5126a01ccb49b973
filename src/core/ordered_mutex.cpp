/*
 * Checks lock order per thread: each OrderedMutex has a rank, and taking one while holding any
 * lock of equal or higher rank prints both names and aborts. Checking is on by default only in
 * debug builds and can be switched at run time. A thread_local list records the locks each thread
 * holds.
 */
#include "core/ordered_mutex.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

#ifdef NDEBUG
std::atomic<bool> checking{false};
#else
std::atomic<bool> checking{true};
#endif

// The ordered locks this thread holds, in the order it took them.
thread_local std::vector<const OrderedMutex*> held;

void checkOrder(const OrderedMutex& next) {
    if (!checking.load(std::memory_order_relaxed)) {
        return;
    }
    for (const OrderedMutex* h : held) {
        if (h->rank() >= next.rank()) {
            std::fprintf(stderr, "lock order: %s taken while holding %s\n", next.name(),
                         h->name());
            std::fflush(stderr);
            std::abort();
        }
    }
}

}  // namespace

void OrderedMutex::lock() {
    checkOrder(*this);
    mutex_.lock();
    held.push_back(this);
}

bool OrderedMutex::try_lock() {
    checkOrder(*this);
    if (!mutex_.try_lock()) {
        return false;
    }
    held.push_back(this);
    return true;
}

void OrderedMutex::unlock() {
    // Searched from the back, so the most recent entry for this lock is the one removed; locks may
    // be released in any order.
    const auto it = std::find(held.rbegin(), held.rend(), this);
    if (it != held.rend()) {
        held.erase(std::next(it).base());
    }
    mutex_.unlock();
}

void setLockOrderChecking(bool on) {
    checking.store(on);
}

bool lockOrderChecking() {
    return checking.load();
}
