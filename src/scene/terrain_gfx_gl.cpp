// The GL side of the ground renderer: uploads, drawing, release. Main thread.
#include <GL/glew.h>

#include <iostream>

#include "gfx/shader_mgr.h"
#include "models/mesh.h"
#include "scene/gl_errors.h"
#include "scene/terrain_gfx.h"

void TerrainGfx::createVBOs() {
    // Old errors are cleared so that the report at the end covers only this upload.
    clearGlErrors();
    if (!mesh || mesh->getNumVertices() == 0) {
        std::cerr << "TerrainGfx error: unable to create VBOs" << std::endl;
        return;
    }
    mesh->setImage(kTileImage);
    mesh->setNormalImage(kTileNormalImage);
    mesh->initialize();
    // The element buffers are recorded in the mesh's vertex array.
    mesh->setupDraw();
    createIndexBuffers();
    mesh->endDraw();
    reportGlError("TerrainGfx error: glGetError in createVBOs: ");
}

void TerrainGfx::createIndexBuffers() {
    // Only leaves hold indices; the recursion reaches every leaf of the tree.
    if (!leafIndices.empty()) {
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // indexCount 32-bit indices take 4 bytes each.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * 4),
                     leafIndices.data(), GL_STATIC_DRAW);
    }
    for (const auto& child : children) {
        child->createIndexBuffers();
    }
}

void TerrainGfx::draw(Camera* camera, bool parentInside) {
    // Only the root has a mesh, so only the root sets up and ends the draw.
    const bool root = mesh != nullptr;
    if (root) {
        mesh->setupDraw();
        if (shaderMgr->inShadowPass) {
            // Kept for the main pass, which looks the shadow map up with it.
            mesh->setShadowMatrix(shaderMgr->getShadowMatrix());
        }
    }
    const bool shadowPass = shaderMgr->inShadowPass;
    // In the shadow pass the walk still runs, and still counts plane tests, but no element is
    // drawn.
    forEachVisibleLeaf(*camera, parentInside, [shadowPass](const TerrainGfx& leaf) {
        // The ground receives shadows but casts none.
        if (shadowPass || leaf.indexBuffer == 0) {
            return;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, leaf.indexBuffer);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(leaf.indexCount), GL_UNSIGNED_INT,
                       nullptr);
    });
    if (root) {
        mesh->endDraw();
    }
}

void TerrainGfx::destroyVBOs() {
    // Nodes without a buffer return before any GL call.
    if (indexBuffer == 0) {
        return;
    }
    clearGlErrors();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &indexBuffer);
    indexBuffer = 0;
    reportGlError("TerrainGfx error: glGetError from destroyVBOs: ");
}

void TerrainGfx::clear() {
    // Children are cleared first so that their buffers are deleted before the node pointers are
    // released.
    for (auto& child : children) {
        child->clear();
    }
    children.clear();
    leafIndices.clear();
    leafIndices.shrink_to_fit();
    indexCount = 0;
    if (mesh) {
        mesh->terminate();
    }
    destroyVBOs();
}
