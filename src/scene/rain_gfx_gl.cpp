/*
 * OpenGL hooks for drawing the rain. Depth writes stay off from setupDraw until endDraw restores
 * them before the base class finishes.
 */
#include <GL/glew.h>

#include "gfx/shader_mgr.h"
#include "scene/rain_gfx.h"

void RainGfx::setupDraw() {
    BillboardGfx::setupDraw();
    glDepthMask(GL_FALSE);
}

void RainGfx::endDraw() {
    glDepthMask(GL_TRUE);
    BillboardGfx::endDraw();
}

void RainGfx::draw() {
    if (ShaderMgr::instance()->inShadowPass || level <= kDry) {
        return;
    }
    BillboardGfx::draw();
}
