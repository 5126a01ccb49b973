#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

// Hue, saturation, value in 0..1.
Rgba hsv(double h, double s, double v, uint8_t alpha = 255);
Rgba mix(const Rgba& a, const Rgba& b, double t);
Rgba shade(const Rgba& c, double factor);
// A colour of its own for every index: neighbouring indexes differ clearly.
Rgba indexColor(int index);

// A simple RGB or RGBA raster, rows stored top first.
class Canvas {
public:
    Canvas(uint32_t width, uint32_t height, uint8_t channels, Rgba fill = Rgba{0, 0, 0, 0});

    void set(int x, int y, const Rgba& c);
    // Source-over blend of c onto the pixel.
    void blend(int x, int y, const Rgba& c);
    [[nodiscard]] Rgba get(int x, int y) const;
    void fillRect(int x0, int y0, int x1, int y1, const Rgba& c);  // x1, y1 exclusive
    void frame(int x0, int y0, int x1, int y1, int thickness, const Rgba& light, const Rgba& dark);
    void verticalGradient(int x0, int y0, int x1, int y1, const Rgba& top, const Rgba& bottom);
    void disc(double cx, double cy, double radius, const Rgba& c);
    // Radial glow: c at the centre fading to transparent at radius.
    void glow(double cx, double cy, double radius, const Rgba& c);
    void line(double xa, double ya, double xb, double yb, double width, const Rgba& c);
    // Deterministic value noise added to the colour channels (amplitude 0..255).
    void noise(int x0, int y0, int x1, int y1, int amplitude, uint32_t seed);
    // Draws text with a TrueType face, coverage blended in colour c; the
    // baseline of the text is at y. False when the face cannot be read.
    bool text(const std::string& facePath, const std::string& s, int x, int y, int pixelSize,
              const Rgba& c);

    [[nodiscard]] uint32_t width() const { return w; }
    [[nodiscard]] uint32_t height() const { return h; }
    [[nodiscard]] uint8_t channels() const { return ch; }
    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return px; }

private:
    uint32_t w;
    uint32_t h;
    uint8_t ch;
    std::vector<uint8_t> px;
};
