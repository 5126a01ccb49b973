#pragma once

#include "core/byte_array.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// A bitmap font: a one-channel image holding a grid of equal character cells
// and the drawn width of every byte value. Widths returned by the measuring
// operations are in cell widths; the text renderer scales them by its glyph size.
class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Makes the GL texture once and frees the pixels (GL thread).
    void initialize();
    void freePixels();
    // The pixels, or null with a message once they are gone.
    [[nodiscard]] const uint8_t* getImageData() const;

    // Width of the line starting at pos; trailing white space before a '\n' is not counted.
    [[nodiscard]] float lineWidth(std::string text, uint64_t pos) const;
    // Width of the word starting at pos; runs on through colour codes, ends after a '-'.
    [[nodiscard]] float wordWidth(std::string text, uint64_t pos) const;
    // Bytes from pos to the end of the line, its '\n' included.
    [[nodiscard]] uint64_t lineLength(std::string text, uint64_t pos) const;
    // Bytes of the word starting at pos; stops at a colour code.
    [[nodiscard]] uint64_t wordLength(std::string text, uint64_t pos) const;

    // Reads a loose cell-grid font file (little-endian, magic 0xBF 0xF2).
    bool loadFile(const std::string& path);

    // Width of one byte value in cell widths.
    [[nodiscard]] float glyphWidth(uint8_t c) const {
        return static_cast<float>(widths[c]) / static_cast<float>(cellWidth);
    }

    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    uint32_t cellWidth = 0;
    uint32_t cellHeight = 0;
    uint8_t numBitsPerChar = 0;
    float cellU = 0.0f;
    float cellV = 0.0f;
    uint32_t columns = 0;
    uint32_t rows = 0;
    uint8_t firstChar = 0;
    // imageWidth * imageHeight bytes until uploaded; the pack loader leaves
    // them where they lie in the loaded pack, which they keep alive.
    std::shared_ptr<const uint8_t[]> pixels;
    std::array<uint8_t, 256> widths{};  // drawn width in pixels of each byte value
    uint32_t texture = 0;
    bool uploaded = false;
};

struct FontTableRow {
    std::string fileName;  // a label only
    Font* font = nullptr;  // filled by loadFontPack, never freed
};

inline constexpr int kFontCount = 3;
extern FontTableRow fontTable[kFontCount];
// SHA-256 of the font pack as loaded.
extern ByteArray fontPackDigest;

// Reads "pack2.zla" from the content folder into fontTable; a missing or bad
// pack ends the process (556 unreadable, 557 bad font).
void loadFontPack();

// What readFontPack found besides the index of a bad font.
inline constexpr int kFontPackUnreadable = -2;
inline constexpr int kFontPackGood = -1;
// The reading part of loadFontPack, which ends nothing: fills fontTable and
// fontPackDigest from the pack at path and gives kFontPackGood, the index of
// the first font that could not be read (the fonts up to it are in the
// table), or kFontPackUnreadable.
[[nodiscard]] int readFontPack(const std::string& path);
// The font of a table row, or null with a message.
Font* getFont(int index);
