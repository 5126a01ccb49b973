#pragma once

#include <cstdint>

namespace platform {

// A monotonic high-resolution counter that never goes back; its unit is
// 1 / perfFrequency() seconds and its zero is arbitrary.
[[nodiscard]] uint64_t perfCounter();

// Counter ticks per second.
[[nodiscard]] uint64_t perfFrequency();

}  // namespace platform
