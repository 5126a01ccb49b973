// The ground items drawn with the world, frame by frame in a window under
// Xvfb on the generated content (map 28), with a manual clock and sounds on
// a recording engine: a grid and a drop around the own player lie as icons
// on the terrain, the grid's fire is started and a single tile's is not. A
// picture goes to the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game_window_fixture.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/item_msgs.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/weapon.h"

namespace {

using namespace gamewindow;

class GroundItemsGl : public GameWindowFixture {
protected:
    template <typename M>
    void post(const M& msg) {
        std::get<MsgQueue<M>>(game->queues.list).messages.push_back(msg);
    }

    // Pixels of a square of half side `half` around a world point that
    // differ between two frames.
    static int changedAround(const Vec3d& world, int half, const std::vector<uint8_t>& a,
                             const std::vector<uint8_t>& b) {
        int cx = 0;
        int cy = 0;
        EXPECT_TRUE(project(world, cx, cy));
        const int w = window().width;
        const int h = window().height;
        int n = 0;
        for (int y = std::max(0, cy - half); y <= std::min(h - 1, cy + half); ++y) {
            for (int x = std::max(0, cx - half); x <= std::min(w - 1, cx + half); ++x) {
                const size_t at =
                    (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                int difference = 0;
                for (size_t c = 0; c < 3; ++c) {
                    difference += std::abs(int{a[at + c]} - int{b[at + c]});
                }
                n += difference > 24 ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(GroundItemsGl, aGridAndADropLieOnTheTerrainAndTheGridsFireBurns) {
    frame();
    frame();
    const std::vector<uint8_t> bare = colours();

    // A 3 x 3 grid beside the own player, z fastest: items on four tiles,
    // fire on one without an item.
    const Item potion(7);
    const Weapon sword(1005);
    const Armor helmet(3);
    const Item* items[9] = {&potion, nullptr, &sword,  nullptr, nullptr,
                            nullptr, &helmet, nullptr, &potion};
    std::vector<GroundEntry> entries;
    for (int i = 0; i < 9; ++i) {
        const double x = 41 + i / 3;
        const double z = 53 + i % 3;
        entries.push_back(
            {Vec3d(x, 0, z), items[i],
             i == 4 ? AesGroundInfoMsg::effectEntry(Environment::kFire, 60) : uint16_t{0}});
    }
    BinaryData packed = AesGroundInfoMsg(entries).pack();
    AesGroundInfoMsg grid;
    ASSERT_TRUE(grid.unpack(packed));
    post(grid);
    post(AesDropItemMsg(sword, Vec3d(44.3, 0, 55.6)));
    frame();
    // A single tile with fire and no item: the fire is not started.
    post(AesGroundInfoMsg(
        {{Vec3d(44.5, 0, 53.5), nullptr, AesGroundInfoMsg::effectEntry(Environment::kFire, 60)}}));
    frame();
    frame();
    const std::vector<uint8_t> drawn = colours();
    ASSERT_TRUE(savePicture("ground_items.png"));

    ASSERT_EQ(game->groundItems.size(), 5u);
    ASSERT_EQ(game->groundItemGfx.getDrawCount(), 5u);
    for (size_t i = 0; i < game->groundItems.size(); ++i) {
        SCOPED_TRACE(i);
        const Particle& p = game->groundItemGfx.particles[i];
        const Vec3d centre(p.position[0], p.position[1], p.position[2]);
        // On the middle of the item's square, just above its highest corner.
        const Vec3d& at = game->groundItemPositions[i];
        EXPECT_NEAR(centre.x, std::floor(at.x) + 0.5, 0.06);
        EXPECT_NEAR(centre.z, std::floor(at.z) + 0.5, 0.06);
        const auto corners = game->terrain->getSquareCorners(at.x, at.z);
        double highest = corners[0].y;
        for (const Vec3d& c : corners) {
            highest = std::max(highest, c.y);
        }
        EXPECT_GE(centre.y, game->terrain->getHeight(centre.x, centre.z));
        EXPECT_LE(centre.y, highest + 0.051);
        // And seen: the icon changed the picture where it lies.
        EXPECT_GT(changedAround(centre, 4, bare, drawn), 40);
    }
    EXPECT_EQ(game->environment->getGroundKind(42.5, 54.5), Environment::kFire);
    EXPECT_EQ(game->environment->getGroundKind(44.5, 53.5), Environment::kNone);
}

}  // namespace
