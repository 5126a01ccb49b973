/*
 * Two particle effects live here. ArmorBreakEffect owns a ground image and a ring of kRing
 * sprites. Its update fades the ring in, rewrites each sprite's place on its circle, steps every
 * atlas cell at most once per 1/30 s of age, and then updates the ground image.
 * CelebratingLightEffect scatters kSprites sprites above the square centre, starts one every
 * stagger seconds and plays each once before hiding it. It also dims and flickers a light taken
 * from the light manager, which its destructor gives back.
 */
#include "scene/armor_break_effect.h"

#include <algorithm>
#include <cmath>

#include "gfx/camera.h"
#include "gfx/light_mgr.h"

namespace {

constexpr uint64_t kRing = 16;
constexpr double kRingRadius = 0.5;
constexpr double kRingHeight = 2.75;
constexpr double kCelebrationDuration = 1.5;
constexpr double kSpriteHeight = 2.0;

}  // namespace

// Bases are built before members, so standRing can fill the batch's kRing particles. centre is
// declared before baseAngles, so it is ready when standRing places every sprite there at alpha 0
// and returns the angles i x 2pi / 16.
ArmorBreakEffect::ArmorBreakEffect(Timer* clock, const Terrain* terrain, const Camera* camera,
                                   const Vec3d& position)
    : ParticleEffect(clock, 1.0, kRing, 277, 8, 4),
      groundImage(std::make_unique<AnimatedGroundImageEffect>(clock, 1.0, 330, 32.0, 8, 4, terrain,
                                                              position, 0.05, 2.5f, 6.5f, 1.0, 0.1,
                                                              0.9, 0.2f, 0.2f, 0.2f, 1.0f)),
      centre(fx::squareCentre(terrain, position) + Vec3d(0, kRingHeight, 0)),
      baseAngles(fx::standRing(*this, centre, fx::cameraSide(camera), 0)) {
    groundImage->setRotation(fx::kTwoPi * fx::rand01());
}

double ArmorBreakEffect::update() {
    const double age = getAge();
    // Alpha climbs linearly from 27 at age 0 to 70 at alphaRampTime (0.8 s) and then stays at 70.
    // At age 0.4 s, ramp is 0.5 and the value is 0.5 x 43 + 27 = 48.5 before wholeByte.
    const double ramp = age / alphaRampTime;
    const uint8_t alpha = ramp < 1.0 ? wholeByte(ramp * 43.0 + 27.0) : 70;
    // baseAngles never change, so each update writes the same x and z for every sprite; y stays
    // where standRing put it.
    for (uint64_t i = 0; i < kRing; ++i) {
        Particle& p = particles[i];
        p.color[3] = alpha;
        // Measured from +z towards +x: sine for x, cosine for z.
        fx::onCircle(p, centre.x, centre.z, kRingRadius, fx::kTwoPi / 4.0 - baseAngles[i]);
    }
    if (fx::stepDue(age, lastStep, fx::kThirtieth)) {
        fx::nextFrameAll(*this);
    }
    groundImage->update();
    return getLastUpdateTime();
}

void ArmorBreakEffect::initialize() {
    // A qualified call, because a plain initialize() would dispatch back to this override.
    ParticleGfx::initialize();
    groundImage->initialize();
}

void ArmorBreakEffect::draw() {
    groundImage->draw();
    ParticleGfx::draw();
}

CelebratingLightEffect::CelebratingLightEffect(Timer* clock, const Terrain* terrain,
                                               const Camera* camera, const Vec3d& position)
    : ParticleEffect(clock, kCelebrationDuration, kSprites, 284, 8, 4),
      // Each sprite plays the 32 cells once at 30 per second; the starts
      // share what is left of the duration.
      stagger((kCelebrationDuration - 32.0 / 30.0) / static_cast<double>(kSprites)),
      lastCell(getNumFrames() - 1),
      finished(kSprites, false) {
    const Vec3d centre = fx::squareCentre(terrain, position) + Vec3d(0, kSpriteHeight, 0);
    const Vec3d side = fx::cameraSide(camera);
    const Vec3d view = camera != nullptr ? camera->target - camera->eye : Vec3d(0, 0, -1);
    // This is the camera's screen-up axis. With the default view (0, 0, -1), view x Y is (1, 0,
    // 0), and (1, 0, 0) x view is (0, 1, 0).
    const Vec3d up = view.cross(Vec3d(0, 1, 0)).cross(view).normalized();
    for (uint64_t i = 0; i < kSprites; ++i) {
        const double r1 = fx::rand01();
        const double r2 = fx::rand01();
        const double r3 = fx::rand01();
        const double r4 = fx::rand01();
        const double r5 = fx::rand01();
        const double r6 = fx::rand01();
        Particle& p = particles[i];
        fx::setPosition(p, Vec3d(centre.x + (r1 - 0.5) * 1.5, centre.y + (r2 - 0.5) * 0.3,
                                 centre.z + (r3 - 0.5) * 1.5));
        fx::setColour(p, wholeByte((r4 - 0.5) * 100.0 + 205.0),
                      wholeByte((r5 - 0.5) * 100.0 + 205.0), wholeByte((r6 - 0.5) * 100.0 + 205.0),
                      0);
        fx::setSize(p, 1.5, 1.5);
        setParticleFrame(p, 0);
        fx::setAxes(p, side, up);
    }
    light = fx::addGreyLight(centre, 1.5);
}

CelebratingLightEffect::~CelebratingLightEffect() {
    LightMgr::instance()->removeLight(light);
}

double CelebratingLightEffect::update() {
    const double age = getAge();
    const double progress = getProgress();
    // This counts the sprites started so far: with a stagger of 0.087 at age 0.2, trunc(2.3) gives
    // 2; the clamp caps the count at 5.
    const auto started = static_cast<uint64_t>(
        std::clamp(std::trunc(age / stagger), 0.0, static_cast<double>(kSprites)));
    const bool step = fx::stepDue(age, lastStep, cellStep);
    for (uint64_t i = 0; i < started; ++i) {
        Particle& p = particles[i];
        if (!step) {
            p.color[3] = finished[i] ? 0 : 255;
            continue;
        }
        p.color[3] = 255;
        // A sprite on its last cell is hidden and marked finished. On later steps a finished
        // sprite goes through this same branch and is set back to 0.
        if (getFrameAt(p.uv[0], p.uv[1]) < lastCell) {
            nextFrame(p);
        } else {
            p.color[3] = 0;
            finished[i] = true;
        }
    }
    if (light != nullptr) {
        // Brightness is 0.1 per started sprite, ramped up over the first 20 % of progress and
        // faded out from 60 % to 70 %. At age 0.15 s, progress is 0.1, one sprite has started and
        // c is 0.1 x 0.5 = 0.05.
        double c = static_cast<double>(started) * 0.1;
        if (progress < 0.2) {
            c *= progress / 0.2;
        } else if (progress > 0.6 && progress <= 0.7) {
            c *= 1.0 - (progress - 0.6) / 0.1;
        } else if (progress > 0.7) {
            c = 0.0;
        }
        // Each channel flickers at its own rate: 12.5, 25 and 50 changes a second.
        auto odd = [&](double period) { return static_cast<int64_t>(age / period) % 2 != 0; };
        light->diffuse[0] = odd(0.08) ? c : 0.0;
        light->diffuse[1] = odd(0.04) ? c : 0.0;
        light->diffuse[2] = odd(0.02) ? c : 0.0;
        light->diffuse[3] = 1.0;
    }
    return getLastUpdateTime();
}
