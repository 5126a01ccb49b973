/*
 * Builds and runs the flash of a projectile hitting the ground. The constructor puts every sprite
 * at the burst point on the terrain with a random outward direction, a random starting cell and
 * the given colour. The model gets its GL state only in initialize, so an image chosen before then
 * waits in pendingImage. Each update scales the model by the progress and moves and fades the
 * sprites; draw places the model at the burst position and then draws the sprites. The blast
 * variant swaps the model, tints it by the colour and stretches its target scale.
 */
#include "scene/ground_burst_effect.h"

#include <algorithm>
#include <cmath>

#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"

namespace {

// A channel in [0, 1] is scaled to 0..255 and truncated, so 0.5 gives 127.5 and then 127.
uint8_t colourByte(float c) {
    return static_cast<uint8_t>(static_cast<int64_t>(c * 255.0f));
}

}  // namespace

GroundBurstEffect::GroundBurstEffect(Timer* clock, const Terrain* terrain, double scale,
                                     const Vec3d& at, bool withLight,
                                     const std::array<float, 4>& colour, int32_t image,
                                     uint64_t across, uint64_t down)
    : BillboardEffect(clock, kDuration, fx::quadCount(6.0 * scale),
                      image, across, down),
      model(kModel, -1),
      modelScale(0.3 * scale, 0.05 * scale, 0.3 * scale),
      position(at.x, fx::groundHeight(terrain, at.x, at.z), at.z),
      shaderMgr(ShaderMgr::instance()) {
    model.blend = true;
    model.colour = {10.0f, 10.0f, 10.0f, 0.4f};
    if (withLight) {
        light = fx::addGreyLight(at + Vec3d(0, 1, 0), 0.2 * scale);
    }
    directions.reserve(capacity);
    for (uint64_t i = 0; i < capacity; ++i) {
        // The three components are centred about 16383; taking the absolute value of b keeps every
        // direction level or upwards, so no sprite dives into the ground.
        const double a = rand15() - 16383.0;
        double b = std::abs(rand15() - 16383.0);
        const double c = rand15() - 16383.0;
        // A zero vector cannot be normalised, so that one case is sent straight up.
        if (a == 0.0 && b == 0.0 && c == 0.0) {
            b = 1.0;
        }
        directions.push_back(Vec3d(a, b, c).normalized());
    }
    const double cells = static_cast<double>(getNumFrames());
    for (uint64_t i = 0; i < capacity; ++i) {
        Particle& p = particles[i];
        fx::setPosition(p, position);
        fx::setColour(p, colourByte(colour[0]), colourByte(colour[1]), colourByte(colour[2]), 200);
        fx::setSize(p, 0.15 * scale, 0.15 * scale);
        setParticleFrame(p, static_cast<uint64_t>(fx::rand01() * cells));
    }
}

GroundBurstEffect::~GroundBurstEffect() {
    LightMgr::instance()->removeLight(light);
}

void GroundBurstEffect::setModelImage(int32_t image) {
    if (model.isInitialized()) {
        model.setImage(image);
    } else {
        // The model has no GL state yet; initialize applies the stored image.
        pendingImage = image;
    }
}

void GroundBurstEffect::setModelColour(float r, float g, float b, float a) {
    model.colour = {r, g, b, a};
}

void GroundBurstEffect::initialize() {
    BillboardGfx::initialize();
    model.initialize();
    // This scale lasts only until the first update sets the scale from the progress.
    model.setScale(0.2, 0.2, 0.2);
    if (pendingImage >= 0) {
        model.setImage(pendingImage);
    }
}

double GroundBurstEffect::update() {
    double p = getProgress();
    double q = 0.0;
    // The progress is held at 0.005 or more so the model never has a zero scale; q is then
    // sqrt(0.005), about 0.0707. Otherwise q is sqrt(p) for p up to 1, so at p = 0.25 the model is
    // a quarter as wide and half as tall as its full size.
    if (p <= 0.005) {
        p = 0.005;
        q = 0.07071067811865475;
    } else {
        q = std::max(std::sqrt(p), p);
    }
    model.setScale(modelScale.x * p, modelScale.y * q, modelScale.z * p);
    const double t = now();
    const double dt = t - lastUpdateTime;
    // Alpha falls from 255 at the start to 10 at the end; at progress 0.5 it is 132.5, truncated
    // to 132.
    const auto alpha = static_cast<uint8_t>(static_cast<int64_t>((1.0 - p) * 245.0 + 10.0));
    // The cell moves on 200 times per second of age and wraps around the atlas: at age 0.1 s with
    // 16 cells it is 20 % 16 = 4.
    const uint64_t cell =
        static_cast<uint64_t>(std::max(0.0, std::trunc(getAge() * 200.0))) % getNumFrames();
    for (uint64_t i = 0; i < capacity; ++i) {
        Particle& part = particles[i];
        fx::setPosition(part, fx::positionOf(part) + directions[i] * (5.0 * dt));
        part.color[3] = alpha;
        setParticleFrame(part, cell);
    }
    // Resetting the time here makes the next dt measure only from this update.
    lastUpdateTime = now();
    return lastUpdateTime;
}

void GroundBurstEffect::draw() {
    // Neither the model nor the sprites cast a shadow.
    if (shaderMgr->inShadowPass) {
        return;
    }
    shaderMgr->pushMatrix();
    shaderMgr->translate(position.x, position.y, position.z);
    model.draw();
    shaderMgr->popMatrix();
    BillboardGfx::draw();
}

GroundBlastEffect::GroundBlastEffect(Timer* clock, const Terrain* terrain, double scale,
                                     const Vec3d& at, bool withLight,
                                     const std::array<float, 4>& colour, int32_t image,
                                     uint64_t across, uint64_t down)
    : GroundBurstEffect(clock, terrain, scale, at, withLight, colour, image, across, down) {
    model.setModelId(kBlastModel);
    model.blend = true;
    model.colour = {colour[0] * 10.0f, colour[1] * 10.0f, colour[2] * 10.0f, colour[3] * 0.4f};
    // The blast model's full scale is 30 times wider and 1800 times taller than the burst's: at
    // scale 1 it is (9, 90, 9).
    modelScale = Vec3d(modelScale.x * 30.0, modelScale.y * 30.0 * 60.0, modelScale.z * 30.0);
}
