/*
 * Keeps the marked thread's id in an atomic any thread can read; the default id means no mark, so
 * every thread passes isCurrent, and reportWrongThread prints one line and aborts.
 */
#include "core/main_thread.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {
// Default-constructed: no thread is marked.
std::atomic<std::thread::id> mainThreadId{};
}  // namespace

namespace main_thread {

void mark() { mainThreadId.store(std::this_thread::get_id()); }

bool isCurrent() {
    const std::thread::id marked = mainThreadId.load();
    return marked == std::thread::id() || marked == std::this_thread::get_id();
}

void reportWrongThread(const char* what) {
    std::cerr << "error: " << what << " called off the main thread" << std::endl;
    std::abort();
}

}  // namespace main_thread
