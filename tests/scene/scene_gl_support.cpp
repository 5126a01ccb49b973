/*
 * Prepares the shared GL world for scene tests and gives them small helpers. ensureWorldContent
 * loads images, models and lights once per process and binds a 1 by 1 shadow map on texture unit
 * 1; the read and save helpers forward to the OffscreenTarget, and textureOf builds a texture from
 * RGBA bytes. SceneGlTest::SetUp runs the base setup first, so a context exists before the target
 * and world content are made, then turns the shadow pass off; TearDown turns it off again before
 * the base teardown.
 */
#include "scene_gl_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <iostream>

#include "gfx/image_pack.h"
#include "gfx/light_mgr.h"
#include "models/model_mgr.h"
#include "models/model_table.h"
#include "gfx/shader_mgr.h"
#include "scene_test_support.h"
#include "support/gl/gl_test_env.h"

namespace scenegl {

void ensureWorldContent() {
    // The flag is set before loading, so content is loaded at most once per process even if a step
    // fails.
    static bool ready = false;
    if (ready) {
        return;
    }
    ready = true;
    // Loading must print nothing on stderr; any output fails the test that first triggers it.
    testing::internal::CaptureStderr();
    loadAndSendAllImages();
    installModelPack();
    for (int id = 0; id < kModelCount; ++id) {
        if (!ModelMgr::isModelInitialized(id)) {
            modelMgr->initModel(id);
        }
    }
    LightMgr::instance()->initialize();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    // A 1 by 1 depth texture holding 1.0, the farthest depth, so shadow lookups find no occluder;
    // unit 0 is made active again afterwards.
    GLuint shadowMap = 0;
    glGenTextures(1, &shadowMap);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    const float farthest = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 &farthest);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
}

std::vector<uint8_t> readColour(const OffscreenTarget& target) {
    return target.readColour();
}

std::vector<uint32_t> readIds(const OffscreenTarget& target) {
    return target.readIds();
}

bool savePicture(const OffscreenTarget& target, const std::string& path) {
    return target.savePicture(path);
}

uint32_t textureOf(int width, int height, const std::vector<uint8_t>& rgba) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

uint32_t primitivesOf(const std::function<void()>& draw) {
    return ::primitivesOf(draw);
}

}  // namespace scenegl

void SceneGlTest::SetUp() {
    GlShaderTest::SetUp();
    target.emplace(targetWidth, targetHeight);
    scenegl::ensureWorldContent();
    renderer = ShaderMgr::instance();
    renderer->setShadowPass(false);
}

void SceneGlTest::TearDown() {
    renderer->setShadowPass(false);
    GlShaderTest::TearDown();
}
