// The GL side of BoneMesh: bone buffers and the per-draw bone upload. Main thread only.
#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "gfx/shader_mgr.h"
#include "models/bone_mesh.h"

namespace {

// Drains pending GL errors, at most 16 reads, so the glGetError after the work that follows
// reports only that work's errors.
void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Gives -1 when the table has no linked program for num; GL silently ignores a uniform upload to
// location -1.
int32_t bonesLocation(const std::map<int, ShaderProgram>& table, int num) {
    auto it = table.find(num);
    if (it == table.end() || it->second.program == 0) {
        return -1;
    }
    return glGetUniformLocation(it->second.program, "u_bones");
}

// The per-draw upload works in these, shared by all skinned meshes: only the
// main thread draws, and nothing is allocated per draw.
Matrix4x4 boneProducts[BoneMesh::kMaxBones];
// Float copy of the products, 16 per matrix in the same element order, as glUniformMatrix4fv takes
// them.
float boneFloats[BoneMesh::kMaxBones * 16];

}  // namespace

void BoneMesh::initialize() {
    if (initialized) {
        return;
    }
    Mesh::initialize();
    // The bound program is restored afterwards, so initialising a mesh leaves the caller's shader
    // in place.
    const int previous = renderer->currentShader();
    renderer->useShader(shaderNum);
    bonesUniform = bonesLocation(renderer->programs, shaderNum);
    shadowBonesUniform = bonesLocation(renderer->shadowPrograms, shaderNum);
    createBoneVBOs();
    renderer->useShader(previous);
    // Computed before the arrays are dropped below, because bonesNamed reads boneIds.
    uploadedBones = hasBoneArrays() ? bonesNamed() : kMaxBones;
    if (!development) {
        boneIds.reset();
        boneWeights.reset();
    }
}

void BoneMesh::createBoneVBOs() {
    if (!hasBoneArrays() || vao == 0) {
        return;
    }
    clearGlErrors();
    glBindVertexArray(vao);
    // Four bytes per int32 id and per float weight, so 100 vertices need 1600 bytes in each
    // buffer.
    const uint64_t bytes = numVertices * kInfluencesPerVertex * 4;

    glGenBuffers(1, &boneIdsVbo);
    glBindBuffer(GL_ARRAY_BUFFER, boneIdsVbo);
    const GLint idsLoc = glGetAttribLocation(program, "InBoneIds");
    if (idsLoc >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(idsLoc));
        // The integer form keeps the ids as ints in the shader instead of converting them to
        // floats.
        glVertexAttribIPointer(static_cast<GLuint>(idsLoc), 4, GL_INT, 0, nullptr);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), boneIds.data(), GL_STATIC_DRAW);

    glGenBuffers(1, &boneWeightsVbo);
    glBindBuffer(GL_ARRAY_BUFFER, boneWeightsVbo);
    const GLint weightsLoc = glGetAttribLocation(program, "InBoneWeights");
    if (weightsLoc >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(weightsLoc));
        glVertexAttribPointer(static_cast<GLuint>(weightsLoc), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), boneWeights.data(),
                 GL_STATIC_DRAW);

    // Unbinding leaves no vertex array bound for the code that runs next.
    glBindVertexArray(0);
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        std::cerr << "BoneMesh error: glGetError in createBoneVBOs: " << err << std::endl;
    }
}

void BoneMesh::setupDraw() {
    Mesh::setupDraw();
    // Nothing was set up for a mesh without GL objects (Mesh::setupDraw said so).
    if (positionBuffer == 0 || vao == 0 || boneMatrices == nullptr) {
        return;
    }
    for (int i = 0; i < uploadedBones; ++i) {
        // Example: vertices naming ids up to 11 give uploadedBones 12, so 12 products are computed
        // and uploaded and the rest of the shader's array is not written.
        boneProducts[i] = boneMatrices[i] * getOffsetMatrix(i);
        for (int k = 0; k < 16; ++k) {
            boneFloats[i * 16 + k] = static_cast<float>(boneProducts[i].values[k]);
        }
    }
    // The shadow pass draws with the other program, whose u_bones location was looked up
    // separately.
    const int32_t location = renderer->inShadowPass ? shadowBonesUniform : bonesUniform;
    glUniformMatrix4fv(location, uploadedBones, GL_FALSE, boneFloats);
}

int BoneMesh::bonesNamed() const {
    // At least id 0, which the unused influences name.
    int named = 1;
    const int32_t* ids = boneIds.data();
    for (uint64_t i = 0; i < numVertices * kInfluencesPerVertex; ++i) {
        // Ids outside 0..149 are ignored; ids {0, 3, 7, -1} give 8.
        if (ids[i] >= 0 && ids[i] < kMaxBones) {
            named = std::max(named, ids[i] + 1);
        }
    }
    return named;
}

void BoneMesh::terminate() {
    destroyVBOs();
    destroyVAOs();
}

void BoneMesh::destroyVBOs() {
    Mesh::destroyVBOs();
    bool deleted = false;
    // Errors are drained once, before the first deletion, and checked afterwards only when
    // something was deleted.
    for (uint32_t* buffer : {&boneIdsVbo, &boneWeightsVbo}) {
        if (*buffer == 0) {
            continue;
        }
        if (!deleted) {
            clearGlErrors();
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, buffer);
        *buffer = 0;
        deleted = true;
    }
    if (deleted) {
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            std::cerr << "Mesh error: glGetError from destroyVBOs: " << err << std::endl;
        }
    }
}
