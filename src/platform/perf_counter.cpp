#include "platform/perf_counter.h"

#include <chrono>

namespace platform {

uint64_t perfCounter() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

uint64_t perfFrequency() {
    return 1'000'000'000;
}

}  // namespace platform
