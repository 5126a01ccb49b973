/*
 * Checks how AesGroundInfoMsg turns a list of ground entries into a grid. Each position is floored
 * to a tile, and the grid spans from the smallest to the largest tile in x and z. cellRecords
 * holds one record per tile, with x outer and z inner. Packing then unpacking must give an equal
 * message, and positions outside the signed 16-bit range are held at its ends. An empty list still
 * packs, but it is refused when read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/msg/ground_info_msg.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"
#include "world/item.h"
#include "world/weapon.h"

// The ground grid built from ground entries, packed and refused.

namespace {

// Places an entry on the ground plane with y at 0; item and effect default to none, so a bare call
// gives a tile with neither.
GroundEntry entry(double x, double z, const Item* item = nullptr, uint16_t effect = 0) {
    return {Vec3d(x, 0, z), item, effect};
}

TEST(GroundGrid, boundsComeFromTheFlooredPositionsInTileOrder) {
    const Weapon sword(1005);
    const Item potion(7);
    // The tiles (5,7), (5,8), (6,7), (6,8) in that order.
    const AesGroundInfoMsg grid(
        {entry(5.5, 7.5, &potion, AesGroundInfoMsg::effectEntry(1, 5)), entry(5.2, 8.9),
         entry(6.0, 7.1, nullptr, AesGroundInfoMsg::effectEntry(2, 3)), entry(6.9, 8.0, &sword)});
    EXPECT_EQ(grid.minX, 5);
    EXPECT_EQ(grid.minZ, 7);
    EXPECT_EQ(grid.maxX, 6);
    EXPECT_EQ(grid.maxZ, 8);
    // Two x tiles by two z tiles gives (6-5+1)*(8-7+1) = 4 cells, however the positions sit inside
    // their tiles.
    EXPECT_EQ(grid.cellCount, 4u);
    ASSERT_EQ(grid.cellRecords.size(), 4u);
    EXPECT_EQ(grid.cellRecords[0], potion.getIdBinary());
    // Index 1 is tile (5,8), whose entry has neither item nor effect, so its record has type 0.
    EXPECT_EQ(grid.cellRecords[1].getType(), 0u);
    EXPECT_EQ(grid.cellRecords[3], sword.getIdBinary());

    BinaryData record = grid.pack();
    AesGroundInfoMsg got;
    ASSERT_TRUE(got.unpack(record));
    EXPECT_TRUE(got == grid);
}

// Only the tiles with an item keep a record; every other tile reads as the
// empty record, whether it was built, read or filled in place.
TEST(GroundGrid, onlyTilesWithAnItemKeepARecord) {
    const Item potion(7);
    std::vector<GroundEntry> entries;
    for (int i = 0; i < 9; ++i) {
        // x = i/3 and z = i%3 walk a 3-by-3 grid, so i = 8 is tile (2,2), the last cell and the
        // only one with an item.
        entries.push_back(entry(i / 3, i % 3, i == 8 ? &potion : nullptr));
    }
    BinaryData packed = AesGroundInfoMsg(entries).pack();
    AesGroundInfoMsg got;
    ASSERT_TRUE(got.unpack(packed));
    ASSERT_EQ(got.cellRecords.size(), 9u);
    ASSERT_EQ(got.cellRecords.keptRecords().size(), 1u);
    EXPECT_EQ(got.cellRecords.keptRecords()[0].tile, 8u);
    EXPECT_EQ(got.cellRecords[8], potion.getIdBinary());
    EXPECT_EQ(got.cellRecords[7].getType(), 0u);

    GroundCellRecords cells;
    cells.push_back(BinaryData());
    // Assigning through the reference that emplace_back returns is enough for the record to be
    // kept, at tile 1.
    cells.emplace_back() = potion.getIdBinary();
    cells.pushEmpty();
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.keptRecords().size(), 1u);
    EXPECT_EQ(cells[1], potion.getIdBinary());
    // The two pops remove the empty tile and then the kept one, so keptRecords shrinks along with
    // the size.
    cells.pop_back();
    cells.pop_back();
    EXPECT_EQ(cells.size(), 1u);
    EXPECT_TRUE(cells.keptRecords().empty());
}

TEST(GroundGrid, aNegativeHalfBelongsToTileMinusOneAndASingleTileIsOneByOne) {
    const AesGroundInfoMsg single({entry(-0.5, 3.25)});
    EXPECT_EQ(single.minX, -1);
    EXPECT_EQ(single.maxX, -1);
    EXPECT_EQ(single.minZ, 3);
    EXPECT_EQ(single.cellCount, 1u);
    // The bounds, then one empty pair: no item, no effect.
    EXPECT_EQ(toHex(payloadOf(single.pack())), "00000000ffff0003ffff00030000");
}

TEST(GroundGrid, positionsBeyondTheTileRangeAreHeldAtItsEnds) {
    // 1e9 and -1e9 lie far outside the signed 16-bit tile range, so they are held at 32767 and
    // -32768, giving a one-tile grid.
    const AesGroundInfoMsg far({entry(1e9, -1e9)});
    EXPECT_EQ(far.minX, 32767);
    EXPECT_EQ(far.maxX, 32767);
    EXPECT_EQ(far.minZ, -32768);
    EXPECT_EQ(far.maxZ, -32768);
    EXPECT_EQ(far.cellCount, 1u);
}

TEST(GroundGrid, anEmptyListIsReportedPacksInvertedBoundsAndIsRefused) {
    testing::internal::CaptureStderr();
    const AesGroundInfoMsg empty(std::vector<GroundEntry>{});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: AesGroundInfoMsg cannot be empty\n");
    // The error only goes to stderr; the message is still built, with no cells.
    EXPECT_EQ(empty.cellCount, 0u);
    BinaryData record = empty.pack();
    EXPECT_EQ(record.getType(), TYPE_AES_GROUND_INFO);
    EXPECT_EQ(toHex(payloadOf(record)), "000000007fff7fff80008000");
    AesGroundInfoMsg got;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(got.unpack(record));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error loading agim\n");
}

}  // namespace
