#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "core/config_mgr.h"
#include "core/timer.h"
#include "gfx/gl_window.h"
#include "gfx/shader_mgr.h"
#include "recording_screen.h"

// Milliseconds the test sets: frame-clock time is driven, not slept.
class ManualMsClock : public MsClock {
public:
    uint64_t nowMs() override { return now; }
    uint64_t now = 1000;
};

// Settings every window test starts from: windowed, the generated packs, a
// small shadow map.
inline void useTestWindowSettings() {
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::FULL_SCREEN_EXCLUSIVE, "0", false);
    config->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
    config->setValue(ConfigKey::SHADOW_MAP_WIDTH, "512", false);
    config->setValue(ConfigKey::SHADOW_MAP_HEIGHT, "512", false);
}

// A square of side 2 x half in the plane z, facing +z, drawn with the mesh
// program and writing one object id.
class TestQuad {
public:
    void draw(uint32_t objId, float half, float z) {
        ShaderMgr* mgr = ShaderMgr::instance();
        if (vao == 0) {
            create();
        }
        const float v[4][8] = {{-half, -half, z, 0, 0, 1, 0, 0},
                               {half, -half, z, 0, 0, 1, 1, 0},
                               {-half, half, z, 0, 0, 1, 0, 1},
                               {half, half, z, 0, 0, 1, 1, 1}};
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
        const int saved = mgr->currentShader();
        mgr->setObjId(objId);
        mgr->useShader(SHADER_DEFAULT);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        mgr->useShader(saved);
    }

private:
    void create() {
        const GLuint p = ShaderMgr::instance()->getProgram(SHADER_DEFAULT);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const char* names[3] = {"InPosition", "InNormal", "InTexCoord"};
        const int sizes[3] = {3, 3, 2};
        const size_t offsets[3] = {0, 12, 24};
        for (int i = 0; i < 3; ++i) {
            const GLint loc = glGetAttribLocation(p, names[i]);
            if (loc >= 0) {
                glEnableVertexAttribArray(static_cast<GLuint>(loc));
                glVertexAttribPointer(static_cast<GLuint>(loc), sizes[i], GL_FLOAT, GL_FALSE, 32,
                                      reinterpret_cast<const void*>(offsets[i]));
            }
        }
        glBindVertexArray(0);
    }

    GLuint vao = 0;
    GLuint vbo = 0;
};

// A screen that draws one quad with an object id in every pass.
class QuadScreen : public RecordingScreen {
public:
    void draw() override {
        RecordingScreen::draw();
        if (ShaderMgr::instance()->inShadowPass) {
            ++shadowDraws;
        }
        quad.draw(objId, half, 0.0f);
    }
    uint32_t objId = 77;
    float half = 3.0f;
    int shadowDraws = 0;
    TestQuad quad;
};
