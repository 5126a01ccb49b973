/*
 * Builds the illusion casting effects: a batch of rising sprites plus two ground runes whose
 * lifetime, update, initialization and drawing ride along with it. The shared base scatters the
 * sprites once and then lifts them each update by the time since the last one. The two concrete
 * forms differ only in the runes they hand to the base, which are built from the constant rows
 * below.
 */
#include "scene/illusion_effects.h"

namespace {

// Lifetime in seconds of the sprite batch and of every rune, so the sprites and both runes end
// together.
constexpr double kDuration = 1.0;

// One rune's settings, passed in this order to the ground image constructors between their fixed
// arguments.
struct RuneRow {
    int32_t image;
    double framesPerSecond;
    uint64_t down;
    double heightOffset;
    float startSize;
    float endSize;
    double growthTime;
    double fadeInEnd;
    double fadeOutStart;
    float alpha;
};

constexpr RuneRow kIllusionA{322, 0.001, 1, 0.05, 1.0f, 2.0f, 0.4, 0.3, 0.7, 1.0f};
constexpr RuneRow kIllusionB{335, 30.0, 16, 0.06, 2.0f, 2.0f, 0.1, 0.6, 0.9, 0.7f};
// The two movement rows differ only in framesPerSecond.
constexpr RuneRow kMovementA{323, 0.001, 1, 0.05, 4.0f, 3.0f, 0.4, 0.3, 0.7, 0.5f};
constexpr RuneRow kMovementB{323, 0.0015, 1, 0.05, 4.0f, 3.0f, 0.4, 0.3, 0.7, 0.5f};
constexpr double kSpin = 120.0;  // degrees per second

// Builds a spinning rune that lasts kDuration, tinted 1, 1, 1 with the row's alpha; a negative
// spin turns it the other way.
std::unique_ptr<SpinningAnimatedGroundImageEffect> spinningRune(Timer* clock,
                                                                const Terrain* terrain,
                                                                const Vec3d& position,
                                                                const RuneRow& row, double spin) {
    return std::make_unique<SpinningAnimatedGroundImageEffect>(
        clock, kDuration, row.image, row.framesPerSecond, 1, row.down, terrain, position,
        row.heightOffset, row.startSize, row.endSize, row.growthTime, row.fadeInEnd,
        row.fadeOutStart, 1.0f, 1.0f, 1.0f, row.alpha, spin, 0.0);
}

}  // namespace

IllusionBase::IllusionBase(Timer* clock, const Terrain* terrain, const Vec3d& position,
                           uint64_t spriteCount,
                           std::unique_ptr<SpinningAnimatedGroundImageEffect> a,
                           std::unique_ptr<AnimatedGroundImageEffect> b)
    : BillboardEffect(clock, kDuration, spriteCount, 326, 10, 4),
      imageA(std::move(a)),
      imageB(std::move(b)),
      centre(fx::squareCentre(terrain, position)) {
    // Each draw in [0, 1) places a sprite within ±0.75 of the centre in x and z, and 0 to 3 below
    // it in y; r2 = 0.5 puts it 1.5 below.
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        const double r1 = fx::rand01();
        const double r2 = fx::rand01();
        const double r3 = fx::rand01();
        Particle& p = particles[i];
        fx::setPosition(p, Vec3d(centre.x + (r1 - 0.5) * 1.5, centre.y + (r2 - 1.0) * 3.0,
                                 centre.z + (r3 - 0.5) * 1.5));
        fx::setSize(p, 0.5, 0.5);
        fx::setColour(p, 66, 124, 107, 255);
        // The cell is chosen once here; update moves sprites but never changes their frame.
        setParticleFrame(p, static_cast<uint64_t>(rand15()) % getNumFrames());
    }
}

double IllusionBase::update() {
    const double current = now();
    // The rise scales with the time since the last update, so a 0.02 s frame lifts every sprite
    // 0.06 units.
    const auto rise = static_cast<float>((current - lastUpdateTime) * riseSpeed);
    for (uint64_t i = 0; i < getCapacity(); ++i) {
        particles[i].position[1] += rise;
    }
    imageA->update();
    imageB->update();
    // Stored only after the move, so the next frame rises just by the time elapsed since this one.
    lastUpdateTime = current;
    return current;
}

void IllusionBase::initialize() {
    BillboardGfx::initialize();
    imageA->initialize();
    imageB->initialize();
}

void IllusionBase::draw() {
    imageA->draw();
    imageB->draw();
    BillboardGfx::draw();
}

// Rune B here is a plain, non-spinning image built from row B at 30 frames per second.
IllusionEffect::IllusionEffect(Timer* clock, const Terrain* terrain, const Vec3d& position,
                               uint64_t spriteCount)
    : IllusionBase(
          clock, terrain, position, spriteCount,
          spinningRune(clock, terrain, position, kIllusionA, kSpin),
          std::make_unique<AnimatedGroundImageEffect>(
              clock, kDuration, kIllusionB.image, kIllusionB.framesPerSecond, 1, kIllusionB.down,
              terrain, position, kIllusionB.heightOffset, kIllusionB.startSize, kIllusionB.endSize,
              kIllusionB.growthTime, kIllusionB.fadeInEnd, kIllusionB.fadeOutStart, 1.0f, 1.0f,
              1.0f, kIllusionB.alpha)) {}

// Both runes spin at the same rate, B at -kSpin, so they turn against each other.
IllusionMovementEffect::IllusionMovementEffect(Timer* clock, const Terrain* terrain,
                                               const Vec3d& position, uint64_t spriteCount)
    : IllusionBase(clock, terrain, position, spriteCount,
                   spinningRune(clock, terrain, position, kMovementA, kSpin),
                   spinningRune(clock, terrain, position, kMovementB, -kSpin)) {}
