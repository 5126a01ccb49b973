/*
 * Turns a read-back framebuffer into a digest line and reads such lines back. topDownRgb flips the
 * bottom-up RGBA rows and drops alpha. digestOfRgb hashes the result with Crypto++ SHA-256 and
 * spells the 32 bytes as lower-case hex. digestLine writes the "WIDTHxHEIGHT HEX" text, and
 * parseDigestLine reads it back strictly, so a digest survives a round trip through a file.
 */
#include "support/pictures/picture_digest.h"

#include <cryptopp/sha.h>

#include <charconv>
#include <cstddef>

std::vector<uint8_t> topDownRgb(uint32_t width, uint32_t height,
                                const std::vector<uint8_t>& bottomUpRgba) {
    // Widened to size_t first, so cols * rows * 4 is computed in size_t and not in uint32_t.
    const size_t cols = width;
    const size_t rows = height;
    if (bottomUpRgba.size() != cols * rows * 4) {
        return {};
    }
    std::vector<uint8_t> rgb(cols * rows * 3);
    for (size_t y = 0; y < rows; ++y) {
        // Output row y takes source row rows - 1 - y: with 2 rows, output row 0 reads the bytes
        // from offset cols * 4 on, which is the top row.
        const uint8_t* from = bottomUpRgba.data() + (rows - 1 - y) * cols * 4;
        uint8_t* to = rgb.data() + y * cols * 3;
        for (size_t x = 0; x < cols; ++x) {
            to[x * 3] = from[x * 4];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
    return rgb;
}

PictureDigest digestOfRgb(uint32_t width, uint32_t height, const std::vector<uint8_t>& topDownRgb) {
    CryptoPP::SHA256 hash;
    uint8_t sum[CryptoPP::SHA256::DIGESTSIZE];
    hash.CalculateDigest(sum, topDownRgb.data(), topDownRgb.size());
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : sum) {
        // The high nibble comes first, so byte 0xba gives "ba".
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return {width, height, hex};
}

std::string digestLine(const PictureDigest& digest) {
    return std::to_string(digest.width) + "x" + std::to_string(digest.height) + " " + digest.sha256;
}

namespace {

// A positive decimal number of [at, end) up to `stop`, which must follow it;
// at moves past the stop.
bool readSize(const char*& at, const char* end, char stop, uint32_t& value) {
    // A leading '0' is refused here, so "0x450" and "0800x450" fail; from_chars then reports
    // result_out_of_range for a width such as 4294967296 that uint32_t cannot hold.
    if (at == end || *at < '1' || *at > '9') {
        return false;
    }
    const auto [past, error] = std::from_chars(at, end, value);
    if (error != std::errc() || past == end || *past != stop) {
        return false;
    }
    at = past + 1;
    return true;
}

}  // namespace

std::optional<PictureDigest> parseDigestLine(const std::string& line) {
    std::string text = line;
    // Only one line end is dropped: with "\n\n" the second stays in the hex part, and its 65
    // characters fail the length check.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const char* at = text.data();
    const char* end = text.data() + text.size();
    PictureDigest digest;
    if (!readSize(at, end, 'x', digest.width) || !readSize(at, end, ' ', digest.height)) {
        return std::nullopt;
    }
    digest.sha256.assign(at, end);
    if (digest.sha256.size() != 64) {
        return std::nullopt;
    }
    for (const char c : digest.sha256) {
        if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) {
            return std::nullopt;
        }
    }
    return digest;
}
