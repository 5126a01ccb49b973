#pragma once

#include <cstdint>

#include "core/vec3d.h"

class Camera;
class Spell;
class Terrain;
class TimedEffect;
class Timer;

// Turns a spell the client sees cast into its visual effect: the effect of
// the spell's id, built with its fixed arguments on the given clock and
// handed to the environment, or for the six area spells (fire field and
// wall, poison cloud and mass poison cloud, magic spikes, ice tornado) the
// environment's ground cells around the target, marked for groundSeconds.
// A spare id prints "sp: enable to add to env: <id>" and does nothing; a
// from or to with a component that is not finite (they come from server
// messages) prints "sp: bad cast position: <id>" and does nothing. The
// factory keeps no state. Main thread.
void spellEffectFactory(const Spell& spell, Terrain* terrain, Camera* camera, Timer* timer,
                        float groundSeconds, const Vec3d& from, const Vec3d& to);

// The fire wall: five fire cells through the target's unit cell, across the
// caster's direction (along x when the two lie in one column, along z when
// in one row, else along the diagonal that crosses the line between them).
void fireWallAt(const Vec3d& from, const Vec3d& to, double seconds);

// The effect object of a spell id, not yet handed to anyone; null for the
// area spells and the spare ids.
[[nodiscard]] TimedEffect* makeSpellEffect(int32_t id, Terrain* terrain, Camera* camera,
                                           Timer* timer, const Vec3d& from, const Vec3d& to);

// The meteor's path: from 8 units above the ground under the target, over
// the middle of the caster-to-target line, onto the ground under the target.
[[nodiscard]] Vec3d meteorStart(const Terrain* terrain, const Vec3d& from, const Vec3d& to);
[[nodiscard]] Vec3d meteorEnd(const Terrain* terrain, const Vec3d& to);
