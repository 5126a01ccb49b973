#pragma once

#include <cstdint>
#include <map>

#include "scene/batch_effect.h"

// One long-lived ground layer of the environment (fire, spikes or poison
// cloud): a set of elements, one per terrain square that shows the effect,
// drawn together as one batch of up to 1000 animated quads. Elements are
// keyed by the centre of their square (plus the layer's offset); one that is
// hit again while it lives is refreshed, not doubled. A layer never finishes.
class Environment2dEffectsGfx : public ParticleEffect {
public:
    static constexpr uint64_t kMaxElements = 1000;
    static constexpr double kNoElement = 999999.0;

    struct Element {
        double expiry;   // on the layer's age clock
        uint64_t frame;  // atlas counter
    };
    // Keys ordered by z, then x, then y, each ascending.
    struct KeyOrder {
        [[nodiscard]] bool operator()(const Vec3d& a, const Vec3d& b) const {
            if (a.z != b.z) {
                return a.z < b.z;
            }
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        }
    };
    using ElementMap = std::map<Vec3d, Element, KeyOrder>;

    // Every record gets right and up, the colour (components x 255,
    // truncated), the size and a random cell; none is drawn before the first
    // update. framesPerSecond: the speed of the elements' animation.
    Environment2dEffectsGfx(Timer* timer, const Terrain* terrain, int32_t imageId, uint64_t uCells,
                            uint64_t vCells, double framesPerSecond, float red, float green,
                            float blue, float alpha, double width, double height,
                            const Vec3d& right, const Vec3d& up, const Vec3d& offset);

    // Drops expired elements, advances the animation at most one cell (when
    // more than one frame interval has passed since the last advance) and
    // writes the elements in key order into the records.
    double update() override;
    [[nodiscard]] bool isDone() override { return false; }
    // An element on the square under the position for the seconds; a full
    // layer prints "Environment2dEffectsGfx: error: already have max
    // elements (1000)" and drops it. A position or time that is not finite
    // adds nothing.
    virtual void addElement(const Vec3d& position, double seconds);
    virtual void setTerrain(const Terrain* map) { terrain = map; }
    [[nodiscard]] virtual uint64_t getElementCount() const { return elements.size(); }
    // The least distance from the point to an element key, at most 999999.
    [[nodiscard]] double nearestElementDistance(const Vec3d& point) const;

    [[nodiscard]] const ElementMap& getElements() const { return elements; }

protected:
    ElementMap elements;
    const Terrain* terrain;
    double frameInterval;
    double lastFrameTime = 0.0;
    Vec3d elementOffset;
};

// Fire and spikes face the camera: after the common update their drawn
// records take the camera's right and up vectors.
class Fire2dEffectsGfx : public Environment2dEffectsGfx {
public:
    using Environment2dEffectsGfx::Environment2dEffectsGfx;
    double update() override;
};

class Spike2dEffectsGfx : public Environment2dEffectsGfx {
public:
    using Environment2dEffectsGfx::Environment2dEffectsGfx;
    double update() override;
};

// The poison cloud lies flat and is drawn three times, 0.1, 0.2 and 0.5
// above the ground, so it reads as a layered cloud.
class PoisonCloud2dEffectsGfx : public Environment2dEffectsGfx {
public:
    using Environment2dEffectsGfx::Environment2dEffectsGfx;
    void draw() override;
};
