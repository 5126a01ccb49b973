// The GL side of Mesh: making, binding and releasing its GL objects. Main thread only.
#include <GL/glew.h>

#include <iostream>

#include "gfx/image_pack.h"
#include "gfx/shader_mgr.h"
#include "models/mesh.h"

namespace {

// Drains pending GL errors so the glGetError check at the end of the caller reports only what that
// caller caused.
void clearGlErrors() {
    // Bounded: without a context glGetError may never report GL_NO_ERROR.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Enables a float attribute of the program on the bound array buffer; a name
// the program does not use is skipped.
void floatAttribute(uint32_t program, const char* name, int components, int stride, size_t offset) {
    const GLint loc = glGetAttribLocation(program, name);
    if (loc < 0) {
        return;
    }
    glEnableVertexAttribArray(static_cast<GLuint>(loc));
    // With an array buffer bound, GL reads the last argument as a byte offset into that buffer,
    // and the attribute records the buffer bound at this moment, so arrayBuffer must run before
    // each call.
    glVertexAttribPointer(static_cast<GLuint>(loc), components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

// Creates a buffer, uploads the bytes once and leaves the buffer bound to GL_ARRAY_BUFFER, which
// the floatAttribute call that follows relies on.
uint32_t arrayBuffer(const void* data, uint64_t bytes) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return buffer;
}

}  // namespace

void Mesh::initialize() {
    clearGlErrors();
    // A second call does nothing. The GL objects are made once, and a non-development mesh has no
    // CPU arrays left to upload by then.
    if (initialized) {
        return;
    }
    renderer = ShaderMgr::instance();
    program = renderer->getProgram(shaderNum);
    // The active shader is switched to the mesh's program while its objects are made and set back
    // at the end, so the caller's shader choice survives.
    const int previous = renderer->currentShader();
    renderer->useShader(shaderNum);
    texture = getImageTexture(imageId);
    // Only a real normal image is looked up. With kNoImage the normal texture is 0 and
    // normalSamplerLoc is never read, because setupDraw tests normalImageId the same way.
    normalTexture = normalImageId != kNoImage ? getImageTexture(normalImageId) : 0;
    // A zero texture is only reported; the mesh still initialises and draws with texture 0 bound.
    if (texture == 0) {
        std::cerr << "Mesh: Error loading image " << imageId << std::endl;
    }
    // Locations are looked up once and cached for setupDraw. A name the program lacks gives -1,
    // which glUniform calls ignore.
    samplerLoc = glGetUniformLocation(program, "u_textureSampler");
    if (normalImageId != kNoImage) {
        normalSamplerLoc = glGetUniformLocation(program, "u_normalSampler");
    }
    depthBiasLoc = glGetUniformLocation(program, "u_shadDepthBias");
    nearLoc = glGetUniformLocation(program, "u_shadZNear");
    farLoc = glGetUniformLocation(program, "u_shadZFar");
    degradeLoc = glGetUniformLocation(program, "u_shadDegrade");
    createVBOs();
    renderer->useShader(previous);
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::cerr << "Mesh error: glGetError in initialize: " << err << std::endl;
    }
    // The flag is set even when GL reported an error, so a failed initialize is not retried.
    initialized = true;
    // Once the mesh has uploaded, canWriteBinary is false and getBinary yields an empty record.
    if (!development) {
        freeCpuArrays();
    }
}

// An optional array becomes a buffer only when it holds values for all numVertices vertices, so a
// short array is skipped and never read past its end. For example, 100 vertices need at least 300
// normal floats and 1600 rotation floats.
void Mesh::createVBOs() {
    clearGlErrors();
    if (!holds(vertices, 3)) {
        std::cerr << "Mesh: Warning, unvertexed mesh doesn't make sense" << std::endl;
    } else {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        // Twelve bytes per vertex, three 4-byte floats: 100 vertices upload 1200 bytes.
        positionBuffer = arrayBuffer(vertices.data(), numVertices * 12);
        floatAttribute(program, "InPosition", 3, 0, 0);
        if (holds(normals, 3)) {
            normalBuffer = arrayBuffer(normals.data(), numVertices * 12);
            floatAttribute(program, "InNormal", 3, 0, 0);
        }
        if (holds(texCoords, 2)) {
            texCoordBuffer = arrayBuffer(texCoords.data(), numVertices * 8);
            floatAttribute(program, "InTexCoord", 2, 0, 0);
        } else {
            std::cerr << "Mesh: Warning, untextured mesh not supported" << std::endl;
        }
        if (holds(normalRotMats, 16)) {
            normalRotBuffer = arrayBuffer(normalRotMats.data(), numVertices * 64);
            // Each vertex's 16-float matrix feeds four vec4 attributes. The stride is 64 bytes per
            // vertex, and the columns start at bytes 0, 16, 32 and 48 of that vertex's block.
            floatAttribute(program, "InNormalRotMatrixCol1", 4, 64, 0);
            floatAttribute(program, "InNormalRotMatrixCol2", 4, 64, 16);
            floatAttribute(program, "InNormalRotMatrixCol3", 4, 64, 32);
            floatAttribute(program, "InNormalRotMatrixCol4", 4, 64, 48);
        }
    }
    // The element buffer binding made while the VAO is bound is stored in the VAO. The upload is
    // numIndices * 4 bytes, so 36 indices take 144 bytes.
    if (indices && indices.size() >= numIndices && numIndices != 0) {
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(numIndices * 4),
                     indices.data(), GL_STATIC_DRAW);
    }
    // Unbinding keeps later buffer binds from altering this mesh's vertex array state.
    if (vao != 0) {
        glBindVertexArray(0);
    }
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::cerr << "Mesh error: glGetError in createVBOs: " << err << std::endl;
    }
}

void Mesh::setupDraw() {
    // Both ids stay 0 for a mesh without positions, and destroyVBOs and destroyVAOs set them back
    // to 0.
    if (positionBuffer == 0 || vao == 0) {
        std::cerr << "Mesh error: tried to setup draw with bad buffer id" << std::endl;
        return;
    }
    // Buffers made by createVBOs alone, without initialize, still draw.
    if (renderer == nullptr) {
        renderer = ShaderMgr::instance();
    }
    // Saved for endDraw to restore.
    savedShader = renderer->currentShader();
    renderer->useShader(shaderNum);
    // Culling stays on until endDraw disables it; a backside mesh does not enable it.
    if (!drawBackside) {
        glEnable(GL_CULL_FACE);
    }
    // A shadow pass binds only the VAO: no textures and no shadow uniforms.
    if (!renderer->inShadowPass) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(samplerLoc, 0);
        if (normalImageId != kNoImage) {
            // The normal map goes to unit 2, and unit 0 is made active again so later binds,
            // including endDraw's unbind, affect unit 0.
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, normalTexture);
            glUniform1i(normalSamplerLoc, 2);
            glActiveTexture(GL_TEXTURE0);
        }
    }
    glBindVertexArray(vao);
    if (renderer->inShadowPass) {
        return;
    }
    // The double matrix is narrowed to the 16 floats glUniformMatrix4fv takes, in the same element
    // order with no transpose.
    float bias[16];
    for (int i = 0; i < 16; ++i) {
        bias[i] = static_cast<float>(depthBiasMatrix.values[i]);
    }
    glUniformMatrix4fv(depthBiasLoc, 1, GL_FALSE, bias);
    glUniform1f(nearLoc, renderer->shadowNear);
    glUniform1f(farLoc, renderer->shadowFar);
    glUniform1f(degradeLoc, shadowDegrade);
}

void Mesh::draw() {
    // A mesh without GL objects has nothing to draw; setupDraw reports it.
    const bool ready = positionBuffer != 0 && vao != 0;
    setupDraw();
    if (!ready) {
        return;
    }
    // With no index buffer nothing is drawn, but endDraw still runs to undo setupDraw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (indexBuffer != 0) {
        // numIndices counts single indices, three per triangle, so 36 indices draw 12 triangles.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(numIndices), GL_UNSIGNED_INT, nullptr);
    }
    endDraw();
}

// Undoes setupDraw: unbinds the VAO and the unit-0 texture, disables culling whatever drawBackside
// says, and restores savedShader.
void Mesh::endDraw() {
    if (renderer == nullptr) {
        renderer = ShaderMgr::instance();
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
    renderer->useShader(savedShader);
}

// Buffers go first, then the vertex array. initialized stays true, so a later initialize does not
// rebuild them.
void Mesh::terminate() {
    destroyVBOs();
    destroyVAOs();
}

void Mesh::destroyVBOs() {
    bool deleted = false;
    // Each nonzero buffer is unbound from its target, deleted and zeroed, so a second call deletes
    // nothing. Errors are cleared before the first deletion only and checked once after all of
    // them.
    auto release = [&](uint32_t& buffer, GLenum target) {
        if (buffer == 0) {
            return;
        }
        if (!deleted) {
            clearGlErrors();
        }
        glBindBuffer(target, 0);
        glDeleteBuffers(1, &buffer);
        buffer = 0;
        deleted = true;
    };
    release(positionBuffer, GL_ARRAY_BUFFER);
    release(normalBuffer, GL_ARRAY_BUFFER);
    release(texCoordBuffer, GL_ARRAY_BUFFER);
    release(normalRotBuffer, GL_ARRAY_BUFFER);
    release(indexBuffer, GL_ELEMENT_ARRAY_BUFFER);
    if (deleted) {
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            std::cerr << "Mesh error: glGetError from destroyVBOs: " << err << std::endl;
        }
    }
}

void Mesh::destroyVAOs() {
    // Unlike destroyVBOs it does not clear earlier errors first, so its check can also report
    // errors raised before it.
    if (vao == 0) {
        return;
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    vao = 0;
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::cerr << "Mesh error: glGetError from destroyVAOs: " << err << std::endl;
    }
}
