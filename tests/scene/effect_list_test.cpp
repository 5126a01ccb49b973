// The environment's effect list: effects that append others from isDone,
// update or draw while a walk runs (as impacts, blasts and volleys do). Run
// under AddressSanitizer too: a walk that kept a stale position would show.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect_test_support.h"
#include "scene/effect_list.h"
#include "spawning_effect.h"

namespace {

struct Counts {
    int childUpdates = 0;
    int childDraws = 0;
    int destroyed = 0;
};

using From = SpawningEffect::From;

// A child: counts its updates and draws.
class Child : public TimedEffect {
public:
    Child(Timer* clock, Counts& c) : TimedEffect(clock, 10.0), counts(c) {}
    ~Child() override { ++counts.destroyed; }
    double update() override {
        ++counts.childUpdates;
        return TimedEffect::update();
    }
    void initialize() override {}
    void draw() override { ++counts.childDraws; }

private:
    Counts& counts;
};

// A parent that appends `children` children to the list from one operation.
class Spawner : public SpawningEffect {
public:
    Spawner(Timer* clock, double life, EffectList& list, From from, int children, Counts& c)
        : SpawningEffect(clock, life, from,
                         [clock, &list, children, &c] {
                             for (int i = 0; i < children; ++i) {
                                 list.add(new Child(clock, c));
                             }
                         }),
          counts(c) {}
    ~Spawner() override { ++counts.destroyed; }

private:
    Counts& counts;
};

struct SpawnCase {
    const char* name;
    From from;
    // After one frame (delete walk, update walk, draw walk) at this time.
    double seconds;
    uint64_t size;
    int childUpdates;
    int childDraws;
    int destroyed;
};

class EffectListSpawn : public EffectTest, public ::testing::WithParamInterface<SpawnCase> {};

// Fifty parents lasting one second each add three children in one frame.
// From isDone the finished parents go and their children are first reached
// by the update walk; from update and draw the running forward walk reaches
// every child at once.
TEST_P(EffectListSpawn, keepsAndReachesEffectsAddedDuringAWalk) {
    const SpawnCase& c = GetParam();
    Counts counts;
    {
        EffectList list;
        constexpr int kParents = 50;
        for (int i = 0; i < kParents; ++i) {
            list.add(new Spawner(&clock, 1.0, list, c.from, 3, counts));
        }
        at(c.seconds);
        list.deleteFinished();
        list.updateAll();
        list.drawAll();
        EXPECT_EQ(list.size(), c.size);
        EXPECT_EQ(counts.childUpdates, c.childUpdates);
        EXPECT_EQ(counts.childDraws, c.childDraws);
        EXPECT_EQ(counts.destroyed, c.destroyed);
        at(1.0);
        list.deleteFinished();
        list.erase(list.size());  // past the end: nothing
        EXPECT_EQ(list.size(), 150u) << "only the children are left";
    }
    EXPECT_EQ(counts.destroyed, 50 + 150);
}

const SpawnCase kSpawnCases[] = {
    {"fromIsDone", From::IsDone, 1.0, 150, 150, 150, 50},
    {"fromUpdate", From::Update, 0.5, 200, 150, 150, 0},
    {"fromDraw", From::Draw, 0.5, 200, 0, 150, 0},
};

INSTANTIATE_TEST_SUITE_P(Scene, EffectListSpawn, ::testing::ValuesIn(kSpawnCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EffectTest, theDeleteWalkRunsFromTheLastEffectAndKeepsTheLiveOnes) {
    Counts counts;
    EffectList list;
    list.add(new Child(&clock, counts));
    list.add(nullptr);
    list.add(new Spawner(&clock, 1.0, list, From::Update, 0, counts));
    list.add(new Child(&clock, counts));
    ASSERT_EQ(list.size(), 3u);
    at(1.0);
    list.deleteFinished();
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(counts.destroyed, 1);
    list.erase(0);
    EXPECT_EQ(list.size(), 1u);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(counts.destroyed, 3);
}

}  // namespace
