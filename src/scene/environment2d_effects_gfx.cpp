/*
 * Draws ground layers of fire, spikes or poison cloud, each element keyed by the centre of its
 * terrain square plus an offset and holding an expiry age and an animation frame. update drops
 * expired elements, writes the rest into the first particle slots in map order, advances their
 * frames at the layer's frame rate and sets the draw count. Fire and spikes then turn their live
 * quads to face the camera. The poison cloud draws itself three times at rising heights.
 */
#include "scene/environment2d_effects_gfx.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "gfx/shader_mgr.h"
#include "scene/terrain.h"

namespace {

// A lifetime long enough that a layer never finishes as a timed effect.
constexpr double kNeverEnds = 999999999.0;

bool isFinite(const Vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first count records face the camera.
void faceCamera(ParticleGfx& layer, uint64_t count) {
    const ShaderMgr& renderer = *ShaderMgr::instance();
    for (uint64_t i = 0; i < count && i < layer.getCapacity(); ++i) {
        fx::setAxes(layer.particles[i], renderer.camRight, renderer.camUp);
    }
}

}  // namespace

Environment2dEffectsGfx::Environment2dEffectsGfx(Timer* clock, const Terrain* map, int32_t image,
                                                 uint64_t across, uint64_t down,
                                                 double framesPerSecond, float red, float green,
                                                 float blue, float alpha, double width,
                                                 double height, const Vec3d& right, const Vec3d& up,
                                                 const Vec3d& offset)
    : ParticleEffect(clock, kNeverEnds, kMaxElements, image, across, down),
      terrain(map),
      frameInterval(1.0 / framesPerSecond),
      elementOffset(offset) {
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        Particle& p = particles[i];
        fx::setAxes(p, right, up);
        fx::setColour(p, colorByte(red), colorByte(green), colorByte(blue), colorByte(alpha));
        fx::setSize(p, width, height);
        // rand15 / 32768 stays below 1, so with 32 frames the cell is 0 to 31.
        const double cell = std::trunc(rand15() / 32768.0 * static_cast<double>(getNumFrames()));
        setParticleFrame(p, static_cast<uint64_t>(cell));
    }
    // Nothing is drawn until an update has written the elements.
    setDrawCount(0);
}

void Environment2dEffectsGfx::addElement(const Vec3d& position, double seconds) {
    if (!isFinite(position) || !std::isfinite(seconds) || terrain == nullptr) {
        return;
    }
    // Snapping to the square centre makes repeated adds on one square share a single element.
    const Vec3d key = terrain->getSquareCentre(position.x, position.z) + elementOffset;
    const double expiry = getAge() + seconds;
    const auto found = elements.find(key);
    if (found != elements.end()) {
        // An existing element takes the new expiry, even a shorter one, and a new random frame.
        found->second = Element{expiry, static_cast<uint64_t>(rand15())};
        return;
    }
    if (elements.size() >= kMaxElements) {
        std::cerr << "Environment2dEffectsGfx: error: already have max elements (" << kMaxElements
                  << ")" << std::endl;
        return;
    }
    elements.emplace(key, Element{expiry, static_cast<uint64_t>(rand15())});
}

double Environment2dEffectsGfx::update() {
    const double age = getAge();
    const bool advance = age - lastFrameTime > frameInterval;
    if (advance) {
        lastFrameTime = age;
    }
    // An element whose expiry equals the age survives this update.
    std::erase_if(elements, [age](const auto& entry) { return entry.second.expiry < age; });
    uint64_t written = 0;
    for (auto& [key, element] : elements) {
        if (written == getCapacity()) {
            break;
        }
        Particle& p = particles[written];
        fx::setPosition(p, key);
        if (advance) {
            ++element.frame;
        }
        // The frame counter only grows, and the modulo keeps the cell in range.
        setParticleFrame(p, element.frame % getNumFrames());
        ++written;
    }
    setDrawCount(written);
    // Returns the age directly, not through TimedEffect::update.
    return age;
}

double Environment2dEffectsGfx::nearestElementDistance(const Vec3d& point) const {
    double nearest = kNoElement;
    for (const auto& [key, element] : elements) {
        nearest = std::min(nearest, key.distance(point));
    }
    return nearest;
}

double Fire2dEffectsGfx::update() {
    const double age = Environment2dEffectsGfx::update();
    // This overrides the axes set in the constructor with the camera's axes for the live slots.
    faceCamera(*this, getElementCount());
    return age;
}

double Spike2dEffectsGfx::update() {
    const double age = Environment2dEffectsGfx::update();
    faceCamera(*this, getElementCount());
    return age;
}

void PoisonCloud2dEffectsGfx::draw() {
    // After the third pass the offset stays at 0.5.
    for (const double lift : {0.1, 0.2, 0.5}) {
        setPositionOffset(Vec3d(0, lift, 0));
        ParticleGfx::draw();
    }
}
