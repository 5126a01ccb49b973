#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BinaryData;

// The ten shader programs: numbers 1 to 10 (0 means no program).
using ShaderNum = int;
constexpr ShaderNum SHADER_EMPTY = 1;
constexpr ShaderNum SHADER_DEFAULT = 2;
constexpr ShaderNum SHADER_NORM = 3;
constexpr ShaderNum SHADER_BONE = 4;
constexpr ShaderNum SHADER_TEXT = 5;
constexpr ShaderNum SHADER_REMOVE_MSAA = 6;
constexpr ShaderNum SHADER_SIMPLE = 7;
constexpr ShaderNum SHADER_PARTICLE = 8;
constexpr ShaderNum SHADER_PARTICLE_LIT = 9;
constexpr ShaderNum SHADER_2D = 10;
constexpr int kShaderCount = 10;

// Source files of one program number in both passes, relative to the shader
// folder, with its lit and object-id flags (the shadow pass never writes ids).
struct ShaderFiles {
    ShaderNum num;
    const char* vertex;
    const char* fragment;
    bool lit;
    bool writesObjId;
    const char* shadowVertex;
    const char* shadowFragment;
};

inline constexpr std::array<ShaderFiles, kShaderCount> kShaderFiles{{
    {SHADER_EMPTY, "/vertex_fullscreen_shader.shd", "/fragment_empty_shader.shd", false, false,
     "/vertex_empty_shader.shd", "/shadow_fragment_empty_shader.shd"},
    {SHADER_DEFAULT, "/vertex_shader.shd", "/fragment_shader.shd", true, true,
     "/vertex_shader.shd", "/shadow_fragment_shader.shd"},
    {SHADER_NORM, "/vertex_norm_shader.shd", "/fragment_norm_shader.shd", true, true,
     "/vertex_norm_shader.shd", "/shadow_fragment_shader.shd"},
    {SHADER_BONE, "/vertex_bone_shader.shd", "/fragment_shader.shd", true, true,
     "/vertex_bone_shader.shd", "/shadow_fragment_shader.shd"},
    {SHADER_TEXT, "/vertex_text_shader.shd", "/fragment_text_shader.shd", false, true,
     "/vertex_empty_shader.shd", "/shadow_fragment_empty_shader.shd"},
    {SHADER_REMOVE_MSAA, "/vertex_fullscreen_shader.shd", "/fragment_remove_msaa_shader.shd",
     false, false, "/vertex_empty_shader.shd", "/shadow_fragment_empty_shader.shd"},
    {SHADER_SIMPLE, "/vertex_simple_shader.shd", "/fragment_simple_shader.shd", true, false,
     "/vertex_empty_shader.shd", "/shadow_fragment_empty_shader.shd"},
    {SHADER_PARTICLE, "/vertex_particle_shader.shd", "/fragment_no_obj_shader.shd", false, false,
     "/vertex_empty_shader.shd", "/shadow_fragment_empty_shader.shd"},
    {SHADER_PARTICLE_LIT, "/vertex_particle_shader.shd", "/fragment_light_no_obj_shader.shd",
     true, false, "/vertex_particle_shader.shd", "/shadow_fragment_light_no_obj_shader.shd"},
    {SHADER_2D, "/vertex_2d_shader.shd", "/fragment_2d_shader.shd", false, true,
     "/vertex_empty_shader.shd", "/shadow_fragment_empty_shader.shd"},
}};

// A source line that begins (after leading spaces) with "#insert" stands for
// the lines of another file of the shader folder, named by the line's text
// from this offset on: "#insert shader: common_lighting.shd".
constexpr size_t kShaderInsertNameOffset = 16;

// Developer-time expansion of a ".shd" file: writes BIN_DIR + "/" + its file
// name with every "#insert" line replaced by the named file of SHADER_DIR
// (inserted files are copied as they are); returns the written path.
std::string expandShaderIncludes(const std::string& path);
// expandShaderIncludes, then the expanded copy read whole into buffer (its
// length plus a terminating zero); false with a message when it cannot be
// opened or is empty.
bool readShaderFile(const std::string& path, std::vector<char>& buffer, uint64_t& length);

// Starting value and step of the rolling key that scrambles the sources in
// "pack1.zla"; the pack writer and the loader share it.
constexpr uint8_t kShaderPackKey = 0xA7;

// XORs n bytes with the rolling key, which grows by kShaderPackKey (mod 256)
// after each byte and carries over to the next call. A record's vertex and
// fragment sources run on one key that starts at kShaderPackKey; applying
// the same calls again restores the bytes.
inline void scrambleShaderBytes(uint8_t* bytes, size_t n, uint8_t& key) {
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ key);
        key = static_cast<uint8_t>(key + kShaderPackKey);
    }
}

// Reads the next program record of "pack1.zla" (vertex length, vertex source,
// fragment length, fragment source) and unscrambles both sources. False, with
// both texts left empty, when a length is 0 or the record runs past the pack.
// Makes no GL call.
[[nodiscard]] bool readShaderRecord(BinaryData& pack, std::string& vertex, std::string& fragment);
