// "pack2.zla" on arbitrary file bytes: the three fonts as the start-up reads
// them, without the process exit that follows a bad pack.
//
// Input: the pack file. Every font read whole must hold a drawable grid and
// all of its pixels; the measuring operations then run over a short text.
#include <cstdint>
#include <string>

#include "gfx/font.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzfiles::contentDir() + "pack2.zla";
    fuzzfiles::writeFile(path, data, size);
    const int result = readFontPack(path);
    const int good = result == kFontPackGood ? kFontCount : (result < 0 ? 0 : result);
    const std::string text = std::string("ab \x01\x10\x20\x30\x40-cd\n ef\xff", 16);
    for (int i = 0; i < good; ++i) {
        const Font& font = *fontTable[i].font;
        FUZZ_CHECK(font.numBitsPerChar == 8 && font.cellWidth > 0 && font.pixels != nullptr);
        // Touches every pixel the font claims to hold.
        const uint64_t count = uint64_t{font.imageWidth} * font.imageHeight;
        unsigned sum = 0;
        for (uint64_t p = 0; p < count; ++p) {
            sum += font.pixels[p];
        }
        (void)sum;
        for (uint64_t pos = 0; pos <= text.size(); ++pos) {
            (void)font.lineWidth(text, pos);
            (void)font.wordWidth(text, pos);
            (void)font.lineLength(text, pos);
            (void)font.wordLength(text, pos);
        }
    }
    for (FontTableRow& row : fontTable) {
        delete row.font;
        row.font = nullptr;
    }
    return 0;
}
