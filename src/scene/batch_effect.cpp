/*
 * Helpers shared by the particle effects. Their loops run over particle indices from 0 up to the
 * batch capacity. The terrain and camera helpers fall back to fixed values when given null, and
 * the light helper passes a null light on.
 */
#include "scene/batch_effect.h"

#include "gfx/camera.h"
#include "gfx/light_mgr.h"
#include "scene/terrain.h"

namespace fx {

void nextFrameAll(ParticleGfx& batch) {
    for (uint64_t i = 0; i < batch.getCapacity(); ++i) {
        batch.nextFrame(batch.particles[i]);
    }
}

std::vector<double> standRing(ParticleGfx& batch, const Vec3d& centre, const Vec3d& side,
                              uint8_t alpha) {
    std::vector<double> angles(batch.getCapacity());
    for (uint64_t i = 0; i < batch.getCapacity(); ++i) {
        // Even spacing: a capacity of 16 gives steps of 2pi / 16, about 0.39 rad.
        angles[i] = static_cast<double>(i) * kTwoPi / static_cast<double>(batch.getCapacity());
        Particle& p = batch.particles[i];
        setPosition(p, centre);
        setSize(p, 1, 6);
        setColour(p, 255, 255, 255, alpha);
        batch.setParticleFrame(p, i);
        setAxes(p, side, Vec3d(0, 1, 0));
    }
    return angles;
}

void hideShards(ParticleGfx& batch, uint64_t count, double size, uint8_t alpha) {
    // A count past the capacity stops at the capacity.
    for (uint64_t i = 0; i < count && i < batch.getCapacity(); ++i) {
        Particle& p = batch.particles[i];
        setSize(p, size, size);
        hide(p);
        setColour(p, 255, 255, 255, alpha);
        batch.setParticleFrame(p, 1);
    }
}

Light* addGreyLight(const Vec3d& at, double level) {
    Light* light = LightMgr::instance()->addLight(at);
    // A null light is returned untouched, so callers must check it.
    if (light != nullptr) {
        light->diffuse[0] = level;
        light->diffuse[1] = level;
        light->diffuse[2] = level;
        light->diffuse[3] = 1.0;
    }
    return light;
}

double groundHeight(const Terrain* terrain, double x, double z) {
    return terrain != nullptr ? terrain->getHeight(x, z) : 0.0;
}

Vec3d squareCentre(const Terrain* terrain, const Vec3d& position) {
    return terrain != nullptr ? terrain->getSquareCentre(position.x, position.z) : position;
}

Vec3d cameraSide(const Camera* camera) {
    if (camera == nullptr) {
        return {1.0, 0.0, 0.0};
    }
    // This axis is perpendicular to both the view direction and world up, so it stays horizontal.
    return (camera->target - camera->eye).cross(Vec3d(0, 1, 0)).normalized();
}

}  // namespace fx
