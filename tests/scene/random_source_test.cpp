// The effects' random sources, and the check that keeps the runtime's own
// generator out of the client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <string>
#include <vector>

#include "scene/base/effect_random.h"
#include "scene/base/rand15.h"

namespace {

// Seed 1 fixes the start of the sequence, and seeding 77 twice replays the same 100 values.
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
    // Up to two million draws, stopping early once both 0 and kRand15Max have appeared; every
    // value must lie in 0 to kRand15Max.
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
    // 5489 is the default seed of std::mt19937, and reseeding with it restarts the sequence from
    // the same first value.
    effectRandomEngine().seed(5489u);
    EXPECT_EQ(nextEffectRandom(), 3499211612u);
    EXPECT_EQ(nextEffectRandom(), 581869302u);
    effectRandomEngine().seed(5489u);
    EXPECT_EQ(nextEffectRandom(), 3499211612u);
}

// A call of the runtime's rand, or a mention of srand or RAND_MAX, as whole
// names (rand15 or operand do not count).
bool usesRuntimeGenerator(const std::string& line) {
    // Letters, digits and underscore continue a name, so a match touching one is part of a longer
    // name.
    auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (const std::string word : {"rand", "srand", "RAND_MAX"}) {
        // Every occurrence is tried, each search resuming one past the previous hit.
        for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
            const size_t end = at + word.size();
            // Skips rand inside rand15 or operand and RAND_MAX inside brand_MAX.
            if ((at > 0 && partOfName(line[at - 1])) ||
                (end < line.size() && partOfName(line[end]))) {
                continue;
            }
            // srand and RAND_MAX count wherever they stand as whole names; rand counts only when a
            // ( follows after any spaces or tabs, so std::rand () is caught and a comment saying
            // rand is not.
            if (word != "rand") {
                return true;
            }
            const size_t next = line.find_first_not_of(" \t", end);
            if (next != std::string::npos && line[next] == '(') {
                return true;
            }
        }
    }
    return false;
}

TEST(RandomSources, theCheckFindsEveryFormOfTheRuntimeGenerator) {
    for (const char* line : {"int x = rand();", "  v = std::rand () % 4;", "srand(7);",
                             "if (r > RAND_MAX / 2)"}) {
        EXPECT_TRUE(usesRuntimeGenerator(line)) << line;
    }
    for (const char* line : {"int x = rand15();", "operand(3)", "grand(1)", "// a random rand",
                             "brand_MAX", "seedRand15(1);"}) {
        EXPECT_FALSE(usesRuntimeGenerator(line)) << line;
    }
}

// Every random number of the client comes from rand15 or the effects'
// engine: the runtime's rand has another range on this platform.
TEST(RandomSources, theClientNeverCallsTheRuntimesGenerator) {
    // EQ_SOURCE_DIR comes from the build; every .cpp and .h under src is read line by line, and
    // each hit is reported with its path and line number.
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
            EXPECT_FALSE(usesRuntimeGenerator(line))
                << entry.path().string() << ":" << number << ": " << line;
        }
    }
    // More than 100 files must be scanned, so a wrong or empty source path cannot pass by finding
    // nothing.
    EXPECT_GT(files, 100);
}

}  // namespace
