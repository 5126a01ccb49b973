/*
 * Turns a cast spell into what the client shows. Casts whose positions are not finite are refused
 * first. The six area ids then become marked ground cells in the environment singleton, and any
 * other id gets an effect object from makeSpellEffect, passed on only when it is not null. The
 * fire wall's cells and the meteor's two end points are worked out here from the cast positions
 * alone, and nothing is kept between calls.
 */
#include "scene/spell_effect_factory.h"

#include <cmath>
#include <iostream>

#include "scene/batch_effect.h"
#include "scene/environment.h"
#include "scene/spell/spell.h"

namespace {

bool isFinite(const Vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Marks the (2r + 1)^2 unit cells around the target, x outer, z inner.
template <class Mark>
void markSquare(const Vec3d& to, int r, Mark mark) {
    // Radius 1 marks 9 cells and radius 2 marks 25; each offset is subtracted, so x runs from to.x
    // + r down to to.x - r and the target's fractional part is kept.
    for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) {
            mark(Vec3d(to.x - i, to.y, to.z - j));
        }
    }
}

// The six area spells; false for any other id.
bool markArea(int32_t id, const Vec3d& from, const Vec3d& to, double seconds) {
    Environment* env = Environment::instance();
    switch (id) {
    case 50:
        fireWallAt(from, to, seconds);
        return true;
    case 54:
        markSquare(to, 1, [&](const Vec3d& p) { env->addFireAt(p, seconds); });
        return true;
    case 55:
        markSquare(to, 1, [&](const Vec3d& p) { env->addPoisonCloudAt(p, seconds); });
        return true;
    case 63:
        markSquare(to, 2, [&](const Vec3d& p) { env->addSpikesAt(p, seconds); });
        return true;
    // The ice storm is a single environment call at the target rather than a square of cells.
    case 64:
        env->addIceStormAt(to, seconds);
        return true;
    case 86:
        markSquare(to, 2, [&](const Vec3d& p) { env->addPoisonCloudAt(p, seconds); });
        return true;
    default:
        return false;
    }
}

}  // namespace

Vec3d meteorStart(const Terrain* terrain, const Vec3d& from, const Vec3d& to) {
    const double ground = fx::groundHeight(terrain, to.x, to.z);
    // The ground is sampled under the target but x and z come from the midpoint: from (0, _, 0),
    // to (10, _, 4) and ground 2 give (5, 10, 2).
    const Vec3d middle = from + (to - from) * 0.5;
    return {middle.x, ground + 8.0, middle.z};
}

Vec3d meteorEnd(const Terrain* terrain, const Vec3d& to) {
    return {to.x, fx::groundHeight(terrain, to.x, to.z), to.z};
}

void fireWallAt(const Vec3d& from, const Vec3d& to, double seconds) {
    const double tx = std::floor(to.x);
    const double tz = std::floor(to.z);
    // Only floored cells count, so a caster and target in the same unit column give dx = 0
    // whatever their fractions.
    const double dx = tx - std::floor(from.x);
    const double dz = tz - std::floor(from.z);
    for (int k = 0; k < 5; ++k) {
        double cx = tx;
        double cz = tz;
        // Example: from (3.7, 0, 5.2) and to (3.1, 0, 9.9) give tx 3, tz 9 and dx 0, so fire is
        // added at (1.5, 0, 9.5) through (5.5, 0, 9.5).
        if (dx == 0.0) {
            cx = tx - 2 + k;
        } else if (dz == 0.0) {
            cz = tz - 2 + k;
        } else if ((dx < 0.0) != (dz < 0.0)) {
            cx = tx - 2 + k;
            cz = tz - 2 + k;
        } else {
            cx = tx - 2 + k;
            cz = tz + 2 - k;
        }
        Environment::instance()->addFireAt(Vec3d(cx + 0.5, 0.0, cz + 0.5), seconds);
    }
}

void spellEffectFactory(const Spell& spell, Terrain* terrain, Camera* camera, Timer* timer,
                        float groundSeconds, const Vec3d& from, const Vec3d& to) {
    const int32_t id = spell.getId();
    // This check runs before markArea, so no cell or effect is ever made from a NaN or infinite
    // coordinate.
    if (!isFinite(from) || !isFinite(to)) {
        std::cerr << "sp: bad cast position: " << id << std::endl;
        return;
    }
    // Area spells must return here: makeSpellEffect gives null for them, and that would print the
    // error line.
    if (markArea(id, from, to, static_cast<double>(groundSeconds))) {
        return;
    }
    TimedEffect* effect = makeSpellEffect(id, terrain, camera, timer, from, to);
    if (effect == nullptr) {
        std::cerr << "sp: enable to add to env: " << id << std::endl;
        return;
    }
    Environment::instance()->addEffect(effect);
}
