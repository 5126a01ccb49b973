// The GL side of the particle batches: the two shared particle programs'
// vertex arrays and buffers, the per-draw upload and the state around it.
// Main thread only.
#include <GL/glew.h>

#include <cstdlib>
#include <iostream>

#include "core/config_mgr.h"
#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "scene/gl_errors.h"
#include "scene/particle_gfx.h"

namespace {

// Locations in one particle program plus the GL objects every batch drawn
// with it shares.
struct ParticleProgram {
    // The ShaderMgr program number is the only member set when the program is declared.
    // setUpProgram fills the locations and the GL names, and destroyVBOs clears the names.
    int shaderNum;
    // A location stays -1 until setUpProgram queries it, and it also stays -1 when the program
    // lacks that name. glUniform calls ignore location -1, and the attribute code skips it.
    GLint uWidthLoc = -1;
    GLint vWidthLoc = -1;
    GLint posOffsetLoc = -1;
    GLint samplerLoc = -1;
    GLint depthBiasLoc = -1;
    GLint zNearLoc = -1;
    GLint zFarLoc = -1;
    GLint degradeLoc = -1;
    GLint quadLoc = -1;
    GLint rightLoc = -1;
    GLint upLoc = -1;
    GLint positionLoc = -1;
    GLint sizeLoc = -1;
    GLint colorLoc = -1;
    GLint uvLoc = -1;
    // One vertex array and two buffers per program, shared by every batch drawn with that program.
    GLuint vao = 0;
    GLuint quadBuffer = 0;
    GLuint instanceBuffer = 0;
};

// Pairs a uniform name with the member that stores its location, so one loop fills both programs.
struct UniformName {
    const char* name;
    GLint ParticleProgram::*loc;
};

constexpr UniformName kUniforms[] = {
    {"u_uWidth", &ParticleProgram::uWidthLoc},
    {"u_vWidth", &ParticleProgram::vWidthLoc},
    {"u_posOffset", &ParticleProgram::posOffsetLoc},
    {"u_textureSampler", &ParticleProgram::samplerLoc},
    {"u_shadDepthBias", &ParticleProgram::depthBiasLoc},
    {"u_shadZNear", &ParticleProgram::zNearLoc},
    {"u_shadZFar", &ParticleProgram::zFarLoc},
    {"u_shadDegrade", &ParticleProgram::degradeLoc},
};

// One per-instance attribute: a field of Particle, whose layout is pinned
// beside the struct.
struct InstanceAttribute {
    const char* name;
    GLint ParticleProgram::*loc;
    GLint components;
    GLenum type;
    GLboolean normalised;
    size_t offset;
};

// The offsets, component counts and types must match Particle. The colour is four bytes that GL
// normalises to 0..1.
constexpr InstanceAttribute kInstanceAttributes[] = {
    {"InRightDir", &ParticleProgram::rightLoc, 3, GL_FLOAT, GL_FALSE, offsetof(Particle, right)},
    {"InUpDir", &ParticleProgram::upLoc, 3, GL_FLOAT, GL_FALSE, offsetof(Particle, up)},
    {"InPosition", &ParticleProgram::positionLoc, 3, GL_FLOAT, GL_FALSE,
     offsetof(Particle, position)},
    {"InSize", &ParticleProgram::sizeLoc, 2, GL_FLOAT, GL_FALSE, offsetof(Particle, size)},
    {"InColor", &ParticleProgram::colorLoc, 4, GL_UNSIGNED_BYTE, GL_TRUE,
     offsetof(Particle, color)},
    {"InUV", &ParticleProgram::uvLoc, 2, GL_FLOAT, GL_FALSE, offsetof(Particle, uv)},
};

// Both shared programs are set up together, on the first initialize of any batch.
ParticleProgram unlitProgram{SHADER_PARTICLE};
ParticleProgram litProgram{SHADER_PARTICLE_LIT};
bool particleGlReady = false;
// This holds the program that was current before the latest setupDraw. There is only one slot, so
// each setupDraw must be matched by its endDraw before another batch draws.
int savedShader = 0;

// The four corners of a unit square, in the order a triangle strip of two triangles needs; every
// quad shares them.
constexpr float kQuadCorners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
// Each instance buffer always has room for the maximum, 10000 x 56 = 560000 bytes, whatever a
// batch's capacity.
constexpr GLsizeiptr kInstanceBytes =
    static_cast<GLsizeiptr>(ParticleGfx::kMaxParticles * sizeof(Particle));

// Enables and points the per-instance attributes on the bound instance
// buffer, with their divisor (1: one value per quad).
void pointInstanceAttributes(const ParticleProgram& p) {
    for (const InstanceAttribute& a : kInstanceAttributes) {
        const GLint loc = p.*a.loc;
        if (loc < 0) {
            continue;
        }
        glEnableVertexAttribArray(static_cast<GLuint>(loc));
        glVertexAttribPointer(static_cast<GLuint>(loc), a.components, a.type, a.normalised,
                              static_cast<GLsizei>(sizeof(Particle)),
                              reinterpret_cast<const void*>(a.offset));
        // Divisor 1 advances these attributes once per quad, while the corner attribute advances
        // once per vertex.
        glVertexAttribDivisor(static_cast<GLuint>(loc), 1);
    }
}

void setUpProgram(ShaderMgr& renderer, ParticleProgram& p) {
    // The program is made current before the queries. The vertex array is bound before any
    // attribute pointer is set, because the pointers are recorded in it.
    renderer.useShader(p.shaderNum);
    // Locations come from the normal pass's program, whichever pass is on.
    const GLuint program = renderer.programEntry(renderer.programs, p.shaderNum).program;
    for (const UniformName& u : kUniforms) {
        p.*u.loc = glGetUniformLocation(program, u.name);
    }
    glGenVertexArrays(1, &p.vao);
    glBindVertexArray(p.vao);
    p.quadLoc = glGetAttribLocation(program, "InQuad");
    for (const InstanceAttribute& a : kInstanceAttributes) {
        p.*a.loc = glGetAttribLocation(program, a.name);
    }
    glGenBuffers(1, &p.quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, p.quadBuffer);
    // The corner pointer is set while the quad buffer is bound, so it stays tied to that buffer
    // when the instance buffer is bound next.
    if (p.quadLoc >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(p.quadLoc));
        glVertexAttribPointer(static_cast<GLuint>(p.quadLoc), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuadCorners), kQuadCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &p.instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, p.instanceBuffer);
    pointInstanceAttributes(p);
    // Here the instance storage is only reserved; the data arrives with each draw in setupDraw.
    glBufferData(GL_ARRAY_BUFFER, kInstanceBytes, nullptr, GL_STREAM_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

float groundItemShadowDegrade() {
    // strtof gives 0 when the value has no number at its start.
    return std::strtof(
        ConfigMgr::getInstance()->getValue(ConfigKey::GROUND_ITEM_SHADOW_DEGRADE).c_str(),
        nullptr);
}

}  // namespace

void ParticleGfx::initialize() {
    clearGlErrors();
    textureId = getImageTexture(imageId);
    // A missing texture is reported but not fatal: setup carries on, and later draws bind texture
    // 0.
    if (textureId == 0) {
        std::cerr << "ParticleGfx: Error loading image " << imageId << std::endl;
    }
    // The shared objects are made only once, until destroyVBOs. The shader that was current
    // beforehand is restored, because setUpProgram leaves each program current.
    if (!particleGlReady) {
        ShaderMgr& renderer = *ShaderMgr::instance();
        renderer.loadShaders();
        const int previous = renderer.currentShader();
        setUpProgram(renderer, unlitProgram);
        setUpProgram(renderer, litProgram);
        renderer.useShader(previous);
    }
    particleGlReady = true;
    reportGlError("ParticleGfx error: glGetError in initialize: ");
}

void ParticleGfx::setupDraw() {
    ShaderMgr& renderer = *ShaderMgr::instance();
    // lit chooses the program, and every batch using that program shares its single vertex array
    // and instance buffer.
    const ParticleProgram& p = lit ? litProgram : unlitProgram;
    savedShader = renderer.currentShader();
    renderer.useShader(p.shaderNum);

    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureId);

    // The buffer is shared by every batch of the program: re-point the
    // attributes and orphan its storage so this upload never waits for the
    // previous batch's draw.
    glBindVertexArray(p.vao);
    glBindBuffer(GL_ARRAY_BUFFER, p.instanceBuffer);
    pointInstanceAttributes(p);
    glBufferData(GL_ARRAY_BUFFER, kInstanceBytes, nullptr, GL_STREAM_DRAW);
    // All capacity records are uploaded, not just drawCount; records past drawCount reach the
    // buffer but are not drawn.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(capacity * sizeof(Particle)),
                    particles.get());

    // The shadow pass only stores the matrix for the later main pass. The uniforms are set only in
    // the main pass, where a lit batch uses the matrix it last captured.
    if (renderer.inShadowPass) {
        shadowMatrix = renderer.getShadowMatrix();
    } else {
        glUniform1i(p.samplerLoc, 0);
        glUniform1f(p.uWidthLoc, uWidth);
        glUniform1f(p.vWidthLoc, vWidth);
        glUniform3fv(p.posOffsetLoc, 1, posOffset);
        if (lit) {
            // GL takes floats, so the matrix values are converted one by one in their stored
            // order, without transposing.
            float bias[16];
            for (int i = 0; i < 16; ++i) {
                bias[i] = static_cast<float>(shadowMatrix.values[i]);
            }
            glUniformMatrix4fv(p.depthBiasLoc, 1, GL_FALSE, bias);
            glUniform1f(p.zNearLoc, renderer.shadowNear);
            glUniform1f(p.zFarLoc, renderer.shadowFar);
            glUniform1f(p.degradeLoc, groundItemShadowDegrade());
        }
    }
    // Divisor 0 makes the four corners advance per vertex and repeat for each quad.
    if (p.quadLoc >= 0) {
        glVertexAttribDivisor(static_cast<GLuint>(p.quadLoc), 0);
    }
    // Draw buffer 1 holds object ids for picking; particles leave it alone.
    glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void ParticleGfx::draw() {
    // An empty batch skips setup entirely, so in the shadow pass it captures no matrix either.
    if (drawCount == 0) {
        return;
    }
    setupDraw();
    // In the shadow pass, setupDraw and endDraw still run, so the matrix is captured even though
    // nothing is drawn.
    if (!ShaderMgr::instance()->inShadowPass) {
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(drawCount));
    }
    endDraw();
}

void ParticleGfx::endDraw() {
    // Turns writes to the object-id buffer back on, undoes the state setupDraw enabled, and then
    // restores the shader it saved.
    glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    ShaderMgr::instance()->useShader(savedShader);
}

void ParticleGfx::destroyVBOs() {
    clearGlErrors();
    bool deleted = false;
    for (ParticleProgram* p : {&unlitProgram, &litProgram}) {
        if (p->vao != 0) {
            glBindVertexArray(0);
            glDeleteVertexArrays(1, &p->vao);
        }
        if (p->quadBuffer != 0 || p->instanceBuffer != 0) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // Names of 0 are skipped by the delete.
            const GLuint buffers[2] = {p->quadBuffer, p->instanceBuffer};
            glDeleteBuffers(2, buffers);
        }
        // Notes whether any name was non-zero before the reset, so a GL error is reported only
        // when something was deleted.
        deleted = deleted || p->vao != 0 || p->quadBuffer != 0 || p->instanceBuffer != 0;
        p->vao = 0;
        p->quadBuffer = 0;
        p->instanceBuffer = 0;
    }
    if (deleted) {
        reportGlError("Particle error: glGetError from destroyVBOs: ");
    }
    // The next initialize makes them again rather than leaving every batch
    // pointing at deleted names.
    particleGlReady = false;
}

void BillboardGfx::setupDraw() {
    const ShaderMgr& renderer = *ShaderMgr::instance();
    const float right[3] = {static_cast<float>(renderer.camRight.x),
                            static_cast<float>(renderer.camRight.y),
                            static_cast<float>(renderer.camRight.z)};
    const float up[3] = {static_cast<float>(renderer.camUp.x), static_cast<float>(renderer.camUp.y),
                         static_cast<float>(renderer.camUp.z)};
    // Every record up to capacity is rewritten, not just drawCount, to match the full upload that
    // follows.
    for (uint64_t i = 0; i < capacity; ++i) {
        for (int c = 0; c < 3; ++c) {
            particles[i].right[c] = right[c];
            particles[i].up[c] = up[c];
        }
    }
    // The base setup uploads the records, so it must come after the overwrite for the camera
    // directions to reach the buffer.
    ParticleGfx::setupDraw();
}
