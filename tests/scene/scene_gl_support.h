#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OffscreenTarget;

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
}  // namespace scenegl
