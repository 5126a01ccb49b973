#pragma once

#include <cstdint>
#include <vector>

#include "scene/batch_effect.h"

// Straight lightning bolts, each a stretched quad (image 336, 2 x 2 cells)
// growing out of its start point during the first fifth of the effect's
// 0.25 s and then flickering at full length, with a white light near the
// first bolt. The quads keep the right and up vectors written here.
class MultiLightningEffect : public ParticleEffect {
public:
    static constexpr double kDuration = 0.25;

    ~MultiLightningEffect() override;

    double update() override;

    [[nodiscard]] const std::vector<Vec3d>& getBoltStarts() const { return boltStarts; }
    [[nodiscard]] const std::vector<Vec3d>& getBoltDirections() const { return boltDirections; }
    [[nodiscard]] const std::vector<double>& getBoltLengths() const { return boltLengths; }
    [[nodiscard]] Light* getLight() const { return light; }

protected:
    // boltCount quads; the width is the subclasses' business.
    MultiLightningEffect(Timer* timer, uint64_t boltCount, double width);

    // Bolt i from start along the unit direction for length, its quad of
    // the width across right.
    void addBolt(const Vec3d& start, const Vec3d& direction, double length, const Vec3d& right,
                 double width);

    std::vector<Vec3d> boltStarts;
    std::vector<Vec3d> boltDirections;
    std::vector<double> boltLengths;
    Light* light = nullptr;
};

// One bolt: the spell form falls on a target from the top of the view, the
// weapon form runs from one point to another.
class LightningEffect : public MultiLightningEffect {
public:
    LightningEffect(Timer* timer, const Terrain* terrain, const Camera* camera,
                    const Vec3d& target, double width);
    LightningEffect(Timer* timer, const Vec3d& from, const Vec3d& to, double width);
};

// Several bolts from one point: the first ends at the target, the others at
// its height within 1.5 x width of it in x and z. On the first update past a
// quarter of its life it leaves a ground burst at each bolt's end, once.
class LightningBoltEffect : public MultiLightningEffect {
public:
    LightningBoltEffect(Timer* timer, const Terrain* terrain, const Camera* camera,
                        const Vec3d& from, const Vec3d& to, uint64_t boltCount, double width);

    double update() override;

    [[nodiscard]] bool hasImpacted() const { return impacted; }

private:
    const Terrain* terrain;
    double spread;
    bool impacted = false;
};

// The three-bolt form of the lightning blast spell.
class LightningStrikeEffect : public LightningBoltEffect {
public:
    using LightningBoltEffect::LightningBoltEffect;
};
