/*
 * Provides the colour helpers and a byte raster that the image tools draw with. Pixels are stored
 * row by row, top first, with `ch` bytes each. Every write goes through `set` and every read
 * through `get`, so out-of-range coordinates are simply ignored. `blend` builds on `get`, `mix`
 * and `set` to lay a colour over what is there; `disc`, `glow`, `line` and `text` turn shape
 * coverage into the colour's alpha and blend it. `fillRect`, `frame`, `verticalGradient` and
 * `noise` overwrite pixels outright.
 */
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

// Rounds to nearest and then clamps, so results outside 0..255 saturate instead of wrapping: for
// example, `shade` of 200 by 1.3 gives 260, which becomes 255.
uint8_t clampByte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Spreads the bits of `x` with xor-shifts and multiplies, so neighbouring inputs give unrelated
// outputs; `noise` relies on this for its per-pixel offsets.
uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace

Rgba hsv(double h, double s, double v, uint8_t alpha) {
    // Wraps any hue into [0,1), so 1.25 behaves as 0.25 and callers may pass hues past 1.
    h = h - std::floor(h);
    // `i` picks the sixth of the colour wheel and `f` is the position within it. For example,
    // h=0.25 gives h*6=1.5, so i=1 and f=0.5, and case 1 yields r=v(1-0.5s), g=v, b=v(1-s).
    const double i = std::floor(h * 6.0);
    const double f = h * 6.0 - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - f * s);
    const double t = v * (1.0 - (1.0 - f) * s);
    double r = v;
    double g = t;
    double b = p;
    // Sector 0 falls to `default`, which keeps the r=v, g=t, b=p already assigned above.
    switch (static_cast<int>(i) % 6) {
        case 1:
            r = q;
            g = v;
            b = p;
            break;
        case 2:
            r = p;
            g = v;
            b = t;
            break;
        case 3:
            r = p;
            g = q;
            b = v;
            break;
        case 4:
            r = t;
            g = p;
            b = v;
            break;
        case 5:
            r = v;
            g = p;
            b = q;
            break;
        default:
            break;
    }
    return Rgba{clampByte(r * 255), clampByte(g * 255), clampByte(b * 255), alpha};
}

// t=0 gives `a` and t=1 gives `b`, with alpha interpolated like the colour channels; values of t
// outside 0..1 extrapolate and are clamped by `clampByte`.
Rgba mix(const Rgba& a, const Rgba& b, double t) {
    return Rgba{clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t),
                clampByte(a.b + (b.b - a.b) * t), clampByte(a.a + (b.a - a.a) * t)};
}

// Scales only the colour channels; alpha is kept unchanged.
Rgba shade(const Rgba& c, double factor) {
    return Rgba{clampByte(c.r * factor), clampByte(c.g * factor), clampByte(c.b * factor), c.a};
}

// Saturation cycles through 3 values and brightness through 4, so that pair repeats every 12
// indexes. For example, index 1 gives hue 0.618, saturation 0.70 and value 0.75.
Rgba indexColor(int index) {
    // Golden-ratio steps of hue, with value and saturation cycling as well,
    // so that even far-apart indexes rarely meet the same colour.
    const double hue = std::fmod(index * 0.6180339887, 1.0);
    const double sat = 0.55 + 0.15 * (index % 3);
    const double val = 0.65 + 0.1 * (index % 4);
    return hsv(hue, sat, val);
}

// `px` is sized to width*height*channels, and the fill then writes every pixel; a 3-channel canvas
// drops the fill's alpha.
Canvas::Canvas(uint32_t width, uint32_t height, uint8_t channels, Rgba fill)
    : w(width), h(height), ch(channels), px(size_t{width} * height * channels) {
    fillRect(0, 0, static_cast<int>(w), static_cast<int>(h), fill);
}

// Coordinates off the canvas are ignored without error. Alpha is stored only when the canvas has 4
// channels.
void Canvas::set(int x, int y, const Rgba& c) {
    if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h)) {
        return;
    }
    uint8_t* p = &px[(size_t(y) * w + size_t(x)) * ch];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    if (ch == 4) {
        p[3] = c.a;
    }
}

// Off-canvas reads return transparent black, and 3-channel pixels read back as fully opaque.
Rgba Canvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= static_cast<int>(w) || y >= static_cast<int>(h)) {
        return Rgba{0, 0, 0, 0};
    }
    const uint8_t* p = &px[(size_t(y) * w + size_t(x)) * ch];
    return Rgba{p[0], p[1], p[2], ch == 4 ? p[3] : uint8_t{255}};
}

// Colour is interpolated straight by the source alpha, not premultiplied, while alpha composes as
// a+under*(1-a). For example, alpha 128 over a transparent pixel gives output alpha 128.
void Canvas::blend(int x, int y, const Rgba& c) {
    if (c.a == 0) {
        return;
    }
    const Rgba under = get(x, y);
    const double a = c.a / 255.0;
    const double outA = a + (under.a / 255.0) * (1.0 - a);
    Rgba out = mix(under, c, a);
    out.a = clampByte(outA * 255.0);
    set(x, y, out);
}

// Loop bounds are clipped to the canvas, so an empty or inverted rectangle draws nothing.
void Canvas::fillRect(int x0, int y0, int x1, int y1, const Rgba& c) {
    for (int y = std::max(0, y0); y < std::min<int>(y1, static_cast<int>(h)); ++y) {
        for (int x = std::max(0, x0); x < std::min<int>(x1, static_cast<int>(w)); ++x) {
            set(x, y, c);
        }
    }
}

// Each ring t is inset by t pixels, with top and left drawn light and bottom and right dark.
// Across the rings, the light colour moves up to half way toward dark and the dark colour up to
// 30% toward light. Bottom and right are drawn last, so the corners where sides meet take the dark
// colour.
void Canvas::frame(int x0, int y0, int x1, int y1, int thickness, const Rgba& light,
                   const Rgba& dark) {
    for (int t = 0; t < thickness; ++t) {
        const double k = thickness > 1 ? static_cast<double>(t) / (thickness - 1) : 0.0;
        const Rgba l = mix(light, dark, k * 0.5);
        const Rgba d = mix(dark, light, k * 0.3);
        fillRect(x0 + t, y0 + t, x1 - t, y0 + t + 1, l);  // top
        fillRect(x0 + t, y0 + t, x0 + t + 1, y1 - t, l);  // left
        fillRect(x0 + t, y1 - t - 1, x1 - t, y1 - t, d);  // bottom
        fillRect(x1 - t - 1, y0 + t, x1 - t, y1 - t, d);  // right
    }
}

// t runs from 0 on the first row to 1 on the last; a single row uses `top`.
void Canvas::verticalGradient(int x0, int y0, int x1, int y1, const Rgba& top, const Rgba& bottom) {
    for (int y = y0; y < y1; ++y) {
        const double t = y1 - y0 > 1 ? static_cast<double>(y - y0) / (y1 - y0 - 1) : 0.0;
        fillRect(x0, y, x1, y + 1, mix(top, bottom, t));
    }
}

// Coverage is 1 where the pixel centre lies at radius-0.5 or closer, 0 at radius+0.5 or beyond,
// and linear in between; for example, r=4 and d=4 give 0.5. The bounding box is padded by one
// pixel so edge pixels are reached.
void Canvas::disc(double cx, double cy, double radius, const Rgba& c) {
    for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y) {
        for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1);
             ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
            if (cover > 0.0) {
                Rgba p = c;
                p.a = clampByte(c.a * cover);
                blend(x, y, p);
            }
        }
    }
}

// Alpha falls off as (1-d)^2, so at half the radius it is a quarter of `c.a`.
void Canvas::glow(double cx, double cy, double radius, const Rgba& c) {
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y) {
        for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d < 1.0) {
                Rgba p = c;
                p.a = clampByte(c.a * (1.0 - d) * (1.0 - d));
                blend(x, y, p);
            }
        }
    }
}

// Stamps a disc every half pixel along the segment, both ends included: a length of 10 gives 21
// discs. The discs overlap, so a translucent colour builds up where they stack.
void Canvas::line(double xa, double ya, double xb, double yb, double width, const Rgba& c) {
    const double length = std::hypot(xb - xa, yb - ya);
    const int steps = std::max(1, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        disc(xa + (xb - xa) * t, ya + (yb - ya) * t, width / 2, c);
    }
}

// `delta` is uniform in -amplitude..amplitude and fixed by seed and position. The same delta is
// added to all three channels, so only brightness changes; with amplitude 6 it is n%13-6.
void Canvas::noise(int x0, int y0, int x1, int y1, int amplitude, uint32_t seed) {
    for (int y = std::max(0, y0); y < std::min<int>(y1, static_cast<int>(h)); ++y) {
        for (int x = std::max(0, x0); x < std::min<int>(x1, static_cast<int>(w)); ++x) {
            const uint32_t n =
                hash(seed * 73856093U ^ uint32_t(x) * 19349663U ^ uint32_t(y) * 83492791U);
            const int delta = static_cast<int>(n % uint32_t(2 * amplitude + 1)) - amplitude;
            const Rgba p = get(x, y);
            set(x, y,
                Rgba{clampByte(p.r + delta), clampByte(p.g + delta), clampByte(p.b + delta), p.a});
        }
    }
}

// Opens FreeType and the face on every call. Each byte of `s` is taken as one character code. The
// method returns false only when setup fails; a glyph that fails to load is skipped, and the pen
// does not advance for it.
bool Canvas::text(const std::string& facePath, const std::string& s, int x, int y, int pixelSize,
                  const Rgba& c) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    int penX = x;
    for (const char ch8 : s) {
        if (FT_Load_Char(face, static_cast<unsigned char>(ch8), FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
            for (unsigned col = 0; col < slot->bitmap.width; ++col) {
                const uint8_t cover = slot->bitmap.buffer[row * unsigned(slot->bitmap.pitch) + col];
                Rgba p = c;
                p.a = clampByte(c.a * cover / 255.0);
                blend(penX + slot->bitmap_left + static_cast<int>(col),
                      y - slot->bitmap_top + static_cast<int>(row), p);
            }
        }
        // The advance is in 26.6 fixed point, so shifting right by 6 truncates it to whole pixels.
        penX += static_cast<int>(slot->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
