/*
 * Provides the headless side of particle batches: the byte conversion for colours, the capacity
 * checks, and the arithmetic that maps a record's uv origin to an atlas cell and back. A batch's
 * capacity is fixed at construction, after being brought into 1..10000, and every later draw count
 * is checked against it. Frame stepping reads the current cell back from the uv a record already
 * holds, so records must start on a cell origin; the constructor ensures this by putting every uv
 * at (0, 0).
 */
#include "scene/particle_gfx.h"

#include <cmath>
#include <iostream>

uint8_t wholeByte(double v) {
    // Truncation happens first, so 2.9 gives 2 and -0.5 gives 0.
    const double whole = std::trunc(v);
    if (!std::isfinite(whole)) {
        return 0;
    }
    // Low 8 bits of the two's-complement whole number, without a conversion
    // that could overflow.
    double low = std::fmod(whole, 256.0);
    // fmod keeps the sign of its first argument, so -1 gives -1 here and 255 after the correction,
    // the same low byte as two's complement.
    if (low < 0.0) {
        low += 256.0;
    }
    return static_cast<uint8_t>(low);
}

uint8_t colorByte(double c) {
    return wholeByte(c * 255.0);
}

namespace {

uint64_t checkedCapacity(uint64_t requested) {
    // Too large is clamped to the maximum, and zero becomes 1, so the record array is never empty.
    if (requested > ParticleGfx::kMaxParticles) {
        std::cerr << "ParticleGfx error: " << requested << " greater than max ("
                  << ParticleGfx::kMaxParticles << ")" << std::endl;
        return ParticleGfx::kMaxParticles;
    }
    if (requested == 0) {
        std::cerr << "ParticleGfx error: zero particles makes no sense" << std::endl;
        return 1;
    }
    return requested;
}

// Nearest whole cell, halves away from zero; anything not a cell number
// (negative, NaN) counts as cell 0.
uint64_t nearestCell(float coordinate, float cellWidth) {
    // With 4 cells across, the width is 0.25, so u = 0.49 gives 1.96 and rounds to cell 2.
    const float cell = std::round(coordinate / cellWidth);
    if (!(cell >= 0.0f) || !std::isfinite(cell)) {
        return 0;
    }
    return static_cast<uint64_t>(cell);
}

}  // namespace

ParticleGfx::ParticleGfx(uint64_t requested, int32_t image, uint64_t cellsAcross,
                         uint64_t cellsDown)
    : capacity(checkedCapacity(requested)),
      drawCount(capacity),
      imageId(image),
      uWidth(static_cast<float>(1.0 / static_cast<double>(cellsAcross))),
      vWidth(static_cast<float>(1.0 / static_cast<double>(cellsDown))),
      uCells(cellsAcross),
      vCells(cellsDown) {
    // make_unique value-initialises the array, so every field of every record starts at zero.
    particles = std::make_unique<Particle[]>(capacity);
    for (uint64_t i = 0; i < capacity; ++i) {
        particles[i].uv[0] = 0.0f;
        particles[i].uv[1] = 0.0f;
    }
}

ParticleGfx::~ParticleGfx() = default;

void ParticleGfx::setDrawCount(uint64_t n) {
    if (n > capacity) {
        std::cerr << "ParticleGfx: error: cannot draw " << n << " particles, " << capacity
                  << " is the max" << std::endl;
        return;
    }
    drawCount = n;
}

uint64_t ParticleGfx::getFrameAt(float u, float v) const {
    // The cell is row times cells across plus column. With 4 x 2 cells, uv (0.25, 0.5) is row 2 at
    // index 1 and column 1, which is cell 5.
    return nearestCell(v, vWidth) * uCells + nearestCell(u, uWidth);
}

void ParticleGfx::setParticleFrame(Particle& p, uint64_t n) const {
    const uint64_t frames = getNumFrames();
    // An atlas without cells has no frame to move to.
    if (frames == 0) {
        return;
    }
    // With 4 x 2 cells, n = 9 wraps to cell 1, which gives uv (0.25, 0).
    const uint64_t cell = n % frames;
    p.uv[0] = static_cast<float>(static_cast<double>(cell % uCells) *
                                 (1.0 / static_cast<double>(uCells)));
    p.uv[1] = static_cast<float>(static_cast<double>(cell / uCells) *
                                 (1.0 / static_cast<double>(vCells)));
}

void ParticleGfx::nextFrame(Particle& p) const {
    // This only steps correctly from a uv on a cell origin; a uv between cells moves on from the
    // nearest cell.
    setParticleFrame(p, getFrameAt(p.uv[0], p.uv[1]) + 1);
}

void ParticleGfx::setPositionOffset(const Vec3d& offset) {
    posOffset[0] = static_cast<float>(offset.x);
    posOffset[1] = static_cast<float>(offset.y);
    posOffset[2] = static_cast<float>(offset.z);
}
