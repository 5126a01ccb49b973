#pragma once

#include <cstdint>

#include "scene/batch_effect.h"

// A 0.75 s burst of twinkling sprites (image 333, 5 x 2 cells) scattered in
// a box around a point on the ground: density x 100 of them, fading in to
// alpha 75 halfway and out again, stepping 30 atlas cells a second counted
// from the start (a slow frame takes one step and catches up later).
// Random draws: rand15() / 32767.
class GlitterEffect : public BillboardEffect {
public:
    static constexpr double kDuration = 0.75;

    // terrain: must be given; the box stands on its height + heightOffset.
    // extent: widths of the box along x and z, and its height; colour in
    // 0..1 per channel (a byte keeps the low 8 bits of c x 255).
    GlitterEffect(Timer* timer, const Terrain* terrain, const Vec3d& position, double size,
                  double density, const Vec3d& colour, const Vec3d& extent, double heightOffset);

    double update() override;

    [[nodiscard]] uint64_t getStepCount() const { return stepCount; }

private:
    uint64_t stepCount = 0;
};

// The spells' glitters: only the values differ.
#define EQ_GLITTER_SPELL(Name)                   \
    class Name : public GlitterEffect {          \
    public:                                      \
        using GlitterEffect::GlitterEffect;      \
    }
EQ_GLITTER_SPELL(CureEffect);
EQ_GLITTER_SPELL(PoisonEffect);
EQ_GLITTER_SPELL(RecallEffect);
EQ_GLITTER_SPELL(ConfusionEffect);
EQ_GLITTER_SPELL(CreateFoodEffect);
EQ_GLITTER_SPELL(MagicLightEffect);
EQ_GLITTER_SPELL(MassPoisonEffect);
EQ_GLITTER_SPELL(PossessionEffect);
EQ_GLITTER_SPELL(InvisibilityEffect);
EQ_GLITTER_SPELL(MassConfusionEffect);
EQ_GLITTER_SPELL(SummonCreatureEffect);
EQ_GLITTER_SPELL(ConfuseLanguageEffect);
EQ_GLITTER_SPELL(DetectInvisibilityEffect);
#undef EQ_GLITTER_SPELL
