// The effects' random sources, and the check that keeps the runtime's own
// generator out of the client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "scene/base/effect_random.h"
#include "scene/base/rand15.h"

namespace {

TEST(Rand15, startsAtSeedOneAndRepeatsAfterReseeding) {
    seedRand15(1);
    EXPECT_EQ(rand15(), 41);
    EXPECT_EQ(rand15(), 18467);
    EXPECT_EQ(rand15(), 6334);
    seedRand15(77);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(rand15());
    }
    seedRand15(77);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(rand15(), first[static_cast<size_t>(i)]) << i;
    }
}

TEST(Rand15, reachesBothEndsOfItsRange) {
    seedRand15(1);
    bool sawZero = false;
    bool sawMax = false;
    for (int i = 0; i < 2000000 && !(sawZero && sawMax); ++i) {
        const int v = rand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRand15Max);
        sawZero = sawZero || v == 0;
        sawMax = sawMax || v == kRand15Max;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawMax);
}

TEST(EffectRandom, isAReseedableMersenneTwisterOverTheWholeRange) {
    effectRandomEngine().seed(5489u);
    EXPECT_EQ(nextEffectRandom(), 3499211612u);
    EXPECT_EQ(nextEffectRandom(), 581869302u);
    effectRandomEngine().seed(5489u);
    EXPECT_EQ(nextEffectRandom(), 3499211612u);
}

// Every random number of the client comes from rand15 or the effects'
// engine: the runtime's rand has another range on this platform.
TEST(RandomSources, theClientNeverCallsTheRuntimesGenerator) {
    const std::regex forbidden(R"((^|[^A-Za-z0-9_])(rand\s*\(|srand\b|RAND_MAX\b))");
    const std::filesystem::path src = std::filesystem::path(EQ_SOURCE_DIR) / "src";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            EXPECT_FALSE(std::regex_search(line, forbidden))
                << entry.path().string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace
