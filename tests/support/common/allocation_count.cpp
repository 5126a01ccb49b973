/*
 * Replaces the global operator new and both plain operator delete forms so that, while counting is
 * set, each allocation raises allocated and largestRequest and each non-null free raises freed;
 * the memory itself comes from malloc and goes back through free.
 */
#include "support/common/allocation_count.h"

#include <cstdlib>
#include <new>

namespace allocation_count {

std::atomic<bool> counting{false};
std::atomic<size_t> largestRequest{0};
std::atomic<long> allocated{0};
std::atomic<long> freed{0};

}  // namespace allocation_count

namespace {

void countFree(void* p) {
    if (p != nullptr && allocation_count::counting.load(std::memory_order_relaxed)) {
        ++allocation_count::freed;
    }
}

}  // namespace

void* operator new(size_t n) {
    using namespace allocation_count;
    if (counting.load(std::memory_order_relaxed)) {
        ++allocated;
        size_t seen = largestRequest.load(std::memory_order_relaxed);
        // Raises largestRequest to n without losing a larger value stored by another thread: a
        // failed exchange reloads seen, and the loop stops once seen is at least n.
        while (n > seen && !largestRequest.compare_exchange_weak(seen, n)) {
        }
    }
    // malloc(0) may return null, so a zero-byte request asks for one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n)) {
        return p;
    }
    throw std::bad_alloc();
}

// gcc takes the replaced pair for a mismatch when it sees both inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* p) noexcept {
    countFree(p);
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    countFree(p);
    std::free(p);
}
