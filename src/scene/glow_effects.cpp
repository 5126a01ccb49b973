#include "scene/glow_effects.h"

#include <cmath>

#include "scene/base/effect_random.h"

namespace {

constexpr double kMaxRandom = 4294967295.0;
constexpr uint8_t kGlowAlpha = 100;
constexpr double kStormSpeed = 9.0;              // units per second
constexpr double kStormTurn = 0.8726646259971648;  // 50 degrees per second at radius 1

}  // namespace

GlowEffect::GlowEffect(Timer* clock, const Vec3d& position, double life, const Style& style)
    : BatchEffect(clock, life, style.count, style.imageId, style.uCells, style.vCells),
      anchor(position),
      bone(style.bone),
      cellStep(style.cellStep) {
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        Particle& p = particles[i];
        fx::setAxes(p, Vec3d(0, 0, 1), Vec3d(1, 0, 0));
        fx::setColour(p, 255, 255, 255, kGlowAlpha);
        fx::setPosition(p, position);
        fx::setSize(p, 1, 1);
    }
}

double GlowEffect::randomUnit() {
    return nextEffectRandom() / kMaxRandom;
}

void GlowEffect::phasesByIndex() {
    phases.resize(getCapacity());
    for (uint64_t i = 0; i < phases.size(); ++i) {
        phases[i] = static_cast<double>(i) / count();
    }
}

void GlowEffect::randomCells() {
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        setParticleFrame(particles[i], nextEffectRandom() % getNumFrames());
    }
}

void GlowEffect::advancePhase(double& phase, double rate, double dt) {
    phase += rate * dt;
    while (phase > 1.0) {
        phase -= 1.0;
    }
}

double GlowEffect::update() {
    const double current = now();
    advance(current - lastUpdateTime);
    if (cellStep > 0.0 && fx::stepDue(getAge(), lastStep, cellStep)) {
        fx::nextFrameAll(*this);
    }
    lastUpdateTime = current;
    return current;
}

void GlowEffect::setPosition(const Vec3d& p) {
    anchor = anchorFor(p);
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        fx::setPosition(particles[i], anchor + direction * offsetAlong(i));
    }
}

XelimaAxeEffect::XelimaAxeEffect(Timer* clock, const Vec3d& position, double life)
    : GlowEffect(clock, position, life, {5, 316, 4, 4, kWeaponHandBone, 0.0}) {
    phasesByIndex();
}

void XelimaAxeEffect::advance(double dt) {
    // The cell runs with the phase over the first cells of the sheet.
    const double cells = static_cast<double>(getNumFrames()) - 8.0;
    for (uint64_t i = 0; i < phases.size(); ++i) {
        advancePhase(phases[i], 0.7 * static_cast<double>(i) + 1.0, dt);
        fx::setSize(particles[i], phases[i] + 1.0, phases[i] + 1.0);
        setParticleFrame(particles[i], static_cast<uint64_t>(phases[i] * cells));
    }
}

double XelimaAxeEffect::offsetAlong(uint64_t i) const {
    return 1.7 * phases[i] - 0.3;
}

XelimaBladeEffect::XelimaBladeEffect(Timer* clock, const Vec3d& position, double life)
    : GlowEffect(clock, position, life, {2, 315, 4, 4, kWeaponHandBone, fx::kThirtieth}) {
    phasesByIndex();
    randomCells();
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        fx::setSize(particles[i], 2, 2);
    }
}

void XelimaBladeEffect::advance(double dt) {
    for (uint64_t i = 0; i < phases.size(); ++i) {
        advancePhase(phases[i], 2.5 * static_cast<double>(i) + 1.0, dt);
    }
}

double XelimaBladeEffect::offsetAlong(uint64_t i) const {
    return phases[i] + 0.4;
}

XelimaRapierEffect::XelimaRapierEffect(Timer* clock, const Vec3d& position, double life)
    : GlowEffect(clock, position, life, {5, 315, 4, 4, kWeaponHandBone, fx::kThirtieth}) {
    phasesByIndex();
    randomCells();
    fx::setSize(particles[0], 2, 2);
    for (uint64_t i = 1; i < getCapacity(); ++i) {
        fx::setSize(particles[i], 0.6, 0.6);
    }
}

void XelimaRapierEffect::advance(double dt) {
    phases[0] = 1.0;
    for (uint64_t i = 1; i < phases.size(); ++i) {
        advancePhase(phases[i], 0.5 * static_cast<double>(i) + 1.0, dt);
    }
}

double XelimaRapierEffect::offsetAlong(uint64_t i) const {
    return 0.75 * phases[i] + 0.25;
}

MedusaSwordEffect::MedusaSwordEffect(Timer* clock, const Vec3d& position, double life)
    : GlowEffect(clock, position, life, {20, 338, 4, 4, kWeaponHandBone, 1.0 / 60.0}) {
    randomCells();
}

double MedusaSwordEffect::offsetAlong(uint64_t i) const {
    return static_cast<double>(i) / count() + 0.4;
}

IceSwordEffect::IceSwordEffect(Timer* clock, const Vec3d& position, double life)
    : GlowEffect(clock, position, life, {5, 314, 4, 4, kWeaponHandBone, 0.1}) {
    randomCells();
}

double IceSwordEffect::offsetAlong(uint64_t i) const {
    return (static_cast<double>(i) + 1.0) * 1.4 / count();
}

MerienShieldEffect::MerienShieldEffect(Timer* clock, const Vec3d& position, double life)
    : GlowEffect(clock, position, life, {15, 279, 8, 4, kShieldArmBone, fx::kThirtieth}) {
    phases.resize(getCapacity());
    for (double& phase : phases) {
        phase = randomUnit();
    }
}

void MerienShieldEffect::advance(double dt) {
    for (uint64_t i = 0; i < phases.size(); ++i) {
        double& phase = phases[i];
        advancePhase(phase, 15.0, dt);
        double s = 1.5;
        if (phase > 0.7) {
            s = (1.0 - phase) / 0.3 * 1.5;
        } else if (phase < 0.3) {
            s = phase / 0.3 * 1.5;
        }
        fx::setSize(particles[i], s, s);
    }
}

double MerienShieldEffect::offsetAlong(uint64_t i) const {
    return 2.3 * phases[i];
}

MerienPlateEffect::MerienPlateEffect(Timer* clock, const Vec3d& position, double life)
    : GlowEffect(clock, position, life, {5, 311, 8, 4, kShieldArmBone, fx::kThirtieth}) {
    rising.resize(getCapacity());
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        const double s = randomUnit();
        fx::setSize(particles[i], s, s);
        rising[i] = randomUnit() > 0.5 ? 1 : 0;
    }
}

void MerienPlateEffect::bounce(double& size, uint8_t& risingFlag, double r) {
    if (risingFlag != 0) {
        size += r;
        if (size > 1.0) {
            size = 1.0 - std::fmod(size, 1.0);
            risingFlag = 0;
        }
    } else {
        size -= r;
        if (size < 0.3) {
            size = 0.3 + std::fmod(0.3 - size, 0.05);
            risingFlag = 1;
        }
    }
}

void MerienPlateEffect::advance(double dt) {
    for (uint64_t i = 0; i < rising.size(); ++i) {
        double s = particles[i].size[0];
        bounce(s, rising[i], 15.0 * dt);
        fx::setSize(particles[i], s, s);
    }
}

double MerienPlateEffect::offsetAlong(uint64_t i) const {
    return 0.8 * static_cast<double>(i) / count();
}

StormBladeEffect::StormBladeEffect(Timer* clock, const Vec3d& start, const Vec3d& to)
    : BillboardEffect(clock, (to - start).length() / kStormSpeed, kCount, 309, 2, 1),
      from(start),
      travel(to - start),
      radii(kCount),
      angles(kCount) {
    for (uint64_t i = 0; i < kCount; ++i) {
        const double r1 = fx::rand01();
        const double r2 = fx::rand01();
        const double r3 = fx::rand01();
        const auto h = static_cast<float>(2.2 * r1);
        radii[i] = static_cast<float>(h / 2.2 * 0.5 * 1.4 * r2 + 0.1);
        angles[i] = static_cast<float>(fx::kTwoPi * r3);
        Particle& p = particles[i];
        fx::setPosition(p, Vec3d(from.x + radii[i] * std::cos(angles[i]), from.y + h,
                                 from.z + radii[i] * std::sin(angles[i])));
        fx::setColour(p, 255, 255, 255, 255);
        // Every tenth sprite is a small rock among the dust.
        const bool rock = i % 10 == 0;
        fx::setSize(p, rock ? 0.05 : 0.3, rock ? 0.05 : 0.3);
        setParticleFrame(p, rock ? 1 : 0);
    }
}

double StormBladeEffect::update() {
    const double progress = getProgress();
    const double age = getAge();
    const Vec3d centre = from + travel * progress;
    const uint8_t alpha = fx::wholeByte((1.0 - progress) * 155.0 + 100.0);
    for (uint64_t i = 0; i < kCount; ++i) {
        Particle& p = particles[i];
        const double r = radii[i];
        const double a = angles[i] + age * kStormTurn / (r * r);
        p.position[0] = static_cast<float>(centre.x + r * std::cos(a));
        p.position[2] = static_cast<float>(centre.z + r * std::sin(a));
        p.color[3] = alpha;
    }
    return TimedEffect::update();
}
