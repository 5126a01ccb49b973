/*
 * Loads bitmap fonts from a pack into the global fontTable, uploads each font's one-channel image
 * to a GL texture, and measures text in cell widths for layout. readFontPack loads and hashes the
 * pack, then reads the fonts in table order; loadFontPack wraps it and ends the process on
 * failure. Pack-loaded fonts point their pixels into the pack's own memory and let go of it when
 * initialize uploads them. The measuring functions treat a colour code as five bytes starting with
 * the byte 1, and they treat '\n' as the end of a line.
 */
#include "gfx/font.h"

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "gfx/image_pack.h"
#include "platform/process.h"

#include <GL/glew.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

// Row i holds the i-th font stored in the pack, and getFont looks fonts up by this same index.
FontTableRow fontTable[kFontCount] = {
    {"Elephant.bff", nullptr},
    {"mongolian_baiti.bff", nullptr},
    {"segoe_script.bff", nullptr},
};
ByteArray fontPackDigest;

namespace {

// White space as isspace sees it in the "C" locale.
bool isSpace(uint8_t c) {
    // The range '\t' to '\r' covers tab, newline, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr uint8_t kColorCode = 1;
// The code byte plus four more; the loops below step over all five at once, so a code cut short at
// the end of the text just ends the loop.
constexpr uint64_t kColorCodeLength = 5;

// Reads one font of the pack. Every size is checked before it is used: the
// grid must be drawable (8 bits per pixel, non-zero cells, columns and rows),
// the image must fit a texture and its pixels must be present in the pack.
bool readFont(const std::shared_ptr<BinaryData>& packHolder, Font& font) {
    BinaryData& pack = *packHolder;
    // The fields are read in pack order, 4 or 1 bytes each, and the && chain stops at the first
    // failed read, so a truncated pack fails here.
    const bool fieldsRead =
        pack.readNumber(&font.imageWidth, 4) && pack.readNumber(&font.imageHeight, 4) &&
        pack.readNumber(&font.cellWidth, 4) && pack.readNumber(&font.cellHeight, 4) &&
        pack.readNumber(&font.numBitsPerChar, 1) && pack.readNumber(&font.cellU, 4) &&
        pack.readNumber(&font.cellV, 4) && pack.readNumber(&font.columns, 4) &&
        pack.readNumber(&font.rows, 4) && pack.readNumber(&font.firstChar, 1);
    // A zero cellWidth would divide by zero in glyphWidth, and zero columns or rows leave no cell
    // to draw.
    if (!fieldsRead || font.numBitsPerChar != 8 || font.cellWidth == 0 || font.cellHeight == 0 ||
        font.columns == 0 || font.rows == 0 || font.imageWidth > kMaxTextureSide ||
        font.imageHeight > kMaxTextureSide) {
        return false;
    }
    // One width byte for each of the 256 byte values.
    if (!pack.readBytes(font.widths.data(), font.widths.size())) {
        return false;
    }
    // Widening before the multiply means the product of two 32-bit sides cannot wrap around.
    const uint64_t byteCount = uint64_t{font.imageWidth} * font.imageHeight;
    const uint8_t* pixels = pack.readInPlace(byteCount);
    if (pixels == nullptr) {
        return false;
    }
    // Aliasing constructor: the pointer is into the pack, but ownership is shared with packHolder,
    // so the pack lives while any font holds its pixels.
    font.pixels = std::shared_ptr<const uint8_t[]>(packHolder, pixels);
    return true;
}

// Joins four bytes starting at at, lowest byte first; the caller keeps at + 3 in range, and
// loadFile only reads offsets below 20 after checking for at least 276 bytes.
uint32_t readLittle32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

}  // namespace

// The fonts' pixels stay where they lie in the pack, which lives on only
// through them: nothing allocated for it is lost when the process ends right
// after.
int readFontPack(const std::string& path) {
    const auto pack = std::make_shared<BinaryData>(0);
    if (!pack->load(path)) {
        return kFontPackUnreadable;
    }
    // The digest covers the whole pack and is taken before any font is parsed, so a pack with a
    // bad font still gets one.
    fontPackDigest = sha256Binary(*pack);
    for (int i = 0; i < kFontCount; ++i) {
        // The row is filled before reading, so on failure the row at the returned index holds the
        // partly read font rather than null.
        Font* font = new Font();
        fontTable[i].font = font;
        if (!readFont(pack, *font)) {
            return i;
        }
    }
    return kFontPackGood;
}

void loadFontPack() {
    // The file name is appended straight to the CONTENT_DIR value, with no separator added between
    // them.
    const int result =
        readFontPack(ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR) + "pack2.zla");
    if (result == kFontPackUnreadable) {
        std::cerr << "failed to load pack2.zla" << std::endl;
        platform::pauseAndExit(556);
    }
    if (result != kFontPackGood) {
        std::cerr << "error in pack2.zla " << result << std::endl;
        platform::pauseAndExit(557);
    }
}

Font* getFont(int index) {
    // Casting to unsigned turns a negative index into a huge value, so one comparison rejects both
    // ends; for example, -1 becomes UINT_MAX.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kFontCount)) {
        std::cerr << "error unknown font " << index << std::endl;
        return nullptr;
    }
    // A row stays null until readFontPack reaches it.
    if (fontTable[index].font == nullptr) {
        std::cerr << "error getting font before initialization " << index << std::endl;
        return nullptr;
    }
    return fontTable[index].font;
}

Font::Font() = default;
Font::~Font() = default;

void Font::initialize() {
    // Later calls do nothing; after the first upload the pixels are gone anyway.
    if (uploaded) {
        return;
    }
    // Clears any error left by earlier GL calls, so the check below sees only errors from this
    // upload.
    glGetError();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Rows are tightly packed, one byte per pixel.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // One red channel of unsigned bytes; for a pack font, this reads straight from the pack's
    // memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(imageWidth),
                 static_cast<GLsizei>(imageHeight), 0, GL_RED, GL_UNSIGNED_BYTE, pixels.get());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Drops this font's share of the pack; once no font holds pixels, the pack's memory is freed.
    pixels.reset();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::cerr << "FontGfx error: glGetError in initialize: " << error << std::endl;
    }
    // This is set even when glGetError reported an error, so the upload is not tried again.
    uploaded = true;
}

void Font::freePixels() {
    pixels.reset();
}

const uint8_t* Font::getImageData() const {
    if (!pixels) {
        std::cerr << "Font error: Attempt to getImageData when no data is loaded!" << std::endl;
        return nullptr;
    }
    return pixels.get();
}

// Example with a = b = 1 and space = 0.5: "ab  \n" sums to 3 with 1 trailing, giving 2; "ab " with
// no '\n' gives 2.5.
float Font::lineWidth(std::string text, uint64_t pos) const {
    float sum = 0.0f;
    // Width of the white space since the last glyph that is not white space
    // (a colour code counts as such), dropped when the line ends in '\n'.
    float trailing = 0.0f;
    for (uint64_t i = pos; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        // Spaces before a colour code count as inner space, not trailing space.
        if (c == kColorCode) {
            trailing = 0.0f;
            i += kColorCodeLength;
            continue;
        }
        if (c == '\n') {
            return sum - trailing;
        }
        const float w = glyphWidth(c);
        sum += w;
        trailing = isSpace(c) ? trailing + w : 0.0f;
        ++i;
    }
    return sum;
}

// A word that opens with '-' or white space is only that one glyph; otherwise glyphs are summed up
// to the next white space, with a closing '-' included. For example, "ab-cd" from 0 measures a, b
// and '-'.
float Font::wordWidth(std::string text, uint64_t pos) const {
    if (pos >= text.size()) {
        return 0.0f;
    }
    const auto first = static_cast<uint8_t>(text[pos]);
    if (first == '-' || isSpace(first)) {
        return glyphWidth(first);
    }
    float sum = 0.0f;
    for (uint64_t i = pos; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == kColorCode) {
            i += kColorCodeLength;
            continue;
        }
        if (isSpace(c)) {
            break;
        }
        sum += glyphWidth(c);
        if (c == '-') {
            break;
        }
        ++i;
    }
    return sum;
}

// Example: for "ab\ncd", pos 0 gives 3, so the next line starts at 3; colour codes add 5 each.
uint64_t Font::lineLength(std::string text, uint64_t pos) const {
    uint64_t count = 0;
    for (uint64_t i = pos; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == kColorCode) {
            count += kColorCodeLength;
            i += kColorCodeLength;
            continue;
        }
        ++count;
        if (c == '\n') {
            break;
        }
        ++i;
    }
    return count;
}

// Unlike wordWidth, this stops before a colour code, so the caller steps over the code itself and
// then measures the rest of the word.
uint64_t Font::wordLength(std::string text, uint64_t pos) const {
    if (pos >= text.size()) {
        return 0;
    }
    const auto first = static_cast<uint8_t>(text[pos]);
    if (first == '-' || isSpace(first)) {
        return 1;
    }
    uint64_t count = 0;
    for (uint64_t i = pos; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (isSpace(c) || c == kColorCode) {
            break;
        }
        ++count;
        if (c == '-') {
            break;
        }
    }
    return count;
}

// Layout: 2 magic bytes, four little-endian uint32 values at 2, 6, 10 and 14, bits per pixel at
// 18, first char at 19, then 256 widths at 20 to 275 (hence 276), then the pixels.
bool Font::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "Font error: unable to open " << path << std::endl;
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    constexpr size_t kHeaderSize = 276;
    if (in.bad() || bytes.size() < kHeaderSize) {
        std::cerr << "Font error: unable to read " << path << std::endl;
        return false;
    }
    if (bytes[0] != 0xBF || bytes[1] != 0xF2) {
        std::cerr << "Font error: bad magic in " << path << std::endl;
        return false;
    }
    const uint32_t width = readLittle32(bytes, 2);
    const uint32_t height = readLittle32(bytes, 6);
    const uint32_t cellW = readLittle32(bytes, 10);
    const uint32_t cellH = readLittle32(bytes, 14);
    if (width == 0 || height == 0 || cellW == 0 || cellH == 0) {
        std::cerr << "Font error: zero size in " << path << std::endl;
        return false;
    }
    const uint8_t bits = bytes[18];
    // At 8 bits this is one byte per pixel; the size must match exactly, with no spare bytes.
    const uint64_t pixelBytes = uint64_t{width} * height * (bits / 8);
    if (bytes.size() - kHeaderSize != pixelBytes) {
        std::cerr << "Font error: file size does not match in " << path << std::endl;
        return false;
    }
    if (bits != 8) {
        std::cerr << "Font error: only 8 bits per pixel supported in " << path << std::endl;
        return false;
    }
    imageWidth = width;
    imageHeight = height;
    cellWidth = cellW;
    cellHeight = cellH;
    numBitsPerChar = bits;
    firstChar = bytes[19];
    // Fraction of the texture taken by one cell less one pixel; for example, a 16-pixel cell in a
    // 256-wide image gives 15/256.
    cellU = static_cast<float>(cellW - 1) / static_cast<float>(width);
    cellV = static_cast<float>(cellH - 1) / static_cast<float>(height);
    // Integer division drops partial cells; for example, 250 / 16 gives 15 columns.
    columns = width / cellW;
    rows = height / cellH;
    std::copy(bytes.begin() + 20, bytes.begin() + kHeaderSize, widths.begin());
    // A loose file's font owns its own copy of the pixels instead of sharing a pack.
    std::shared_ptr<uint8_t[]> copy(new uint8_t[pixelBytes]);
    std::copy(bytes.begin() + kHeaderSize, bytes.end(), copy.get());
    pixels = std::move(copy);
    return true;
}
