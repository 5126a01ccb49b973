#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct PrefaultCase {
    const char* name;
    size_t bytes;
    // Where the block starts past a page-aligned allocation, so its ends lie
    // inside pages that other data may share.
    size_t offset;
};

class Prefault : public testing::TestWithParam<PrefaultCase> {};

// The hint may map pages in (and ask for huge ones) but never changes a byte:
// neither the block's, already written, nor those of its neighbours.
TEST_P(Prefault, leavesEveryByteAsItWas) {
    const PrefaultCase& c = GetParam();
    constexpr size_t kGuard = 8192;
    const size_t total = c.offset + c.bytes + kGuard;
    std::unique_ptr<uint8_t[]> area(new uint8_t[total]);
    for (size_t i = 0; i < total; ++i) {
        area[i] = static_cast<uint8_t>(i * 131 + 7);
    }
    platform::prefaultForWriting(area.get() + c.offset, c.bytes);
    size_t changed = 0;
    for (size_t i = 0; i < total; ++i) {
        changed += area[i] != static_cast<uint8_t>(i * 131 + 7) ? 1 : 0;
    }
    EXPECT_EQ(changed, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, Prefault,
    testing::Values(PrefaultCase{"empty", 0, 0}, PrefaultCase{"belowTheSmallest", 4096, 100},
                    PrefaultCase{"mapsPages", 256 * 1024 + 5, 3000},
                    PrefaultCase{"asksForHugePages", 5 * 1024 * 1024 + 17, 1234}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PrefaultNull, isIgnored) {
    platform::prefaultForWriting(nullptr, 4 * 1024 * 1024);
}

}  // namespace
