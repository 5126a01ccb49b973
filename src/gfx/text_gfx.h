#pragma once

#include "core/vec3d.h"
#include "gfx/shader_mgr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Font;

// One glyph instance of the text program; stride 32 in the glyph buffer.
struct GlyphRecord {
    float position[3];  // lower-left corner of the glyph's quad, world coordinates
    float texCoord[2];  // texture coordinates of the glyph's cell origin
    float widthPct;     // glyph width as a fraction of the cell width
    float highlight;    // 1 for a highlighted glyph
    uint8_t rgba[4];    // colour from the colour codes, read normalised
};
static_assert(sizeof(GlyphRecord) == 32);
static_assert(offsetof(GlyphRecord, position) == 0);
static_assert(offsetof(GlyphRecord, texCoord) == 12);
static_assert(offsetof(GlyphRecord, widthPct) == 20);
static_assert(offsetof(GlyphRecord, highlight) == 24);
static_assert(offsetof(GlyphRecord, rgba) == 28);

// The five bytes 1, r, g, b, a that switch the colour of the text after them
// (low byte of each argument).
[[nodiscard]] std::string colorCode(int r, int g, int b, int a);

// The font index the text classes start with: DEFAULT_FONT, or 0 when that is
// not a number or names no font.
[[nodiscard]] int defaultFontIndex();

// Drawable text in a bitmap font: one instanced draw of up to 1000 glyphs,
// laid out anew on every draw in the view or in a frame anchored in the world.
// Text may carry '\n' line breaks and colour codes; a byte 0 ends it.
class TextGfx {
public:
    static constexpr uint64_t kMaxGlyphs = 1000;

    explicit TextGfx(int fontIndex);
    virtual ~TextGfx();
    TextGfx(const TextGfx&) = delete;
    TextGfx& operator=(const TextGfx&) = delete;

    virtual void setText(const std::string& newText);
    // World frame whose lower edge is centred on the position.
    virtual void setAnchor(const Vec3d& position, double width, double height);
    // World frame whose upper edge is centred on the position.
    virtual void setAnchorRaised(const Vec3d& position, double width, double height);
    [[nodiscard]] virtual std::string getText() const;
    // Sets glyphSize, origin, right and down from the camera and the frame.
    virtual void layout(Camera* camera) = 0;

    // Uploads the font and makes the shared GL objects once (GL thread).
    void initialize();
    static void destroyVBOs();
    void draw(Camera* camera);
    void beginDraw(Camera* camera);
    void endDraw();
    // Fills glyphs and glyphCount from text and the current layout.
    void buildGlyphs();

    // Corners of the text frame: lower-left, upper-left, lower-right.
    [[nodiscard]] Vec3d anchorOrigin(Camera* camera) const;
    [[nodiscard]] Vec3d anchorTopLeft(Camera* camera) const;
    [[nodiscard]] Vec3d anchorBottomRight(Camera* camera) const;

    void setFont(int index);
    // Relative glyph size, at most 1.
    void setSize(double size);
    void setFixedSize(double size);
    void setColor(double red, double green, double blue, double alpha);
    void setColorRgb(double red, double green, double blue);
    void setBgColor(float red, float green, float blue, float alpha);
    // Glyph indexes first..last (inclusive) are drawn highlighted.
    void setHighlight(uint64_t first, uint64_t last);

    Font* font = nullptr;  // not owned
    bool useFixedSize = false;
    double relativeSize = 0.04;  // fraction of the frame height
    double fixedSize = 0.1;      // world units
    float glyphSize = 1.0f;      // line and cell height in world units
    Vec3d origin;                // lower-left corner of the first glyph
    std::string text;
    Vec3d right{1.0, 0.0, 0.0};
    Vec3d down{0.0, -1.0, 0.0};
    uint64_t highlightStart = kMaxGlyphs;
    uint64_t highlightEnd = kMaxGlyphs;
    std::vector<float> lineOffsets;  // per-line offset along right, world units
    Vec3d anchor;
    double anchorWidth = 1.0;
    double anchorHeight = 1.0;
    bool depthTested = false;
    bool anchoredBottom = false;
    bool anchoredTop = false;
    std::unique_ptr<GlyphRecord[]> glyphs;
    uint64_t glyphCount = 0;
    ColorRgba color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRgba bgColor{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t objId = -1;

    // GL objects shared by every text object, made by the first initialize.
    static inline bool textGlReady = false;
    static inline uint32_t textVao = 0;
    static inline uint32_t quadVbo = 0;
    static inline uint32_t glyphVbo = 0;
    // Program number current before the last text drawing began.
    static inline int savedShader = SHADER_TEXT;

protected:
    // The view's right and up directions as the camera sees them.
    static void viewDirections(const Camera& camera, Vec3d& r, Vec3d& u);

    // What a layout places the glyphs in: the frame's lower-left corner, its
    // width and height as vectors, and the view's right and up directions.
    struct LayoutFrame {
        Vec3d origin;
        Vec3d width;
        Vec3d height;
        Vec3d right;
        Vec3d up;
    };
    [[nodiscard]] LayoutFrame layoutFrame(const Camera& camera) const;

private:
    struct FrameCorners {
        Vec3d a;  // lower-left
        Vec3d b;  // upper-left
        Vec3d c;  // lower-right
    };
    [[nodiscard]] FrameCorners frame(const Camera& camera) const;
};
