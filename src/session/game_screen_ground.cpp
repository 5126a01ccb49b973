// The items lying on the ground of the current map, as the server reports
// them: its grids and drops, the answers to the own pick-ups and other
// players picking up. The client keeps each item's record as it came, with
// its position in a parallel list, and draws each as a flat icon lying on
// the terrain.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>

#include "audio/sound.h"
#include "net/msg/msg_fields.h"
#include "scene/earth_effects.h"
#include "scene/environment.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/entity.h"
#include "world/item.h"
#include "world/item_record.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr int32_t kDropSound = 3;
constexpr int32_t kPickUpSound = 289;
// The dust of a drop: seconds, start and end size, radius, puffs, height.
constexpr double kDustSeconds = 0.4;
constexpr double kDustStartSize = 0.5;
constexpr double kDustEndSize = 1.5;
constexpr double kDustRadius = 0.5;
constexpr uint64_t kDustPuffs = 6;
constexpr double kDustHeight = 0.5;
// Icons float this far above the terrain along their normal, so the ground
// does not cut through them.
constexpr double kIconLift = 0.05;
// Half the side of an icon; weapons are drawn larger.
constexpr double kIconHalfSide = 0.5;
constexpr double kWeaponHalfSide = 0.75;
// Two horizontal directions at right angles: every icon is turned the same
// way about the vertical.
const Vec3d kIconAcross(-0.87416, 0.0, 0.48564);
const Vec3d kIconAlong(-0.48564, 0.0, -0.87416);

// Compared as doubles, so a NaN is on no tile and a huge value never goes
// through an integer conversion.
bool sameTile(const Vec3d& a, const Vec3d& b) {
    return std::floor(a.x) == std::floor(b.x) && std::floor(a.z) == std::floor(b.z);
}

// Takes the first ground item on the point's tile out of both lists; false
// when the tile holds none.
bool takeItemOnTile(std::vector<BinaryData>& items, std::vector<Vec3d>& positions,
                    const Vec3d& point) {
    const auto found = std::find_if(positions.begin(), positions.end(),
                                    [&](const Vec3d& at) { return sameTile(at, point); });
    if (found == positions.end()) {
        return false;
    }
    const auto index = found - positions.begin();
    positions.erase(found);
    items.erase(items.begin() + index);
    return true;
}

// The four corners of the terrain square under a point, in the order (x, z),
// (x, z + s), (x + s, z + s), (x + s, z); without a map, the tile at height 0.
std::array<Vec3d, 4> squareUnder(const Terrain* terrain, const Vec3d& point) {
    if (terrain != nullptr) {
        return terrain->getSquareCorners(point.x, point.z);
    }
    const double x = std::floor(point.x);
    const double z = std::floor(point.z);
    return {Vec3d(x, 0, z), Vec3d(x, 0, z + 1), Vec3d(x + 1, 0, z + 1), Vec3d(x + 1, 0, z)};
}

void playOnce(int32_t soundIndex) {
    Sound(soundIndex, true).play(false, 1.0f);
}

}  // namespace

void GameScreen::rebuildGroundItemIcons() {
    groundItemGfx.clear();
    for (size_t i = 0; i < groundItems.size(); ++i) {
        const auto [c0, c1, c2, c3] = squareUnder(terrain, groundItemPositions[i]);
        Vec3d centre = (c0 + c2) / 2.0;
        centre.y = std::max({c0.y, c1.y, c2.y, c3.y});
        const std::array<Vec3d, 4> normals = {
            (c1 - c0).normalized().normalizedCross((c2 - c1).normalized()),
            (c3 - c2).normalized().normalizedCross((c0 - c3).normalized()),
            (c0 - c3).normalized().normalizedCross((c1 - c0).normalized()),
            (c2 - c1).normalized().normalizedCross((c3 - c2).normalized()),
        };
        // The normal leaning furthest towards +z, not the most upright one:
        // on a slope the icon tilts that way. On flat ground all four point
        // straight up and the first is taken.
        Vec3d up = normals[0];
        for (const Vec3d& n : normals) {
            if (n.z > up.z) {
                up = n;
            }
        }
        centre = centre + up * kIconLift;
        const Vec3d a1 = up.normalizedCross(kIconAcross);
        const Vec3d a2 = up.normalizedCross(kIconAlong);

        BinaryData& record = groundItems[i];
        record.rewind();
        bool ok = false;
        const std::unique_ptr<Item> item = readItem(record, ok);
        record.rewind();
        if (item == nullptr || !ok) {
            std::cerr << "error adding to item2dgfx, create failed" << std::endl;
            continue;
        }
        const double h =
            dynamic_cast<const Weapon*>(item.get()) != nullptr ? kWeaponHalfSide : kIconHalfSide;
        groundItemGfx.addIcon(*item, centre - a1 * h + a2 * h, centre + a1 * h + a2 * h,
                              centre + a1 * h - a2 * h);
    }
}

void GameScreen::removeGroundItemAt(const Vec3d& point) {
    if (takeItemOnTile(groundItems, groundItemPositions, point)) {
        rebuildGroundItemIcons();
    }
}

void GameScreen::applyGroundInfo(const AesGroundInfoMsg& msg) {
    const GroundCellRecords& records = msg.cellRecords;
    if (records.size() != msg.cellEffects.size()) {
        std::cerr << "error updating ground info " << records.size() << " "
                  << msg.cellEffects.size() << std::endl;
        return;
    }
    if (msg.cellCount == 1) {
        // One tile changed; its ground effect is not started here.
        if (records.size() != 1) {
            std::cerr << "error w/single ground info " << records.size() << std::endl;
        } else {
            const Vec3d tile(msg.minX, 0, msg.minZ);
            takeItemOnTile(groundItems, groundItemPositions, tile);
            if (records[0].getType() != 0) {
                groundItems.push_back(records[0]);
                groundItemPositions.push_back(tile);
            }
        }
        rebuildGroundItemIcons();
        return;
    }
    groundItems.clear();
    groundItemPositions.clear();
    // Tile order, z varying fastest. Only tiles with an item keep a record,
    // so the records are met in step with the tiles rather than looked up.
    const auto& kept = records.keptRecords();
    auto next = kept.begin();
    int64_t x = msg.minX;
    int64_t z = msg.minZ;
    for (uint64_t i = 0; i < records.size(); ++i) {
        const Vec3d tile(static_cast<double>(x), 0, static_cast<double>(z));
        if (next != kept.end() && next->tile == i) {
            if (next->record.getType() != 0) {
                groundItems.push_back(next->record);
                groundItemPositions.push_back(tile);
            }
            ++next;
        }
        const uint16_t effect = msg.cellEffects[i];
        const auto seconds = static_cast<uint8_t>(effect >> 8);
        if (seconds != 0 && environment != nullptr) {
            environment->applyGroundEffect(
                tile, Environment::GroundEffect{static_cast<uint8_t>(effect & 0xFF), seconds});
        }
        if (++z > msg.maxZ) {
            z = msg.minZ;
            ++x;
        }
    }
    rebuildGroundItemIcons();
}

void GameScreen::addDroppedItem(const AesDropItemMsg& msg) {
    // Not on any tile: taking it would place an item nowhere and start a
    // tremor at a NaN point, so it is ignored as non-finite ground effects
    // are.
    if (!std::isfinite(msg.position.x) || !std::isfinite(msg.position.z)) {
        return;
    }
    const Vec3d at(msg.position.x, 0, msg.position.z);
    takeItemOnTile(groundItems, groundItemPositions, at);
    groundItems.push_back(msg.item);
    groundItemPositions.push_back(at);
    playOnce(kDropSound);
    if (environment != nullptr) {
        environment->addEffect(new TremorEffect(&worldClock, terrain, camera, at, kDustSeconds,
                                                kDustStartSize, kDustEndSize, kDustRadius,
                                                kDustPuffs, kDustHeight, false));
    }
    rebuildGroundItemIcons();
}

void GameScreen::handleMessage(AesGroundInfoMsg& msg) {
    applyGroundInfo(msg);
}

void GameScreen::handleMessage(AesDropItemMsg& msg) {
    addDroppedItem(msg);
}

// itemGone first: an item already gone is removed from under the own
// player, and whatever else the answer says is not shown.
void GameScreen::handleMessage(AesPickUpResponseMsg& msg) {
    if (msg.itemGone) {
        removeGroundItemAt(player.position);
    } else if (msg.failed) {
        ui->addSystemMessage(msg.text.empty() ? "failed to pickup" : msg.text);
    } else if (!msg.text.empty()) {
        ui->addSystemMessage(msg.text);
        playOnce(kPickUpSound);
    }
}

// The own name is left alone; an unknown name is not asked for.
void GameScreen::handleMessage(AesPlayerPickedUpMsg& msg) {
    if (isOwnName(msg.playerName)) {
        return;
    }
    const auto found = std::find_if(entities.begin(), entities.end(), [&](const auto& entity) {
        return entity->isNamed(msg.playerName);
    });
    if (found == entities.end()) {
        return;
    }
    if (auto* picker = dynamic_cast<Player*>(found->get())) {
        picker->playPickUp(static_cast<float>(picker->getPickUpDuration(true)));
    } else {
        std::ostringstream line;
        line << "error with pick: ";
        printEscaped(line, msg.playerName);
        std::cerr << line.str() << std::endl;
    }
}
