#pragma once

// Which thread is the main thread: the one that made the window and runs
// its loop. Screens and widgets belong to it; workers reach them only
// through the window's mailbox. Before any thread is marked, every thread
// counts as the main one (tools and tests without a window).
namespace main_thread {
// Marks the calling thread as the main thread.
void mark();
// True on the marked thread, or when none is marked.
[[nodiscard]] bool isCurrent();
// Prints what was called from which thread and aborts.
[[noreturn]] void reportWrongThread(const char* what);
}  // namespace main_thread

// Debug builds stop at a widget change made off the main thread; release
// builds check nothing.
#ifdef NDEBUG
#define EQ_ASSERT_MAIN_THREAD() ((void)0)
#else
#define EQ_ASSERT_MAIN_THREAD()                      \
    do {                                             \
        if (!main_thread::isCurrent()) {             \
            main_thread::reportWrongThread(__func__); \
        }                                            \
    } while (false)
#endif
