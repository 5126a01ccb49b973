#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// An off-screen framebuffer shaped like the window's scene: RGBA8 colour as
// attachment 0, R32UI object ids as attachment 1 (both draw buffers),
// 24-bit depth; single-sample so pixels can be read straight back. Needs a
// current GL context for its whole life (main thread).
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Binds it for drawing with both draw buffers and sets the viewport to
    // the whole target.
    void bind() const;
    // Clears colour to (r, g, b, a), depth to 1 and every object id to
    // 0xFFFFFFFF; leaves the target bound.
    void clear(float r, float g, float b, float a) const;
    // Colour at a pixel (x from the left, y from the bottom), RGBA bytes.
    [[nodiscard]] std::array<uint8_t, 4> pixel(int x, int y) const;
    // Object id at a pixel.
    [[nodiscard]] uint32_t objId(int x, int y) const;
    // Depth (0..1) at a pixel.
    [[nodiscard]] float depth(int x, int y) const;
    // The whole colour attachment as RGBA bytes, bottom row first.
    [[nodiscard]] std::vector<uint8_t> readColour() const;
    // The whole object-id attachment, bottom row first.
    [[nodiscard]] std::vector<uint32_t> readIds() const;
    // Saves the colour attachment as an RGB PNG (top row first) and prints
    // "picture: " and its absolute path; false when it cannot be written.
    bool savePicture(const std::string& path) const;
    [[nodiscard]] int width() const { return w; }
    [[nodiscard]] int height() const { return h; }
    [[nodiscard]] uint32_t framebuffer() const { return fbo; }

private:
    int w;
    int h;
    uint32_t fbo = 0;
    uint32_t colour = 0;
    uint32_t ids = 0;
    uint32_t depthRb = 0;
};

// The primitives the GL made while draw ran (a primitives-generated query).
[[nodiscard]] uint32_t primitivesOf(const std::function<void()>& draw);
