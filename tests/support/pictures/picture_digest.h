#pragma once

// A picture summed up in one line of text, "WIDTHxHEIGHT HEX": its size in
// pixels and the SHA-256 (64 lower-case hex digits) of its RGB bytes, the
// top row first, each row left to right, three bytes a pixel (red, green,
// blue). Those are the bytes a PNG decoder gives of the picture's 8-bit RGB
// file, so a line can be checked against a saved picture by hand; alpha is
// not part of it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PictureDigest {
    uint32_t width = 0;
    uint32_t height = 0;
    std::string sha256;

    bool operator==(const PictureDigest&) const = default;
};

// RGB rows, the top row first, of width x height RGBA bytes given bottom
// row first (as glReadPixels reads a framebuffer); nothing when there are
// not exactly that many bytes.
[[nodiscard]] std::vector<uint8_t> topDownRgb(uint32_t width, uint32_t height,
                                              const std::vector<uint8_t>& bottomUpRgba);

// The digest of width x height RGB bytes, the top row first.
[[nodiscard]] PictureDigest digestOfRgb(uint32_t width, uint32_t height,
                                        const std::vector<uint8_t>& topDownRgb);

// The digest as its line, without a line end.
[[nodiscard]] std::string digestLine(const PictureDigest& digest);

// The digest a line states; nothing unless the line is exactly a size of
// two positive decimal numbers, one space and 64 lower-case hex digits (a
// line end after it is allowed).
[[nodiscard]] std::optional<PictureDigest> parseDigestLine(const std::string& line);
