/*
 * Loads every shader program from the scrambled pack file in the content folder, and expands and
 * reads loose .shd sources for development use. loadShaders reads the pack once and hashes it. It
 * then walks the normal and the shadow program tables and pulls one record per entry through
 * loadProgram, which decodes the record with readShaderRecord and passes both sources to
 * linkProgram to compile and link. Each linked program then gets its common uniform locations and,
 * if it writes object ids, a starting u_objectId value. An unreadable record or a failed build
 * ends the process.
 */
#include <GL/glew.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "gfx/shader_mgr.h"
#include "platform/process.h"

namespace {

constexpr int kShaderPackExitCode = 564;

// Entry i names the uniform whose location loadShaders stores through the i-th pointer of its
// locations array, so both lists must keep the same order and count.
const char* const kUniformNames[9] = {"u_modelMatrix", "u_modelViewProjMatrix", "u_viewProjMatrix",
                                      "u_normalMatrix", "u_shadowMap",         "u_color",
                                      "u_camFwd",      "u_camRight",           "u_camUp"};

void printInfoLog(GLuint object, bool isProgram) {
    GLint n = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &n);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &n);
    }
    if (n < 1) {
        return;
    }
    std::string log(static_cast<size_t>(n), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, n, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, n, nullptr, log.data());
    }
    // The reported length counts the terminating zero; forcing the last byte to zero bounds the
    // print even if the driver wrote fewer bytes.
    log[static_cast<size_t>(n) - 1] = '\0';
    std::cerr << log.c_str() << std::endl;
}

}  // namespace

void ShaderMgr::loadShaders() {
    if (shadersLoaded) {
        return;
    }
    // The file name is appended directly, so CONTENT_DIR must already end with a separator.
    const std::string path = ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR) + "pack1.zla";
    auto pack = std::make_unique<BinaryData>(0u);
    if (!pack->load(path)) {
        std::cerr << "error opening " << path << std::endl;
        platform::pauseAndExit(kShaderPackExitCode);
    }
    // The digest covers the whole pack; rewinding afterwards makes the first record read start at
    // the beginning of the data.
    packDigest = sha256Binary(*pack);
    pack->rewind();
    litShaders.clear();
    // What changed before the programs existed never reaches them.
    normalUniforms = PassUniforms();
    shadowUniforms = PassUniforms();
    // Records are consumed in sequence: one per entry of programs in that table's iteration order,
    // then one per entry of shadowPrograms. The pack must be written in the same order, or
    // programs receive each other's sources.
    for (auto* table : {&programs, &shadowPrograms}) {
        for (auto& [num, entry] : *table) {
            const uint32_t p = loadProgram(*pack);
            // Zero is never a valid GL program name, so loadProgram returns it for any decode,
            // compile or link failure.
            if (p == 0) {
                std::cerr << "error loading " << path << num << std::endl;
                platform::pauseAndExit(kShaderPackExitCode);
            }
            entry.program = p;
            int* locations[9] = {&entry.modelMatrixLoc, &entry.modelViewProjMatrixLoc,
                                 &entry.viewProjMatrixLoc, &entry.normalMatrixLoc,
                                 &entry.shadowMapLoc,   &entry.colorLoc,
                                 &entry.camFwdLoc,      &entry.camRightLoc,
                                 &entry.camUpLoc};
            // A uniform the program does not use yields location -1, which GL ignores in later
            // glUniform calls.
            for (int i = 0; i < 9; ++i) {
                *locations[i] = glGetUniformLocation(p, kUniformNames[i]);
            }
            if (entry.lit) {
                litShaders.push_back(num);
            }
            // glUniform1ui acts on the current program, so this one is made current first;
            // currentNum is left pointing at it.
            if (entry.writesObjId) {
                currentNum = num;
                bindCurrentProgram();
                const GLint loc = glGetUniformLocation(p, "u_objectId");
                glUniform1ui(loc, kNoObjId);
                objIdLocations[num] = loc;
            }
        }
    }
    shadersLoaded = true;
    pack.reset();
}

uint32_t ShaderMgr::loadProgram(BinaryData& pack) {
    std::string vertex;
    std::string fragment;
    if (!readShaderRecord(pack, vertex, fragment)) {
        return 0;
    }
    return linkProgram(vertex.data(), static_cast<uint32_t>(vertex.size()), fragment.data(),
                       static_cast<uint32_t>(fragment.size()));
}

// Compiles both stages and links them, returning the program name or 0. Shader names go into
// shaderIds as soon as both are created, whether or not the build succeeds.
uint32_t ShaderMgr::linkProgram(const char* vertex, uint32_t vertexLength, const char* fragment,
                                uint32_t fragmentLength) {
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    if (vs == 0 || fs == 0) {
        std::cerr << "Error creating shader ID" << std::endl;
        return 0;
    }
    shaderIds.push_back(vs);
    shaderIds.push_back(fs);
    const GLint vl = static_cast<GLint>(vertexLength);
    const GLint fl = static_cast<GLint>(fragmentLength);
    // Explicit lengths mean the sources need no terminating zero, as with the strings decoded from
    // the pack.
    glShaderSource(vs, 1, &vertex, &vl);
    glShaderSource(fs, 1, &fragment, &fl);
    glCompileShader(vs);
    glCompileShader(fs);
    // Both stages are compiled before either is checked; a fragment error is reported only when
    // the vertex stage compiled.
    GLint status = GL_FALSE;
    glGetShaderiv(vs, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        std::cerr << "Error compiling vertex shader: " << std::endl;
        printInfoLog(vs, false);
        return 0;
    }
    glGetShaderiv(fs, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        std::cerr << "Error compiling fragment shader: " << std::endl;
        printInfoLog(fs, false);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glGetProgramiv(p, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        return p;
    }
    std::cerr << "Error linking shader program:" << std::endl;
    printInfoLog(p, true);
    return 0;
}

std::string expandShaderIncludes(const std::string& path) {
    // Only the file name is kept: "shd/a.shd" is written to BIN_DIR + "/a.shd". A backslash is
    // searched for only when the path has no forward slash.
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) {
        cut = path.find_last_of('\\');
    }
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    ConfigMgr* config = ConfigMgr::getInstance();
    const std::string outPath = config->getValue(ConfigKey::BIN_DIR) + "/" + name;
    const std::string shaderDir = config->getValue(ConfigKey::SHADER_DIR);
    std::ifstream in(path, std::ios::binary);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    std::string line;
    // getline drops each '\n' and every written line gets one back, so the copy ends with a
    // newline even when the source did not.
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(' ');
        // Only spaces are skipped before the directive. The inserted file is copied verbatim, so
        // an #insert line inside it is not expanded.
        if (start != std::string::npos && line.compare(start, 7, "#insert") == 0) {
            const std::string text = line.substr(start);
            const std::string file =
                text.size() > kShaderInsertNameOffset ? text.substr(kShaderInsertNameOffset) : "";
            std::ifstream inserted(shaderDir + "/" + file, std::ios::binary);
            std::string insertedLine;
            while (std::getline(inserted, insertedLine)) {
                out << insertedLine << "\n";
            }
            continue;
        }
        out << line << "\n";
    }
    return outPath;
}

bool readShaderFile(const std::string& path, std::vector<char>& buffer, uint64_t& length) {
    const std::string expanded = expandShaderIncludes(path);
    // Opening at the end makes tellg report the file size.
    std::ifstream in(expanded, std::ios::binary | std::ios::ate);
    if (!in) {
        std::cerr << "Error: Unable to open shader file " << expanded << std::endl;
        return false;
    }
    length = static_cast<uint64_t>(in.tellg());
    if (length == 0) {
        std::cerr << "Error: shader file is empty " << expanded << std::endl;
        return false;
    }
    in.seekg(0);
    buffer.assign(length + 1, '\0');
    in.read(buffer.data(), static_cast<std::streamsize>(length));
    // Comparing gcount plus one with length plus one makes any short read fail.
    const uint64_t read = static_cast<uint64_t>(in.gcount()) + 1;
    if (read != length + 1) {
        std::cerr << "Error: shader file charIdx " << read << " does not match " << length + 1
                  << std::endl;
        return false;
    }
    return true;
}
