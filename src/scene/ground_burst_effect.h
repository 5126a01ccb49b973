#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "models/model_access.h"
#include "scene/batch_effect.h"

class ShaderMgr;

// The 0.3 s flash where a magic projectile hits the ground: a translucent
// model swelling out of the ground (wider with the progress, taller with its
// square root), a spray of sprites flying outwards and upwards at 5 units per
// second while they fade, and optionally a point light. Nothing of it is
// drawn into the shadow map.
class GroundBurstEffect : public BillboardEffect {
public:
    static constexpr double kDuration = 0.3;
    static constexpr int kModel = 146;

    // scale s: 6 s sprites (whole part), sprites 0.15 s wide, the model
    // reaching (0.3 s, 0.05 s, 0.3 s); terrain: must be given, the burst
    // stands on its height; withLight: a light 1 above the given point;
    // colour: the sprites' red, green, blue (the fourth is unused).
    GroundBurstEffect(Timer* timer, const Terrain* terrain, double scale, const Vec3d& position,
                      bool withLight, const std::array<float, 4>& colour, int32_t imageId,
                      uint64_t uCells, uint64_t vCells);
    ~GroundBurstEffect() override;

    double update() override;
    void initialize() override;
    void draw() override;
    // The model draws with this image's texture instead of its own.
    virtual void setModelImage(int32_t imageId);
    virtual void setModelColour(float r, float g, float b, float a);

    [[nodiscard]] const ModelAccess& getBurstModel() const { return model; }
    [[nodiscard]] const Vec3d& getModelScale() const { return modelScale; }
    [[nodiscard]] const Vec3d& getBurstPosition() const { return position; }
    [[nodiscard]] Light* getLight() const { return light; }
    [[nodiscard]] const std::vector<Vec3d>& getDirections() const { return directions; }

protected:
    ModelAccess model;
    Vec3d modelScale;
    Vec3d position;
    Light* light = nullptr;
    ShaderMgr* shaderMgr;
    std::vector<Vec3d> directions;
    // The image chosen before initialize; applied there (it needs the GL).
    int32_t pendingImage = -1;
};

// A ground burst with the blast-circle model, tinted and far taller: the
// impact of the mass magic missile and the drops of the bloody shock wave.
class GroundBlastEffect : public GroundBurstEffect {
public:
    static constexpr int kBlastModel = 22;

    GroundBlastEffect(Timer* timer, const Terrain* terrain, double scale, const Vec3d& position,
                      bool withLight, const std::array<float, 4>& colour, int32_t imageId,
                      uint64_t uCells, uint64_t vCells);
};
