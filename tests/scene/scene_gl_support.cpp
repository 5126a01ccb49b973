#include "scene_gl_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "gfx/image_pack.h"
#include "gfx/light_mgr.h"
#include "models/model_mgr.h"
#include "models/model_table.h"
#include "gfx/shader_mgr.h"
#include "scene_test_support.h"
#include "support/gl/gl_test_env.h"
#include "support/png/png_writer.h"

namespace scenegl {

void ensureWorldContent() {
    static bool ready = false;
    if (ready) {
        return;
    }
    ready = true;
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
    std::vector<uint8_t> out(static_cast<size_t>(target.width()) * target.height() * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::vector<uint32_t> readIds(const OffscreenTarget& target) {
    std::vector<uint32_t> out(static_cast<size_t>(target.width()) * target.height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(0, 0, target.width(), target.height(), GL_RED_INTEGER, GL_UNSIGNED_INT,
                 out.data());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return out;
}

bool savePicture(const OffscreenTarget& target, const std::string& path) {
    const std::vector<uint8_t> rgba = readColour(target);
    const auto w = static_cast<size_t>(target.width());
    const auto h = static_cast<size_t>(target.height());
    std::vector<uint8_t> rgb(w * h * 3);
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            for (size_t c = 0; c < 3; ++c) {
                rgb[((h - 1 - y) * w + x) * 3 + c] = rgba[(y * w + x) * 4 + c];
            }
        }
    }
    if (!writePng(path, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 3, rgb.data())) {
        return false;
    }
    std::cout << "picture: " << std::filesystem::absolute(path).string() << std::endl;
    return true;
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
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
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
