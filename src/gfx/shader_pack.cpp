#include "gfx/shader_pack.h"

#include "core/binary_data.h"

namespace {

// One source: its 4-byte length (at least 1) and that many bytes. The length
// comes from the file, so it is checked against the bytes left before
// anything is allocated for it.
bool readSource(BinaryData& pack, std::string& source) {
    uint32_t length = 0;
    if (!pack.read(length) || length == 0 || length > pack.bytesLeft()) {
        return false;
    }
    source.resize(length);
    return pack.readBytes(source.data(), length);
}

}  // namespace

bool readShaderRecord(BinaryData& pack, std::string& vertex, std::string& fragment) {
    if (!readSource(pack, vertex) || !readSource(pack, fragment)) {
        vertex.clear();
        fragment.clear();
        return false;
    }
    uint8_t key = kShaderPackKey;
    scrambleShaderBytes(reinterpret_cast<uint8_t*>(vertex.data()), vertex.size(), key);
    scrambleShaderBytes(reinterpret_cast<uint8_t*>(fragment.data()), fragment.size(), key);
    return true;
}
