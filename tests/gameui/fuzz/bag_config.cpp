// Whatever the ".bagcfg" reader accepts is a layout the bag can apply: the
// 50 orders a permutation of 0..49 and every coordinate inside 0..1.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gameui/bag_dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<BagLayout> layout = readBagConfig(bytes, "fuzz.bagcfg");
    if (!layout) {
        return 0;
    }
    std::array<bool, 50> seen{};
    for (const BagIconPosition& p : *layout) {
        if (p.order >= 50 || seen[p.order] || !(p.x >= 0.0f && p.x <= 1.0f) ||
            !(p.y >= 0.0f && p.y <= 1.0f)) {
            std::abort();
        }
        seen[p.order] = true;
    }
    return 0;
}
