#pragma once

#include <cstdint>
#include <optional>

// The dye colours: index 0 is white (what Bleach gives), 1..18 the colours
// of the dye items. The bytes an armour piece stores are each component
// times 255, truncated.
inline constexpr int32_t kDyeColorCount = 19;

// Entry `index` as red, green and blue in 0..1. False, writing nothing, for
// an index outside 0..18.
[[nodiscard]] bool getDyeColor(int32_t index, double& red, double& green, double& blue);
// The same entry as bytes.
[[nodiscard]] bool getDyeColorBytes(int32_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

struct DyeBytes {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The colour a dye item (125-139, 170-172) or Bleach (140) gives; none for
// any other item id.
[[nodiscard]] std::optional<DyeBytes> dyeOfItem(int32_t itemId);
