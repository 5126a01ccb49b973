#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/timer.h"
#include "support/gl/gl_test_env.h"

class ShaderMgr;

// World content for GL scene tests, made once per test binary on its main
// thread: the generated images uploaded, the model pack read and every model
// initialised, the lights set up, and a shadow map on texture unit 1 that
// shadows nothing (the tests draw no shadow pass of their own).
namespace scenegl {
void ensureWorldContent();
// The whole colour attachment as RGBA bytes, bottom row first.
[[nodiscard]] std::vector<uint8_t> readColour(const OffscreenTarget& target);
// The whole object-id attachment, bottom row first.
[[nodiscard]] std::vector<uint32_t> readIds(const OffscreenTarget& target);
// Saves the colour attachment as an RGB PNG (top row first) and prints its path.
bool savePicture(const OffscreenTarget& target, const std::string& path);
// A nearest-filtered RGBA texture of width x height texels (rows bottom first).
[[nodiscard]] uint32_t textureOf(int width, int height, const std::vector<uint8_t>& rgba);
// The primitives the GL made while draw ran.
[[nodiscard]] uint32_t primitivesOf(const std::function<void()>& draw);
}  // namespace scenegl

// A scene test: the shader pack, the world content, the shader manager out
// of the shadow pass, and an off-screen target of the given size.
class SceneGlTest : public GlShaderTest {
protected:
    SceneGlTest(int width, int height) : targetWidth(width), targetHeight(height) {}
    void SetUp() override;
    void TearDown() override;

    int targetWidth;
    int targetHeight;
    ShaderMgr* renderer = nullptr;
    // Made once the context exists.
    std::optional<OffscreenTarget> target;
    Timer clock;
};
