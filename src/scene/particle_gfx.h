#pragma once

#include <cstdint>
#include <memory>

#include "core/matrix4x4.h"
#include "core/vec3d.h"
#include "scene/particle.h"

// A batch of up to 10000 textured quads drawn by one instanced call: ground
// layers, rain, item icons and most effects are batches or own one. The owner
// constructs it, calls initialize once (main thread, context current), then
// each frame writes the first drawCount records, adjusts drawCount and calls
// draw in both passes. In the shadow pass a batch draws nothing but captures
// the shadow-map matrix for the main pass; particles never write object ids.
//
// Constructor, frames and counts are headless; initialize, setupDraw, draw,
// endDraw and destroyVBOs are the GL side (main thread).
class ParticleGfx {
public:
    static constexpr uint64_t kMaxParticles = 10000;

    // capacity above 10000 prints "ParticleGfx error: <n> greater than max
    // (10000)" and becomes 10000; 0 prints "ParticleGfx error: zero particles
    // makes no sense" and becomes 1. Every record's uv starts at (0, 0).
    // imageId: the atlas image; uCells x vCells: its cells across and down.
    ParticleGfx(uint64_t capacity, int32_t imageId, uint64_t uCells, uint64_t vCells);
    virtual ~ParticleGfx();
    ParticleGfx(const ParticleGfx&) = delete;
    ParticleGfx& operator=(const ParticleGfx&) = delete;

    // Texture of the image; the first call in the process also makes the
    // shared vertex arrays and buffers of both particle programs.
    virtual void initialize();
    // Deletes the shared vertex arrays and buffers (every batch's); the next
    // initialize of any batch makes them again.
    virtual void destroyVBOs();
    // Program, blending, culling, texture, attributes, upload, uniforms;
    // masks the object-id draw buffer. Overrides call this at their end.
    virtual void setupDraw();
    // Nothing while drawCount is 0; otherwise setupDraw, one instanced draw
    // of drawCount quads (none in the shadow pass), endDraw.
    virtual void draw();
    // Undoes setupDraw and makes the ShaderNum current before it current again.
    virtual void endDraw();

    // Accepted when n <= capacity; otherwise prints "ParticleGfx: error:
    // cannot draw <n> particles, <capacity> is the max" and keeps the count.
    void setDrawCount(uint64_t n);
    [[nodiscard]] uint64_t getDrawCount() const { return drawCount; }
    [[nodiscard]] uint64_t getCapacity() const { return capacity; }
    [[nodiscard]] uint64_t getNumFrames() const { return uCells * vCells; }
    // The cell whose origin is (u, v), each coordinate rounded to the nearest
    // cell (halves away from zero), worked in single precision.
    [[nodiscard]] uint64_t getFrameAt(float u, float v) const;
    // Puts the particle on cell n mod (uCells x vCells).
    void setParticleFrame(Particle& p, uint64_t n) const;
    // Moves the particle to the next cell, wrapping after the last.
    void nextFrame(Particle& p) const;
    void setPositionOffset(const Vec3d& offset);

    [[nodiscard]] uint32_t getTextureId() const { return textureId; }
    [[nodiscard]] int32_t getImageId() const { return imageId; }
    [[nodiscard]] const float* getPositionOffset() const { return posOffset; }
    [[nodiscard]] const Matrix4x4& getShadowMatrix() const { return shadowMatrix; }

    // Owners write the records and the lit flag directly.
    std::unique_ptr<Particle[]> particles;
    // false: SHADER_PARTICLE (unlit); true: SHADER_PARTICLE_LIT (lit, shadowed).
    bool lit = false;

protected:
    uint32_t textureId = 0;
    uint64_t capacity;
    uint64_t drawCount;
    int32_t imageId;
    float uWidth;
    float vWidth;
    float posOffset[3] = {0.0f, 0.0f, 0.0f};
    uint64_t uCells;
    uint64_t vCells;
    Matrix4x4 shadowMatrix;
};

// A batch whose quads always face the camera: every draw overwrites each
// record's right and up with the camera's, whatever the owner wrote.
class BillboardGfx : public ParticleGfx {
public:
    using ParticleGfx::ParticleGfx;
    void setupDraw() override;
};
