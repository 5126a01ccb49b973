/*
 * Holds two particle effects. GlowEffect turns a GlowStyle into per-sprite phases, sizes and atlas
 * cells on each update, and setPosition lays the sprites out along the stored direction from an
 * anchor. StormBladeEffect spins dust and rocks round a centre that travels from start to target
 * at kStormSpeed, fading as it goes.
 */
#include "scene/glow_effects.h"

#include <cmath>

#include "scene/base/effect_random.h"

namespace {

// Dividing a draw from nextEffectRandom by this gives a fraction, and a full 32-bit draw maps into
// 0..1.
constexpr double kMaxRandom = 4294967295.0;
constexpr uint8_t kGlowAlpha = 100;
constexpr double kStormSpeed = 9.0;                // units per second
constexpr double kStormTurn = 0.8726646259971648;  // 50 degrees per second at radius 1

}  // namespace

using Sizes = GlowStyle::Sizes;

GlowEffect::GlowEffect(Timer* clock, const Vec3d& position, double life, const GlowStyle& glowStyle)
    : BatchEffect(clock, life, glowStyle.count, glowStyle.imageId, glowStyle.uCells,
                  glowStyle.vCells),
      style(glowStyle),
      anchor(position) {
    // Sprite 0 takes tipSize. Evenly spaced phases give i / n, so 4 sprites start at 0, 0.25, 0.5
    // and 0.75. Bounce styles instead start each sprite at a random size and direction.
    const auto n = static_cast<double>(getCapacity());
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        Particle& p = particles[i];
        fx::setAxes(p, Vec3d(0, 0, 1), Vec3d(1, 0, 0));
        fx::setColour(p, 255, 255, 255, kGlowAlpha);
        fx::setPosition(p, position);
        const double size = i == 0 ? style.tipSize : style.size;
        fx::setSize(p, size, size);
        if (style.indexPhases) {
            phases.push_back(static_cast<double>(i) / n);
        } else if (style.randomPhases) {
            phases.push_back(nextEffectRandom() / kMaxRandom);
        } else if (style.sizes == Sizes::Bounce) {
            const double s = nextEffectRandom() / kMaxRandom;
            fx::setSize(p, s, s);
            rising.push_back(nextEffectRandom() / kMaxRandom > 0.5 ? 1 : 0);
        }
        if (style.randomCells) {
            setParticleFrame(p, nextEffectRandom() % getNumFrames());
        }
    }
}

// Wraps the phase into (0, 1]: 0.9 + 0.3 becomes 0.2, while exactly 1.0 stays. The loop covers a
// long dt.
void GlowEffect::advancePhase(double& phase, double rate, double dt) {
    phase += rate * dt;
    while (phase > 1.0) {
        phase -= 1.0;
    }
}

// Reflects the size off 1 and 0.3: rising to 1.1 turns back to 0.9, and falling to 0.28 turns back
// to 0.32.
void GlowEffect::bounce(double& size, uint8_t& risingFlag, double r) {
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

void GlowEffect::resize(uint64_t i, double dt) {
    Particle& p = particles[i];
    double s = p.size[0];
    switch (style.sizes) {
        case Sizes::Fixed:
            return;
        case Sizes::PhasePlusOne:
            s = phases[i] + 1.0;
            break;
        // Ramps from 0 to 1.5 over phase 0..0.3, holds 1.5, then falls back to 0 over 0.7..1;
        // phases 0.15 and 0.85 both give 0.75.
        case Sizes::Swell: {
            const double phase = phases[i];
            s = 1.5;
            if (phase > 0.7) {
                s = (1.0 - phase) / 0.3 * 1.5;
            } else if (phase < 0.3) {
                s = phase / 0.3 * 1.5;
            }
            break;
        }
        case Sizes::Bounce:
            bounce(s, rising[i], 15.0 * dt);
            break;
    }
    fx::setSize(p, s, s);
}

double GlowEffect::update() {
    const double current = now();
    const double dt = current - lastUpdateTime;
    for (uint64_t i = 0; i < phases.size(); ++i) {
        // A fixed tip pins phase 0 at 1.0. Each later sprite advances at rate + ratePerIndex x i.
        if (style.fixedTip && i == 0) {
            phases[0] = 1.0;
        } else {
            advancePhase(phases[i], style.rate + style.ratePerIndex * static_cast<double>(i), dt);
        }
    }
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        resize(i, dt);
    }
    if (style.cellStep == 0.0) {
        // The cell runs with the phase over the first cells of the sheet.
        const double cells = static_cast<double>(getNumFrames()) - 8.0;
        for (uint64_t i = 0; i < phases.size(); ++i) {
            // With 16 cells, phase 0.5 picks cell 4; the last 8 cells are never chosen this way.
            setParticleFrame(particles[i], static_cast<uint64_t>(phases[i] * cells));
        }
    } else if (fx::stepDue(getAge(), lastStep, style.cellStep)) {
        fx::nextFrameAll(*this);
    }
    // lastUpdateTime is set here rather than by a base update, so dt spans the time between calls.
    lastUpdateTime = current;
    return current;
}

void GlowEffect::setPosition(const Vec3d& p) {
    anchor = p - direction * style.anchorBack;
    const auto n = static_cast<double>(getCapacity());
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        const double phase = i < phases.size() ? phases[i] : 0.0;
        // With spacing 2, 4 sprites and firstIndex 0, sprite 1 sits 0.5 along the direction, plus
        // offset and alongPhase times its phase.
        const double along = style.alongPhase * phase + style.offset +
                             style.spacing * (static_cast<double>(i) + style.firstIndex) / n;
        fx::setPosition(particles[i], anchor + direction * along);
    }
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
        // Radius grows with height, up to 0.8 at the top of the 2.2-unit column, which forms a
        // funnel. At height 1.1 with r2 = 1 the radius is 0.45.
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
    // Alpha falls from 255 at the start to 100 at the target.
    const uint8_t alpha = wholeByte((1.0 - progress) * 155.0 + 100.0);
    for (uint64_t i = 0; i < kCount; ++i) {
        Particle& p = particles[i];
        const double r = radii[i];
        // The turn divides by r squared, so a sprite at radius 0.5 turns four times as fast as one
        // at radius 1.
        fx::onCircle(p, centre.x, centre.z, r, angles[i] + age * kStormTurn / (r * r));
        p.color[3] = alpha;
    }
    return TimedEffect::update();
}
