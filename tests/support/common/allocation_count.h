#pragma once

// What a test program allocates while a test counts: the largest single
// request, and the blocks allocated and freed. The program links
// eq_allocation_count, which replaces the global operator new and delete to
// count; nothing is counted while `counting` is false.

#include <atomic>
#include <cstddef>

namespace allocation_count {

extern std::atomic<bool> counting;
extern std::atomic<size_t> largestRequest;
extern std::atomic<long> allocated;
extern std::atomic<long> freed;

}  // namespace allocation_count
