#include "scene/batch_effect.h"

#include "gfx/camera.h"
#include "scene/terrain.h"

namespace fx {

uint8_t wholeByte(double v) {
    const double whole = std::trunc(v);
    if (!std::isfinite(whole)) {
        return 0;
    }
    double low = std::fmod(whole, 256.0);
    if (low < 0.0) {
        low += 256.0;
    }
    return static_cast<uint8_t>(low);
}

void nextFrameAll(ParticleGfx& batch) {
    for (uint64_t i = 0; i < batch.getCapacity(); ++i) {
        batch.nextFrame(batch.particles[i]);
    }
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
    return (camera->target - camera->eye).cross(Vec3d(0, 1, 0)).normalized();
}

}  // namespace fx
