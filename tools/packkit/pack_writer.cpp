/*
 * Writes pack bytes by hand: PackWriter's blob and save steps go through its BinaryData record,
 * while the free helpers zlib-compress a buffer, lay out a record header of two big-endian 64-bit
 * fields before a body, and read or write a whole file.
 */
#include "packkit/pack_writer.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

void PackWriter::addBlob(const std::vector<uint8_t>& bytes) {
    const auto length = static_cast<uint32_t>(bytes.size());
    pack_.append(length);
    pack_.appendBytes(bytes.data(), bytes.size());
}

bool PackWriter::write(const std::string& path, bool compress) const {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        // The error_code overload keeps create_directories from throwing; its result is ignored,
        // and whether the pack is written rests on save.
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
    }
    return pack_.save(path, compress);
}

std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst-case output size, so one compress call fits; compress then
    // lowers size to the bytes it wrote.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> packFileBytes(uint64_t type, uint64_t declaredLength,
                                   const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    out.reserve(16 + body.size());
    // A type of 5 becomes 00 00 00 00 00 00 00 05.
    for (const uint64_t field : {type, declaredLength}) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>(field >> shift));
        }
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
