#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/vec3d.h"
#include "scene/base/rand15.h"
#include "scene/base/timed_effect.h"
#include "scene/particle_gfx.h"

class Camera;
class Terrain;
struct Light;

// An effect that is also one particle batch: Effect is TimedEffect or one of
// its abstract bases, Batch is ParticleGfx or BillboardGfx. The one
// initialize and the one draw serve both bases, so a caller holding either
// base pointer gets the effect's behaviour. Effects with further batches or
// members override them and forward to each.
template <class Effect, class Batch>
class BatchEffect : public Effect, public Batch {
public:
    BatchEffect(Timer* clock, double life, uint64_t quads, int32_t image, uint64_t across,
                uint64_t down)
        : Effect(clock, life), Batch(quads, image, across, down) {}

    void initialize() override { Batch::initialize(); }
    void draw() override { Batch::draw(); }
};

using ParticleEffect = BatchEffect<TimedEffect, ParticleGfx>;
using BillboardEffect = BatchEffect<TimedEffect, BillboardGfx>;

// Shared arithmetic of the effects. Particles not in use yet wait far out of
// sight; random draws are rand15() / 32767 unless an effect says otherwise.
namespace fx {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHidden = -999999.0;
// Most atlas animations step once per 1/30 s of age.
inline constexpr double kThirtieth = 1.0 / 30.0;

// A value in [0, 1] from the shared small generator.
[[nodiscard]] inline double rand01() {
    return rand15() / static_cast<double>(kRand15Max);
}

inline void setPosition(Particle& p, const Vec3d& v) {
    p.position[0] = static_cast<float>(v.x);
    p.position[1] = static_cast<float>(v.y);
    p.position[2] = static_cast<float>(v.z);
}

[[nodiscard]] inline Vec3d positionOf(const Particle& p) {
    return {p.position[0], p.position[1], p.position[2]};
}

inline void hide(Particle& p) {
    setPosition(p, Vec3d(kHidden, kHidden, kHidden));
}

inline void setSize(Particle& p, double width, double height) {
    p.size[0] = static_cast<float>(width);
    p.size[1] = static_cast<float>(height);
}

inline void setColour(Particle& p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    p.color[0] = r;
    p.color[1] = g;
    p.color[2] = b;
    p.color[3] = a;
}

inline void setAxes(Particle& p, const Vec3d& right, const Vec3d& up) {
    p.right[0] = static_cast<float>(right.x);
    p.right[1] = static_cast<float>(right.y);
    p.right[2] = static_cast<float>(right.z);
    p.up[0] = static_cast<float>(up.x);
    p.up[1] = static_cast<float>(up.y);
    p.up[2] = static_cast<float>(up.z);
}

// Lying flat on the ground, facing up.
inline void setFlat(Particle& p) {
    setAxes(p, Vec3d(0, 0, 1), Vec3d(1, 0, 0));
}

// True (and the step taken: lastStep = age) when the age has moved on by
// more than step since the last one. A slow frame takes one step only.
[[nodiscard]] inline bool stepDue(double age, double& lastStep, double step) {
    if (age - lastStep > step) {
        lastStep = age;
        return true;
    }
    return false;
}

// The whole part of a quad count worked out in floating point, 0 for a
// negative or not-a-number value and at most one past the batch limit (so
// the batch still reports an oversized count).
[[nodiscard]] inline uint64_t quadCount(double n) {
    if (!(n > 0.0)) {
        return 0;
    }
    return n > 10001.0 ? 10001 : static_cast<uint64_t>(n);
}

// Every particle of the batch, first to last, one atlas cell on.
void nextFrameAll(ParticleGfx& batch);
// x and z of the point at an angle (radians) on a circle round (cx, cz).
inline void onCircle(Particle& p, double cx, double cz, double radius, double angle) {
    p.position[0] = static_cast<float>(cx + std::cos(angle) * radius);
    p.position[2] = static_cast<float>(cz + std::sin(angle) * radius);
}
// Tall sprites (1 wide, 6 high) standing at the centre, facing the camera
// of the side axis, white at the alpha, particle i on atlas cell i; gives
// their base angles, spread evenly round a circle.
[[nodiscard]] std::vector<double> standRing(ParticleGfx& batch, const Vec3d& centre,
                                            const Vec3d& side, uint8_t alpha);
// The first count particles as shards waiting to fall: size x size, hidden,
// white at the alpha, on atlas cell 1.
void hideShards(ParticleGfx& batch, uint64_t count, double size, uint8_t alpha);
// A grey point light of the light manager at the point (diffuse level,
// level, level, alpha 1); null when every light is taken.
[[nodiscard]] Light* addGreyLight(const Vec3d& at, double level);

// Ground height under (x, z); 0 without a terrain.
[[nodiscard]] double groundHeight(const Terrain* terrain, double x, double z);
// The centre of the terrain square under the point (the mean of its first
// and third corners, height included); the point itself without a terrain.
[[nodiscard]] Vec3d squareCentre(const Terrain* terrain, const Vec3d& position);
// The sideways axis of camera-facing sprites fixed at construction:
// normalised (target - eye) x (0, 1, 0); +x without a camera.
[[nodiscard]] Vec3d cameraSide(const Camera* camera);

}  // namespace fx
