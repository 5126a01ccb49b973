#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/batch_effect.h"
#include "scene/ground_image_effects.h"

struct Light;

// Armour breaking: a dark smoke image widening on the ground under a fixed
// ring of sixteen tall animated sprites that fade in, for one second.
class ArmorBreakEffect : public ParticleEffect {
public:
    ArmorBreakEffect(Timer* timer, const Terrain* terrain, const Camera* camera,
                     const Vec3d& position);

    // Leaves the last update time alone.
    double update() override;
    // The ring's batch, then the ground image.
    void initialize() override;
    // The ground image, then the ring.
    void draw() override;

    [[nodiscard]] const AnimatedGroundImageEffect& getGroundImage() const { return *groundImage; }

private:
    std::unique_ptr<AnimatedGroundImageEffect> groundImage;
    Vec3d centre;
    std::vector<double> baseAngles;
    double lastStep = 0.0;
    double alphaRampTime = 0.8;
};

// Five glowing sprites released one after another above a spot, each playing
// its 32 cells once, and a point light flickering through colours until 70 %
// of the effect's 1.5 s. Without a free light the sprites play alone.
class CelebratingLightEffect : public ParticleEffect {
public:
    CelebratingLightEffect(Timer* timer, const Terrain* terrain, const Camera* camera,
                           const Vec3d& position);
    // Removes the light.
    ~CelebratingLightEffect() override;

    // Leaves the last update time alone.
    double update() override;

    static constexpr uint64_t kSprites = 5;
    [[nodiscard]] const Light* getLight() const { return light; }
    [[nodiscard]] double getStagger() const { return stagger; }

private:
    double cellStep = fx::kThirtieth;
    double stagger;
    double lastStep = 0.0;
    uint64_t lastCell;
    Light* light = nullptr;
    // A sprite that has played its cells stays hidden.
    std::vector<bool> finished;
};
