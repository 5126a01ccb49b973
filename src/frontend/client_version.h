#pragma once

#include <cstdint>

// The version this client reports, shows and compares with the published one.
inline constexpr uint32_t kClientVersionMajor = 2;
inline constexpr uint32_t kClientVersionMinor = 6;
inline constexpr uint32_t kClientVersionPatch = 7;
