/*
 * Tests ShaderMgr's object-id allocator and its starting state. The tests expect allocObjId to
 * return the lowest free id at or above a hint. Once every id from 0 to kMaxObjId is taken, it
 * returns -1 and prints one stderr line. releaseObjId gives an id back and can lower the hint, so
 * a released id is handed out again before higher ones. Further tests run both calls from several
 * threads at once, check the two program tables filled at construction, and multiply and print a
 * colour.
 */
#include "gfx/shader_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ObjectIds, startAtZeroAndRise) {
    ShaderMgr mgr;
    EXPECT_EQ(mgr.allocObjId(), 0);
    EXPECT_EQ(mgr.allocObjId(), 1);
    EXPECT_EQ(mgr.allocObjId(), 2);
    EXPECT_EQ(mgr.allocObjId(), 3);
}

// Ten allocations move the hint to 10. Releasing 3 makes 3 the next id, and the allocation after
// it returns 10 because 4 to 9 are still held.
TEST(ObjectIds, aReleasedIdBelowTheHintIsReusedFirst) {
    ShaderMgr mgr;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(mgr.allocObjId(), i);
    }
    mgr.releaseObjId(3);
    EXPECT_EQ(mgr.allocObjId(), 3);
    EXPECT_EQ(mgr.allocObjId(), 10);
}

TEST(ObjectIds, wrapToTheLowestFreeIdAfterTheLast) {
    ShaderMgr mgr;
    // The loop takes every id up to and including kMaxObjId, so the table is full before anything
    // is released.
    for (uint32_t i = 0; i <= ShaderMgr::kMaxObjId; ++i) {
        ASSERT_EQ(mgr.allocObjId(), static_cast<int>(i));
    }
    mgr.releaseObjId(7);
    mgr.releaseObjId(5);
    // Releasing kMaxObjId after 5 does not raise the hint again, so allocation walks upward from
    // 5.
    mgr.releaseObjId(ShaderMgr::kMaxObjId);
    // The hint went down to 5: the free ids come back in rising order.
    EXPECT_EQ(mgr.allocObjId(), 5);
    EXPECT_EQ(mgr.allocObjId(), 7);
    EXPECT_EQ(mgr.allocObjId(), static_cast<int>(ShaderMgr::kMaxObjId));
}

TEST(ObjectIds, runningOutReportsAndChangesNothing) {
    ShaderMgr mgr;
    for (uint32_t i = 0; i <= ShaderMgr::kMaxObjId; ++i) {
        ASSERT_NE(mgr.allocObjId(), -1);
    }
    ::testing::internal::CaptureStderr();
    // The failed call must leave the table usable: releasing 42 afterwards makes 42 available
    // again.
    EXPECT_EQ(mgr.allocObjId(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ShaderMgr error: ran out of object IDs\n");
    mgr.releaseObjId(42);
    EXPECT_EQ(mgr.allocObjId(), 42);
}

// Each case holds the id to release, the exact stderr text the release should print, and whether
// the next allocation should get kMaxObjId back.
struct ReleaseCase {
    const char* name;
    uint32_t id;
    const char* message;
    bool freesTheLastId;
};

class ReleaseObjId : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseObjId, acceptsOnlyRealIds) {
    ShaderMgr mgr;
    for (uint32_t i = 0; i <= ShaderMgr::kMaxObjId; ++i) {
        ASSERT_NE(mgr.allocObjId(), -1);
    }
    ::testing::internal::CaptureStderr();
    // Every id is taken at this point, so the allocation below can only succeed if this release
    // really freed one.
    mgr.releaseObjId(GetParam().id);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().message);
    ::testing::internal::CaptureStderr();
    // Stderr is captured again only to swallow the out-of-ids line printed when nothing was freed.
    const int next = mgr.allocObjId();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(next, GetParam().freesTheLastId ? static_cast<int>(ShaderMgr::kMaxObjId) : -1);
}

// These cases treat 100000 as kMaxObjId, so 100001 is the first id above it; 0xFFFFFFFF is dropped
// without any message.
INSTANTIATE_TEST_SUITE_P(
    ShaderMgr, ReleaseObjId,
    ::testing::Values(ReleaseCase{"noObjectIsIgnored", 0xFFFFFFFF, "", false},
                      ReleaseCase{"aboveTheLastIsRefused", 100001,
                                  "ShaderMgr error: objId 100001 too large to release\n", false},
                      ReleaseCase{"theLastIdIsFreed", 100000, "", true}),
    [](const auto& i) { return std::string(i.param.name); });

// Loader and network threads take and give back ids while the main thread
// does: no id may be handed out twice.
TEST(ObjectIds, concurrentThreadsNeverShareAnId) {
    ShaderMgr mgr;
    constexpr int kThreads = 6;
    constexpr int kRounds = 4000;
    std::vector<std::vector<int>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread releases the id from every even round at once and keeps the id from every
        // odd round, so 6 × 4000 / 2 = 12000 ids stay held at the end.
        threads.emplace_back([&mgr, &kept, t] {
            for (int i = 0; i < kRounds; ++i) {
                const int id = mgr.allocObjId();
                if (i % 2 == 0) {
                    mgr.releaseObjId(static_cast<uint32_t>(id));
                } else {
                    kept[t].push_back(id);
                }
            }
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    // A set as large as the total count proves no kept id was handed out twice; EXPECT_GE catches
    // any -1.
    std::set<int> unique;
    size_t total = 0;
    for (const auto& ids : kept) {
        for (int id : ids) {
            EXPECT_GE(id, 0);
            unique.insert(id);
            ++total;
        }
    }
    EXPECT_EQ(unique.size(), total);
    EXPECT_EQ(total, static_cast<size_t>(kThreads * kRounds / 2));
}

TEST(ShaderMgrState, startsWithBothTablesAndTheSunCameraDepthRange) {
    ShaderMgr mgr;
    // Both tables use the keys 1 to 10, and the size checks come first so the lookups below find
    // existing entries.
    ASSERT_EQ(mgr.programs.size(), 10u);
    ASSERT_EQ(mgr.shadowPrograms.size(), 10u);
    for (int num : {2, 3, 4, 5, 10}) {
        EXPECT_TRUE(mgr.programs[num].writesObjId) << num;
    }
    for (int num : {1, 6, 7, 8, 9}) {
        EXPECT_FALSE(mgr.programs[num].writesObjId) << num;
    }
    // No shadow program writes object ids, and each shadow program copies the lit flag of the
    // normal program with the same key.
    for (const auto& [num, p] : mgr.shadowPrograms) {
        EXPECT_FALSE(p.writesObjId) << num;
        EXPECT_EQ(p.lit, mgr.programs[num].lit) << num;
    }
    EXPECT_EQ(mgr.programs[7].vertexFile, "../shaders/vertex_simple_shader.shd");
    EXPECT_EQ(mgr.shadowPrograms[2].fragmentFile, "../shaders/shadow_fragment_shader.shd");
    EXPECT_EQ(mgr.shadowNear, 0.1f);
    EXPECT_EQ(mgr.shadowFar, 1000.0f);
    EXPECT_EQ(mgr.currentShader(), 0);
}

TEST(Colors, multiplyAndPrint) {
    // Channels multiply one by one: 0.5×0.5, 1×0.5, 0.25×1 and 1×0.5 give 0.25, 0.5, 0.25 and 0.5.
    const ColorRgba c = multiplyColor({0.5f, 1.0f, 0.25f, 1.0f}, {0.5f, 0.5f, 1.0f, 0.5f});
    std::ostringstream out;
    printColor(out, c);
    EXPECT_EQ(out.str(), "[R0.25, G0.5, B0.25, A0.5]");
}

}  // namespace
