#pragma once

#include <cstdint>
#include <string>

// Writes an 8-bit RGB (channels 3) or RGBA (channels 4) PNG. rows holds
// height rows of width * channels bytes, the top row first. False when the
// file cannot be written or the arguments make no image.
bool writePng(const std::string& path, uint32_t width, uint32_t height, uint8_t channels,
              const uint8_t* rows);
