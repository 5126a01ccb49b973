#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

// Below this the call costs more than the faults it saves.
constexpr size_t kSmallestBlock = 64 * 1024;
// From this size a block can hold a whole huge page (2 MB on x86-64).
constexpr uintptr_t kHugePageBlock = 2 * 1024 * 1024;

}  // namespace

void prefaultForWriting(void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (block == nullptr || bytes < kSmallestBlock) {
        return;
    }
    // Only whole pages inside the block: the pages at its ends may hold
    // other allocations.
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + page - 1) / page * page;
    const uintptr_t end = (start + bytes) / page * page;
    if (end > first) {
#ifdef MADV_HUGEPAGE
        // Large blocks ask for huge pages first: the system then backs each
        // aligned 2 MB stretch inside with one page instead of 512. Refused
        // (huge pages switched off) it changes nothing.
        if (end - first >= kHugePageBlock) {
            (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
        }
#endif
        // Failure (an older kernel) only means the pages fault in one by one.
        (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace platform
