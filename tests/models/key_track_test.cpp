#include "models/key_track.h"

#include <gtest/gtest.h>

#include <limits>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::pair<double, int>> entries(const auto& keys) {
    return {keys.begin(), keys.end()};
}

// The track replaced an ordered map from time to value: every query it
// answers must give the map's answer, whatever the order keys come in.
TEST(KeyTrack, answersAsAnOrderedMapWould) {
    KeyTrack<int> track;
    std::map<double, int> map;
    // In order (the reader's fast path), then earlier, repeated and between.
    const double times[] = {0.0, 0.5, 1.0, 2.0, -1.0, 1.0, 0.75, 3.0, 0.5, 2.5};
    int value = 0;
    for (const double t : times) {
        track.set(t, ++value);
        map[t] = value;
        EXPECT_EQ(entries(track), entries(map)) << "after setting " << t;
    }
    track[4.0] = 40;
    map[4.0] = 40;
    ++track[0.5];
    ++map[0.5];
    EXPECT_EQ(entries(track), entries(map));
    for (const double t : {-2.0, -1.0, 0.0, 0.6, 1.0, 2.75, 4.0, 9.0}) {
        const auto pos = [](auto& keys, auto it) { return std::distance(keys.begin(), it); };
        EXPECT_EQ(pos(track, track.lower_bound(t)), pos(map, map.lower_bound(t))) << t;
        EXPECT_EQ(pos(track, track.upper_bound(t)), pos(map, map.upper_bound(t))) << t;
        EXPECT_EQ(track.find(t) == track.end(), map.find(t) == map.end()) << t;
    }
    EXPECT_EQ(track.at(2.5), map.at(2.5));
    EXPECT_THROW((void)track.at(2.6), std::out_of_range);
    track.erase(track.find(1.0));
    map.erase(1.0);
    EXPECT_EQ(entries(track), entries(map));
    EXPECT_EQ(track.rbegin()->first, 4.0);
}

TEST(KeyTrack, listedKeysAreSortedAndARepeatedTimeKeepsItsFirstValue) {
    const KeyTrack<int> track{{2.0, 20}, {1.0, 10}, {2.0, 99}};
    EXPECT_EQ(entries(track), (std::vector<std::pair<double, int>>{{1.0, 10}, {2.0, 20}}));
}

TEST(KeyTrack, aNotANumberTimeNeitherCrashesNorGrowsATrackOfKeys) {
    // No time orders before or after NaN, so like a map the track takes it for
    // the first key's time.
    KeyTrack<int> track{{1.0, 1}, {2.0, 2}};
    track.set(kNaN, 7);
    EXPECT_EQ(track.size(), 2u);
    EXPECT_EQ(track.begin()->second, 7);
}

}  // namespace
