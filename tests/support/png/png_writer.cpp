/*
 * Builds a minimal PNG in memory and writes it in one go. Each row gets a filter-type byte, and
 * the rows are deflated as one zlib stream with compress. After the signature come exactly three
 * chunks, IHDR, one IDAT and IEND, each closed by a CRC-32 from zlib.
 */
#include "support/png/png_writer.h"

#include <zlib.h>

#include <fstream>
#include <vector>

namespace {

// PNG stores lengths and sizes big-endian, most significant byte first.
void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Length, type, data and the CRC over type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, hence the offset taken after the
    // length is written.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    putBig32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool writePng(const std::string& path, uint32_t width, uint32_t height, uint8_t channels,
              const uint8_t* rows) {
    if (width == 0 || height == 0 || (channels != 3 && channels != 4) || rows == nullptr) {
        return false;
    }
    // size_t{width} keeps width * channels from wrapping in 32 bits.
    const size_t stride = size_t{width} * channels;
    // Every row starts with filter type 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rows + y * stride, rows + (y + 1) * stride);
    }
    // compressBound leaves room for the worst case; compress then lowers packedSize to what it
    // wrote, which the resize below keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    header.push_back(8);                      // bit depth
    header.push_back(channels == 4 ? 6 : 2);  // colour type: RGBA or RGB
    header.push_back(0);                      // deflate
    header.push_back(0);                      // adaptive filtering
    header.push_back(0);                      // no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // The stream's state after the write turns a failed open or a failed write into false.
    return static_cast<bool>(out);
}
