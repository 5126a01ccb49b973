/*
 * Draws text in a bitmap font with one instanced draw: a four-corner quad shared by all glyphs is
 * repeated once per GlyphRecord instance, which carries that glyph's position, atlas cell, width,
 * highlight and colour. initialize creates the vertex array, the quad and glyph buffers and the
 * attribute and uniform locations once for all text objects. On each draw the subclass's layout
 * sets size, origin and directions, buildGlyphs turns the text into records, and beginDraw uploads
 * them and sets blend, culling, depth and colour state, which endDraw restores. Nothing is drawn
 * in the shadow pass.
 */
#include "gfx/text_gfx.h"

#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/font.h"

#include <GL/glew.h>

#include <iostream>

namespace {

// Byte that starts a five-byte colour code in the text.
constexpr uint8_t kColorCode = 1;

// Locations in the text program, looked up once with the shared objects.
struct TextLocations {
    GLint textureSampler = -1;
    GLint widthU = -1;
    GLint widthV = -1;
    GLint size = -1;
    GLint bgRgba = -1;
    GLint inQuad = -1;
    GLint inPosition = -1;
    GLint inTexCoord = -1;
    GLint inWidthPct = -1;
    GLint inHighlight = -1;
    GLint inRgba = -1;
};
// Kept at namespace level, like the static GL objects, so every TextGfx shares one text program
// and one set of locations; -1 marks a name the program lacks, and the helpers below skip it.
TextLocations loc;
GLuint textProgram = 0;

// Unit quad corners (0,1), (1,1), (0,0), (1,0) in triangle-strip order, which gives two triangles
// per glyph instance.
constexpr float kQuadCorners[8] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};

void enableAttribute(GLint location) {
    if (location >= 0) {
        glEnableVertexAttribArray(static_cast<GLuint>(location));
    }
}

// Describes one GlyphRecord field in the bound glyph buffer, with stride 32 and the field's offset
// passed as a buffer offset; rgba is read normalised, so a byte of 255 becomes 1.0.
void pointAttribute(GLint location, GLint components, GLenum type, bool normalised, size_t offset) {
    if (location < 0) {
        return;
    }
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), components, type,
                          normalised ? GL_TRUE : GL_FALSE, sizeof(GlyphRecord),
                          reinterpret_cast<const void*>(offset));
}

void pointGlyphAttributes() {
    pointAttribute(loc.inPosition, 3, GL_FLOAT, false, offsetof(GlyphRecord, position));
    pointAttribute(loc.inTexCoord, 2, GL_FLOAT, false, offsetof(GlyphRecord, texCoord));
    pointAttribute(loc.inWidthPct, 1, GL_FLOAT, false, offsetof(GlyphRecord, widthPct));
    pointAttribute(loc.inHighlight, 1, GL_FLOAT, false, offsetof(GlyphRecord, highlight));
    pointAttribute(loc.inRgba, 4, GL_UNSIGNED_BYTE, true, offsetof(GlyphRecord, rgba));
}

void setDivisor(GLint location, GLuint divisor) {
    if (location >= 0) {
        glVertexAttribDivisor(static_cast<GLuint>(location), divisor);
    }
}

}  // namespace

// Only the low byte of each value is kept: colorCode(255, 128, 0, 300) gives the bytes 1, 255,
// 128, 0, 44. A zero component does not end the text, because buildGlyphs skips the four bytes
// after the code byte without testing them.
std::string colorCode(int r, int g, int b, int a) {
    std::string code(5, '\0');
    code[0] = static_cast<char>(kColorCode);
    code[1] = static_cast<char>(r & 0xFF);
    code[2] = static_cast<char>(g & 0xFF);
    code[3] = static_cast<char>(b & 0xFF);
    code[4] = static_cast<char>(a & 0xFF);
    return code;
}

// Falls back to font 0 when the value does not parse or lies outside 0 to kFontCount - 1.
int defaultFontIndex() {
    int32_t index = 0;
    if (!parseConfigInt(ConfigMgr::getInstance()->getValue(ConfigKey::DEFAULT_FONT), index) ||
        index < 0 || index >= kFontCount) {
        return 0;
    }
    return index;
}

TextGfx::TextGfx(int fontIndex) : font(getFont(fontIndex)), glyphs(new GlyphRecord[kMaxGlyphs]) {}

TextGfx::~TextGfx() = default;

void TextGfx::setText(const std::string& newText) {
    text = newText;
}

// Neither setter clears the other flag, and frame tests anchoredBottom first, so once setAnchor
// has been called it wins over setAnchorRaised.
void TextGfx::setAnchor(const Vec3d& position, double width, double height) {
    anchor = position;
    anchorWidth = width;
    anchorHeight = height;
    anchoredBottom = true;
}

void TextGfx::setAnchorRaised(const Vec3d& position, double width, double height) {
    anchor = position;
    anchorWidth = width;
    anchorHeight = height;
    anchoredTop = true;
}

std::string TextGfx::getText() const {
    return text;
}

// r is forward crossed with the camera's up, and u is r crossed with forward, so both are unit
// vectors perpendicular to the view: forward (0,0,-1) with up (0,1,0) gives r (1,0,0) and u
// (0,1,0).
void TextGfx::viewDirections(const Camera& camera, Vec3d& r, Vec3d& u) {
    const Vec3d f = camera.target - camera.eye;
    const Vec3d side = f.cross(camera.up);
    r = side.normalized();
    u = side.cross(f).normalized();
}

TextGfx::FrameCorners TextGfx::frame(const Camera& camera) const {
    Vec3d r;
    Vec3d u;
    viewDirections(camera, r, u);
    FrameCorners corners;
    // Anchor (0,0,0), width 2 and height 1 with r (1,0,0) and u (0,1,0): bottom-anchored gives a
    // (-1,0,0), b (-1,1,0), c (1,0,0); top-anchored moves all three down by 1.
    if (anchoredBottom) {
        corners.a = anchor - r * (anchorWidth / 2);
        corners.b = corners.a + u * anchorHeight;
        corners.c = anchor + r * (anchorWidth / 2);
    } else if (anchoredTop) {
        corners.a = anchor - r * (anchorWidth / 2) - u * anchorHeight;
        corners.b = anchor - r * (anchorWidth / 2);
        corners.c = anchor + r * (anchorWidth / 2) - u * anchorHeight;
    } else {
        // Unanchored text spans the rectangle the camera reports just beyond its near plane.
        const Camera::ViewRect view = camera.viewRectBeyondNear();
        corners.a = view.bottomLeft;
        corners.b = view.topLeft;
        corners.c = view.bottomRight;
    }
    return corners;
}

TextGfx::LayoutFrame TextGfx::layoutFrame(const Camera& camera) const {
    const FrameCorners corners = frame(camera);
    LayoutFrame out;
    out.origin = corners.a;
    out.width = corners.c - corners.a;
    out.height = corners.b - corners.a;
    viewDirections(camera, out.right, out.up);
    return out;
}

Vec3d TextGfx::anchorOrigin(Camera* camera) const {
    return frame(*camera).a;
}
Vec3d TextGfx::anchorTopLeft(Camera* camera) const {
    return frame(*camera).b;
}
Vec3d TextGfx::anchorBottomRight(Camera* camera) const {
    return frame(*camera).c;
}

// If the shared GL objects already exist, the new font is uploaded at once; otherwise the next
// initialize uploads it.
void TextGfx::setFont(int index) {
    font = getFont(index);
    if (textGlReady && font != nullptr) {
        font->initialize();
    }
}

void TextGfx::setSize(double size) {
    relativeSize = size > 1.0 ? 1.0 : size;
}

void TextGfx::setFixedSize(double size) {
    fixedSize = size;
    useFixedSize = true;
}

void TextGfx::setColor(double red, double green, double blue, double alpha) {
    color = colorFromDoubles(red, green, blue, alpha);
}

void TextGfx::setColorRgb(double red, double green, double blue) {
    ::setColorRgb(color, red, green, blue);
}

void TextGfx::setBgColor(float red, float green, float blue, float alpha) {
    bgColor = ColorRgba{red, green, blue, alpha};
}

void TextGfx::setHighlight(uint64_t first, uint64_t last) {
    highlightStart = first;
    highlightEnd = last;
}

// Positions come from the layout fields, so layout must run first. Glyphs advance along right by
// glyphSize times their width fraction. Each line break moves down by glyphSize and restarts at
// that line's lineOffsets entry, or at 0 when there is none. Colour starts white on every build.
void TextGfx::buildGlyphs() {
    glyphCount = 0;
    if (font == nullptr) {
        return;
    }
    const Vec3d stepRight = right * glyphSize;
    const Vec3d stepDown = down * glyphSize;
    Vec3d lineStart = lineOffsets.empty() ? Vec3d() : right * lineOffsets[0];
    Vec3d lineShift;
    size_t line = 0;
    uint8_t colour[4] = {255, 255, 255, 255};
    const uint64_t length = text.size();
    // The bound counts bytes, and glyphCount never exceeds the byte index, so at most kMaxGlyphs
    // records are written.
    for (uint64_t i = 0; i < length && i < kMaxGlyphs;) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == 0) {
            break;
        }
        if (c == kColorCode) {
            // The four colour bytes sit at i + 1 to i + 4; a code cut short by the end of the text
            // ends the build.
            if (i + 4 >= length) {
                break;
            }
            for (int k = 0; k < 4; ++k) {
                colour[k] = static_cast<uint8_t>(text[i + 1 + k]);
            }
            i += 5;
            continue;
        }
        if (c == '\n') {
            lineShift += stepDown;
            ++line;
            // For the text A, line break, B: A sits at origin and B at origin + down * glyphSize,
            // each at its own line's offset.
            lineStart = line < lineOffsets.size() ? right * lineOffsets[line] : Vec3d();
            ++i;
            continue;
        }
        GlyphRecord& glyph = glyphs[glyphCount];
        const Vec3d position = lineStart + origin + lineShift;
        glyph.position[0] = static_cast<float>(position.x);
        glyph.position[1] = static_cast<float>(position.y);
        glyph.position[2] = static_cast<float>(position.z);
        // The uint8_t cast wraps characters below firstChar to high cells. With 16 columns and 16
        // rows, cell 35 has texture origin (3/16, 2/16).
        const uint32_t cell = static_cast<uint8_t>(c - font->firstChar);
        glyph.texCoord[0] =
            static_cast<float>(cell % font->columns) / static_cast<float>(font->columns);
        glyph.texCoord[1] =
            static_cast<float>(cell / font->columns) / static_cast<float>(font->rows);
        glyph.widthPct = font->glyphWidth(c);
        // This compares the glyph index, not the byte index, so colour codes and line breaks do
        // not count; the default range starting at kMaxGlyphs highlights nothing.
        glyph.highlight = highlightStart <= glyphCount && glyphCount <= highlightEnd ? 1.0f : 0.0f;
        for (int k = 0; k < 4; ++k) {
            glyph.rgba[k] = colour[k];
        }
        lineStart += stepRight * glyph.widthPct;
        ++glyphCount;
        ++i;
    }
}

void TextGfx::initialize() {
    if (font == nullptr) {
        return;
    }
    font->initialize();
    // Discards any earlier pending error so the check at the end reports only this method's GL
    // calls.
    glGetError();
    ShaderMgr* shaders = ShaderMgr::instance();
    if (!textGlReady) {
        textProgram = shaders->getProgram(SHADER_TEXT);
    }
    savedShader = shaders->currentShader();
    shaders->useShader(SHADER_TEXT);
    if (!textGlReady) {
        loc.textureSampler = glGetUniformLocation(textProgram, "u_textureSampler");
        loc.widthU = glGetUniformLocation(textProgram, "u_widthU");
        loc.widthV = glGetUniformLocation(textProgram, "u_widthV");
        loc.size = glGetUniformLocation(textProgram, "u_size");
        loc.bgRgba = glGetUniformLocation(textProgram, "u_bgRgba");
        glGenVertexArrays(1, &textVao);
        glBindVertexArray(textVao);
        loc.inQuad = glGetAttribLocation(textProgram, "InQuad");
        loc.inPosition = glGetAttribLocation(textProgram, "InPosition");
        loc.inTexCoord = glGetAttribLocation(textProgram, "InTexCoord");
        loc.inWidthPct = glGetAttribLocation(textProgram, "InWidthPct");
        loc.inHighlight = glGetAttribLocation(textProgram, "InHighlight");
        loc.inRgba = glGetAttribLocation(textProgram, "InRgba");
        glGenBuffers(1, &quadVbo);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        if (loc.inQuad >= 0) {
            enableAttribute(loc.inQuad);
            glVertexAttribPointer(static_cast<GLuint>(loc.inQuad), 2, GL_FLOAT, GL_FALSE, 0,
                                  nullptr);
        }
        glBufferData(GL_ARRAY_BUFFER, sizeof(kQuadCorners), kQuadCorners, GL_STATIC_DRAW);
        glGenBuffers(1, &glyphVbo);
        glBindBuffer(GL_ARRAY_BUFFER, glyphVbo);
        pointGlyphAttributes();
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    shaders->useShader(savedShader);
    // Set even when GL reported an error, so the shared objects are never created twice.
    textGlReady = true;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::cerr << "TextGfx error: glGetError in initialize: " << error << std::endl;
    }
}

void TextGfx::destroyVBOs() {
    // Static: frees the objects shared by every text, and the names reset to 0 make a second call
    // do nothing.
    glGetError();
    bool deleted = false;
    if (textVao != 0) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &textVao);
        textVao = 0;
        deleted = true;
    }
    if (quadVbo != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &quadVbo);
        quadVbo = 0;
        deleted = true;
    }
    if (glyphVbo != 0) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &glyphVbo);
        glyphVbo = 0;
        deleted = true;
    }
    if (deleted) {
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            std::cerr << "Text error: glGetError from destroyVBOs: " << error << std::endl;
        }
    }
}

void TextGfx::draw(Camera* camera) {
    ShaderMgr* shaders = ShaderMgr::instance();
    // A text without a font, or drawn before initialize, has nothing to draw with.
    if (shaders->inShadowPass || font == nullptr || !textGlReady) {
        return;
    }
    beginDraw(camera);
    // Four strip vertices per instance and one instance per glyph record; a glyphCount of 0 draws
    // nothing.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(glyphCount));
    endDraw();
}

void TextGfx::beginDraw(Camera* camera) {
    ShaderMgr* shaders = ShaderMgr::instance();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnablei(GL_BLEND, 0);
    // layout must come before buildGlyphs, which reads the size, origin and directions it sets.
    layout(camera);
    buildGlyphs();
    shaders->setObjId(static_cast<uint32_t>(objId));
    savedShader = shaders->currentShader();
    shaders->useShader(SHADER_TEXT);
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font->texture);
    glBindVertexArray(textVao);
    glUniform1f(loc.widthU, font->cellU);
    glUniform1f(loc.widthV, font->cellV);
    glUniform1f(loc.size, glyphSize);
    glBindBuffer(GL_ARRAY_BUFFER, glyphVbo);
    pointGlyphAttributes();
    // The buffer is reallocated at full capacity on each draw, and only the glyphCount records
    // just built are copied in.
    glBufferData(GL_ARRAY_BUFFER, kMaxGlyphs * sizeof(GlyphRecord), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(glyphCount * sizeof(GlyphRecord)),
                    glyphs.get());
    glUniform1i(loc.textureSampler, 0);
    glUniform4fv(loc.bgRgba, 1, &bgColor.r);
    // The quad corners advance per vertex; every glyph field advances once per instance.
    setDivisor(loc.inQuad, 0);
    setDivisor(loc.inPosition, 1);
    setDivisor(loc.inTexCoord, 1);
    setDivisor(loc.inWidthPct, 1);
    setDivisor(loc.inHighlight, 1);
    setDivisor(loc.inRgba, 1);
    // These pushes are matched by pops in endDraw, so depthTested must not change between the two
    // calls.
    if (!depthTested) {
        shaders->pushDepthTest(false);
    }
    shaders->pushColor();
    shaders->setColor(color);
}

void TextGfx::endDraw() {
    ShaderMgr* shaders = ShaderMgr::instance();
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!depthTested) {
        shaders->popDepthTest();
    }
    shaders->useShader(savedShader);
    shaders->popColor();
}
