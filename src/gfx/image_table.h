#pragma once

#include <cstdint>
#include <string>

// One row of the image table: the image id is the row's index.
struct ImageTableRow {
    std::string file;      // source file name; kept for reference, nothing reads it
    uint32_t texture = 0;  // GL texture name, 0 until the image is uploaded
};

inline constexpr int kImageCount = 509;
// Image id that stands for "no image".
inline constexpr int kEmptyImageId = 132;
// Last image id; uploading it closes the load (all-loaded check).
inline constexpr int kLastImageId = kImageCount - 1;

// Built during static initialisation; the texture column is written only on the GL thread.
extern ImageTableRow imageTable[kImageCount];
