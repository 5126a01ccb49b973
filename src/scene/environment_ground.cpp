// The environment's ground-effect grid: one cell per unit of the map, the
// kind of ground effect lying there and when it ends.
#include <cmath>
#include <iostream>

#include "scene/environment.h"
#include "scene/environment2d_effects_gfx.h"
#include "scene/ice_effects.h"
#include "scene/terrain.h"

namespace {

bool isFinite(const Vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Ground positions and times come from server messages.
bool usable(const Vec3d& position, double seconds) {
    // A NaN or infinite coordinate or duration makes each placing function below drop the request
    // before it touches the grid.
    return isFinite(position) && std::isfinite(seconds);
}

}  // namespace

// Sizes the grid from the terrain's bounds with one cell per whole unit plus one, so the max edge
// still maps to a cell: a span of 10.5 gives ceil 11 + 1 = 12 columns, and a span of exactly 10
// gives 11. Without terrain, or with a span that fails the check, the grid stays empty and every
// lookup below fails.
void Environment::rebuildGrid() {
    groundKinds.clear();
    groundExpiry.clear();
    groundColumns = 0;
    groundRows = 0;
    if (terrain == nullptr) {
        return;
    }
    const PointXZ lo = terrain->getMinXZ();
    const PointXZ hi = terrain->getMaxXZ();
    const double spanX = hi.x - lo.x;
    const double spanZ = hi.z - lo.z;
    // Written so that NaN fails too.
    if (!(spanX >= 0.0 && spanX <= kMaxGroundExtent && spanZ >= 0.0 && spanZ <= kMaxGroundExtent)) {
        std::cerr << "env error: ground extent " << spanX << " x " << spanZ
                  << " not usable, no ground cells" << std::endl;
        return;
    }
    groundMinX = lo.x;
    groundMinZ = lo.z;
    groundMaxX = hi.x;
    groundMaxZ = hi.z;
    groundColumns = static_cast<uint64_t>(std::ceil(spanX)) + 1;
    groundRows = static_cast<uint64_t>(std::ceil(spanZ)) + 1;
    // Every cell starts empty with expiry 0, so none is taken.
    groundKinds.assign(groundColumns * groundRows, kNone);
    groundExpiry.assign(groundColumns * groundRows, 0.0);
}

// Maps a point to its cell, column by column. With 12 rows, a point 3.7 along x and 5.2 along z
// from the minimum corner gives 3 x 12 + 5 = 41. A point outside the bounds, NaN, or an empty grid
// gives false and leaves index unchanged.
bool Environment::cellOf(double x, double z, uint64_t& index) const {
    if (groundKinds.empty() || !(x >= groundMinX && x <= groundMaxX) ||
        !(z >= groundMinZ && z <= groundMaxZ)) {
        return false;
    }
    const auto ix = static_cast<uint64_t>(std::floor(x - groundMinX));
    const auto iz = static_cast<uint64_t>(std::floor(z - groundMinZ));
    if (ix >= groundColumns || iz >= groundRows) {
        return false;
    }
    index = ix * groundRows + iz;
    return true;
}

// A cell is taken only while its kind is set and the ground timer is before its expiry. An expired
// cell keeps its kind, so getGroundKind still reports it.
bool Environment::cellTaken(uint64_t index) {
    return groundKinds[index] != kNone && groundTimer.getSeconds() < groundExpiry[index];
}

void Environment::markCell(uint64_t index, uint8_t kind, double seconds) {
    groundKinds[index] = kind;
    groundExpiry[index] = groundTimer.getSeconds() + seconds;
}

bool Environment::hasGroundCell(double x, double z) const {
    uint64_t index = 0;
    return cellOf(x, z, index);
}

uint8_t Environment::getGroundKind(double x, double z) const {
    uint64_t index = 0;
    return cellOf(x, z, index) ? groundKinds[index] : static_cast<uint8_t>(kNone);
}

bool Environment::isGroundTaken(double x, double z) {
    uint64_t index = 0;
    return cellOf(x, z, index) && cellTaken(index);
}

// Any live cell blocks a new effect of any kind, so fire cannot land on live poison. A repeat of
// the same kind is dropped here before the layer could refresh it.
void Environment::placeGroundEffect(const Vec3d& position, double seconds, uint8_t kind,
                                    Environment2dEffectsGfx* layer) {
    uint64_t index = 0;
    if (!initialized || !usable(position, seconds) || !cellOf(position.x, position.z, index) ||
        cellTaken(index)) {
        return;
    }
    markCell(index, kind, seconds);
    layer->addElement(position, seconds);
}

void Environment::addFireAt(const Vec3d& position, double seconds) {
    placeGroundEffect(position, seconds, kFire, fireLayer.get());
}

void Environment::addPoisonCloudAt(const Vec3d& position, double seconds) {
    placeGroundEffect(position, seconds, kPoisonCloud, poisonCloudLayer.get());
}

void Environment::addSpikesAt(const Vec3d& position, double seconds) {
    placeGroundEffect(position, seconds, kSpikes, spikeLayer.get());
}

// Marks a 5 x 5 block of cells around the point. Cells off the grid are skipped, and if the centre
// is off the grid no storm effect is made.
void Environment::addIceStormAt(const Vec3d& position, double seconds) {
    if (!initialized || !usable(position, seconds)) {
        return;
    }
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dz = -2; dz <= 2; ++dz) {
            uint64_t index = 0;
            if (!cellOf(position.x + dx, position.z + dz, index)) {
                continue;
            }
            if (dx != 0 || dz != 0) {
                if (!cellTaken(index)) {
                    markCell(index, kIceStormOuter, seconds);
                }
                continue;
            }
            // A storm cast on a live centre extends it without a second effect.
            if (!cellTaken(index)) {
                // The storm stands at the middle of the unit square under the point, keeping the
                // point's height.
                addEffect(new IceStormEffect(
                    &effectsTimer, terrain,
                    Vec3d(std::floor(position.x) + 0.5, position.y, std::floor(position.z) + 0.5),
                    seconds));
            }
            // The centre is marked whatever lay there, so its expiry moves to now + seconds.
            markCell(index, kIceStormCentre, seconds);
        }
    }
}

void Environment::applyGroundEffect(const Vec3d& position, const GroundEffect& effect) {
    // Zero seconds places nothing. Of the storm kinds only the centre starts a storm; outer storm
    // cells and unknown kinds are ignored.
    if (effect.seconds == 0) {
        return;
    }
    const double seconds = effect.seconds;
    switch (effect.kind) {
        case kFire:
            addFireAt(position, seconds);
            break;
        case kPoisonCloud:
            addPoisonCloudAt(position, seconds);
            break;
        case kSpikes:
            addSpikesAt(position, seconds);
            break;
        case kIceStormCentre:
            addIceStormAt(position, seconds);
            break;
        default:
            break;
    }
}

double Environment::distanceToNearestFire(const Vec3d& point) const {
    return fireLayer != nullptr ? fireLayer->nearestElementDistance(point) : kNoFire;
}
