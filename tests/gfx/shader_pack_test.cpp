/*
 * Tests the shader pack format where no GL context is needed. scrambleShaderBytes changes each
 * byte with a running key and advances that key in place, so a record's fragment part continues
 * from the key its vertex part left behind. PackBuilder writes broken payloads field by field;
 * loadProgram must return 0 for them and register no shader ids. loadShaders is run in death tests
 * through CONTENT_DIR, and the shader sources on disk are checked through readShaderFile and a
 * line scan.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "gfx/shader_mgr.h"
#include "gfx/shader_pack.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// With zero input bytes the output shows the key itself. The key starts at k and gains k after
// each byte, so the bytes become k, 2k and 3k and the key ends at 4k, all mod 256.
TEST(ShaderScrambling, rollsTheKeyByItsOwnValue) {
    std::vector<uint8_t> data(3, 0);
    uint8_t key = kShaderPackKey;
    scrambleShaderBytes(data.data(), data.size(), key);
    const uint8_t k = kShaderPackKey;
    EXPECT_EQ(data[0], k);
    EXPECT_EQ(data[1], static_cast<uint8_t>(2 * k));
    EXPECT_EQ(data[2], static_cast<uint8_t>(3 * k));
    EXPECT_EQ(key, static_cast<uint8_t>(4 * k));
}

// Scrambling the two parts with one carried key must match scrambling them joined. Starting again
// from kShaderPackKey and scrambling a second time must give the plain text back.
TEST(ShaderScrambling, fragmentContinuesTheVertexKeyAndScramblingTwiceRestores) {
    const std::vector<uint8_t> vertex = bytes("#version 450 core\nvoid main() {}\n");
    const std::vector<uint8_t> fragment = bytes("#version 450 core\nout vec4 c;\n");
    std::vector<uint8_t> v = vertex;
    std::vector<uint8_t> f = fragment;
    uint8_t key = kShaderPackKey;
    scrambleShaderBytes(v.data(), v.size(), key);
    scrambleShaderBytes(f.data(), f.size(), key);

    std::vector<uint8_t> joined = vertex;
    joined.insert(joined.end(), fragment.begin(), fragment.end());
    uint8_t joinedKey = kShaderPackKey;
    scrambleShaderBytes(joined.data(), joined.size(), joinedKey);
    EXPECT_TRUE(std::equal(v.begin(), v.end(), joined.begin()));
    EXPECT_TRUE(std::equal(f.begin(), f.end(), joined.begin() + static_cast<long>(v.size())));

    key = kShaderPackKey;
    scrambleShaderBytes(v.data(), v.size(), key);
    scrambleShaderBytes(f.data(), f.size(), key);
    EXPECT_EQ(v, vertex);
    EXPECT_EQ(f, fragment);
}

// A pack payload written field by field.
struct PackBuilder {
    BinaryData data{1u};
    // length writes n as a binary field, while text writes raw bytes with no length before them,
    // so a test can write a length that disagrees with the bytes that follow.
    PackBuilder& length(uint32_t n) {
        data.append(n);
        return *this;
    }
    PackBuilder& text(const std::string& s) {
        data.appendPayloadBytes(s.data(), s.size());
        return *this;
    }
};

struct RecordCase {
    const char* name;
    PackBuilder pack;
};

// In each pair, true means the value is parsed and written as a 32-bit length, and false means it
// is written as raw text.
PackBuilder build(std::initializer_list<std::pair<bool, std::string>> fields) {
    PackBuilder b;
    for (const auto& [isLength, value] : fields) {
        if (isLength) {
            b.length(static_cast<uint32_t>(std::stoul(value)));
        } else {
            b.text(value);
        }
    }
    return b;
}

class MalformedRecord : public ::testing::TestWithParam<RecordCase> {};

// Each of these fails before any GL call: no context is needed.
TEST_P(MalformedRecord, givesNoProgram) {
    ShaderMgr mgr;
    // The payload is copied so each case's builder stays unchanged, and rewind starts reading at
    // its beginning.
    BinaryData pack = GetParam().pack.data;
    pack.rewind();
    EXPECT_EQ(mgr.loadProgram(pack), 0u);
    EXPECT_TRUE(mgr.shaderIds.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ShaderPack, MalformedRecord,
    ::testing::Values(RecordCase{"empty", build({})},
                      RecordCase{"shortVertexLength", PackBuilder{}.text("ab")},
                      RecordCase{"zeroVertexLength", build({{true, "0"}, {true, "4"}, {false, "abcd"}})},
                      RecordCase{"vertexCutShort", build({{true, "10"}, {false, "abc"}})},
                      RecordCase{"fragmentLengthMissing", build({{true, "3"}, {false, "abc"}})},
                      RecordCase{"zeroFragmentLength",
                                 build({{true, "3"}, {false, "abc"}, {true, "0"}})},
                      RecordCase{"fragmentCutShort",
                                 build({{true, "3"}, {false, "abc"}, {true, "9"}, {false, "xy"}})},
                      RecordCase{"hugeLength", build({{true, "4294967295"}, {false, "abc"}})}),
    [](const auto& i) { return std::string(i.param.name); });

std::string tempFolder() {
    // mkdtemp replaces the six X characters with a unique name and creates the folder; the added
    // slash lets callers append a file name directly.
    char folder[] = "/tmp/eq_pack1_XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    return std::string(folder) + "/";
}

// The process ends with 564; POSIX keeps the low 8 bits of an exit code.
constexpr int kExitStatus564 = 564 & 0xFF;

// CONTENT_DIR is set before the manager is built so loadShaders looks for pack1.zla in this
// folder; call this only inside EXPECT_EXIT, since a failure ends the process.
void loadFrom(const std::string& folder) {
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, folder, false);
    ShaderMgr mgr;
    mgr.loadShaders();
}

TEST(ShaderPackDeathTest, missingPackEndsTheProcessWithCode564) {
    // The folder is new and empty, so opening the pack fails.
    const std::string folder = tempFolder();
    EXPECT_EXIT(loadFrom(folder), ::testing::ExitedWithCode(kExitStatus564),
                "error opening " + folder + "pack1\\.zla\n");
}

TEST(ShaderPackDeathTest, zeroLengthFirstRecordNamesProgramOne) {
    const std::string folder = tempFolder();
    PackBuilder b = build({{true, "0"}, {true, "4"}, {false, "abcd"}});
    ASSERT_TRUE(b.data.save(folder + "pack1.zla", true));
    // The program number 1 follows the file name directly, and "^" anchors the pattern at the
    // start of stderr.
    EXPECT_EXIT(loadFrom(folder), ::testing::ExitedWithCode(kExitStatus564),
                "^error loading " + folder + "pack1\\.zla1\n");
}

}  // namespace

namespace {

// This test sets SHADER_DIR and BIN_DIR itself and resets both at the end.
TEST(ShaderSourceFiles, insertLinesTakeTheNamedFileOfTheShaderFolder) {
    const std::string bin = tempFolder();
    ConfigMgr* config = ConfigMgr::getInstance();
    config->setValue(ConfigKey::SHADER_DIR, std::string(EQ_SOURCE_DIR) + "/shaders", false);
    config->setValue(ConfigKey::BIN_DIR, bin, false);
    std::vector<char> text;
    uint64_t length = 0;
    ASSERT_TRUE(readShaderFile(std::string(EQ_SOURCE_DIR) + "/shaders/fragment_shader.shd", text,
                               length));
    // text holds length bytes plus a closing NUL, so it can be read below as a C string.
    ASSERT_EQ(text.size(), length + 1);
    EXPECT_EQ(text.back(), '\0');
    // The source must contain applyLights from an inserted file, keep no "#insert" line, and still
    // start with the version line.
    const std::string source(text.data());
    EXPECT_NE(source.find("vec3 applyLights("), std::string::npos);
    EXPECT_EQ(source.find("#insert"), std::string::npos);
    EXPECT_EQ(source.rfind("#version 450 core\n", 0), 0u);

    const std::string emptyFile = bin + "src_empty.shd";
    std::ofstream(emptyFile).close();
    ::testing::internal::CaptureStderr();
    // An empty file makes readShaderFile return false. The expected path has two slashes because
    // bin already ends in one.
    EXPECT_FALSE(readShaderFile(emptyFile, text, length));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: shader file is empty " + bin + "/src_empty.shd\n");
    // Both keys go back to their relative defaults for the tests that follow.
    config->setValue(ConfigKey::SHADER_DIR, "../shaders", false);
    config->setValue(ConfigKey::BIN_DIR, "../bin", false);
}

}  // namespace

namespace {

// Vertex arrays are set up once with the normal pass program's locations and
// drawn by the shadow pass program too; only locations fixed in the source
// are the same in both on every driver.
TEST(ShaderSourceFiles, everyVertexInputHasAFixedLocation) {
    std::set<std::string> vertexFiles;
    // Each entry names a vertex file and a shadow vertex file; the set keeps each file once.
    for (const ShaderFiles& f : kShaderFiles) {
        vertexFiles.insert(f.vertex);
        vertexFiles.insert(f.shadowVertex);
    }
    int inputs = 0;
    for (const std::string& file : vertexFiles) {
        std::ifstream in(std::string(EQ_SOURCE_DIR) + "/shaders" + file);
        ASSERT_TRUE(in) << file;
        std::set<int> used;
        std::string line;
        while (std::getline(in, line)) {
            // A line counts as an input when it has "in " and a semicolon, the "in " does not sit
            // behind a "//", and it starts the line or follows a space or ')'. "layout(location =
            // 2) in vec3 n;" counts; "// in x;" does not.
            const size_t at = line.find("in ");
            if (at == std::string::npos || line.find(';') == std::string::npos ||
                line.find("//") < at || (at > 0 && line[at - 1] != ' ' && line[at - 1] != ')')) {
                continue;
            }
            ++inputs;
            int location = -1;
            // Each input must start exactly with "layout(location = N) in ", and no N may repeat
            // within one file.
            EXPECT_EQ(std::sscanf(line.c_str(), "layout(location = %d) in ", &location), 1)
                << file << ": " << line;
            EXPECT_TRUE(used.insert(location).second) << file << ": " << line;
        }
    }
    // The lower bound fails the test if the filter above stops matching any real inputs.
    EXPECT_GE(inputs, 30);
}

}  // namespace
