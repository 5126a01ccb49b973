// Writes the shader pack "pack1.zla": the twenty programs (normal pass of
// 1..10, then shadow pass of 1..10), each as a 4-byte big-endian vertex
// length, the scrambled vertex source, a 4-byte big-endian fragment length
// and the scrambled fragment source.
//
// Usage: eq_pack1 <output file> <shader folder>
// A source line "#insert shader: <file>" is replaced by that file of the
// folder, as the shader loader's developer-time expansion does.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/binary_data.h"
#include "gfx/shader_pack.h"

namespace {

constexpr uint32_t kShaderPackType = 1;

bool readSource(const std::string& folder, const std::string& name, std::string& out, int depth) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    if (!in) {
        std::cerr << "pack1: cannot read " << folder << "/" << name << std::endl;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line.compare(start, 7, "#insert") == 0) {
            const std::string text = line.substr(start);
            std::string file =
                text.size() > kShaderInsertNameOffset ? text.substr(kShaderInsertNameOffset) : "";
            file.erase(file.find_last_not_of(" \t\r") + 1);
            if (depth > 4 || !readSource(folder, file, out, depth + 1)) {
                return false;
            }
            continue;
        }
        out += line;
        out += '\n';
    }
    return true;
}

bool appendProgram(BinaryData& pack, const std::string& folder, const char* vertexFile,
                   const char* fragmentFile) {
    std::string vertex;
    std::string fragment;
    if (!readSource(folder, vertexFile + 1, vertex, 0) ||
        !readSource(folder, fragmentFile + 1, fragment, 0)) {
        return false;
    }
    uint8_t key = kShaderPackKey;
    scrambleShaderBytes(reinterpret_cast<uint8_t*>(vertex.data()), vertex.size(), key);
    scrambleShaderBytes(reinterpret_cast<uint8_t*>(fragment.data()), fragment.size(), key);
    pack.append(static_cast<uint32_t>(vertex.size()));
    pack.appendPayloadBytes(vertex.data(), vertex.size());
    pack.append(static_cast<uint32_t>(fragment.size()));
    pack.appendPayloadBytes(fragment.data(), fragment.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: eq_pack1 <output file> <shader folder>" << std::endl;
        return 2;
    }
    const std::string folder = argv[2];
    BinaryData pack(kShaderPackType);
    for (const ShaderFiles& f : kShaderFiles) {
        if (!appendProgram(pack, folder, f.vertex, f.fragment)) {
            return 1;
        }
    }
    for (const ShaderFiles& f : kShaderFiles) {
        if (!appendProgram(pack, folder, f.shadowVertex, f.shadowFragment)) {
            return 1;
        }
    }
    if (!pack.save(argv[1], true)) {
        std::cerr << "pack1: cannot write " << argv[1] << std::endl;
        return 1;
    }
    return 0;
}
