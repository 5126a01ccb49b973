/*
 * Runs the generated shader pack through ShaderMgr with a live GL context. One test checks that
 * all twenty programs of the shared instance link and that the pack digest is 32 bytes. Another
 * checks that each shadow program reads its vertex attributes at the normal program's locations.
 * The rest cut pack1.zla after n records into a temp folder, point CONTENT_DIR at it and load it:
 * twenty records plus trailing bytes load fully, while nineteen end the process.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/binary_data.h"
#include "core/config_mgr.h"
#include "gfx/shader_mgr.h"
#include "support/gl/gl_test_env.h"

namespace {

class ShaderPackGl : public GlShaderTest {};

TEST_F(ShaderPackGl, linksAllTwentyProgramsFromTheGeneratedPack) {
    ShaderMgr* mgr = ShaderMgr::instance();
    ASSERT_EQ(mgr->programs.size(), 10u);
    ASSERT_EQ(mgr->shadowPrograms.size(), 10u);
    // Both tables get the same checks; a failure names the table key, and a zero program name or
    // an unlinked program fails.
    for (auto* table : {&mgr->programs, &mgr->shadowPrograms}) {
        for (const auto& [num, p] : *table) {
            EXPECT_NE(p.program, 0u) << "program " << num;
            GLint linked = GL_FALSE;
            glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << "program " << num;
        }
    }
    EXPECT_EQ(mgr->packDigest.size, 32u);
}

// Meshes set their vertex arrays up once, with the locations of the normal
// pass program, and the shadow pass draws the same arrays with its own
// program: every attribute the shadow program reads must sit where the
// normal program put it.
TEST_F(ShaderPackGl, shadowProgramsReadEachVertexAttributeAtTheNormalProgramsLocation) {
    ShaderMgr* mgr = ShaderMgr::instance();
    int compared = 0;
    for (const auto& [num, shadow] : mgr->shadowPrograms) {
        const uint32_t normal = mgr->programs[num].program;
        GLint count = 0;
        glGetProgramiv(shadow.program, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[128] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(shadow.program, static_cast<GLuint>(i), sizeof name, nullptr, &size,
                              &type, name);
            // Built-in inputs named "gl_…" have no location of their own, so they are skipped.
            if (std::string(name).rfind("gl_", 0) == 0) {
                continue;
            }
            // A -1 here means the shadow program reads an attribute that the normal program's
            // vertex arrays never set up.
            const GLint inNormal = glGetAttribLocation(normal, name);
            EXPECT_GE(inNormal, 0) << "program " << num << " " << name;
            EXPECT_EQ(glGetAttribLocation(shadow.program, name), inNormal)
                << "program " << num << " " << name;
            ++compared;
        }
    }
    // Static, normal-mapped and skinned meshes and lit particles cast shadows.
    EXPECT_GE(compared, 4);
}

}  // namespace

namespace {

// The generated pack cut after its first n records, with extra bytes behind.
std::string packWithRecords(int n, const std::string& trailing) {
    BinaryData full(0u);
    EXPECT_TRUE(full.load(std::string(EQ_CONTENT_DIR) + "pack1.zla"));
    full.rewind();
    for (int i = 0; i < n; ++i) {
        // Each record has two parts, the vertex source and then the fragment source. Each part is
        // a 32-bit length followed by that many bytes, so reading both parts skips one record.
        for (int part = 0; part < 2; ++part) {
            uint32_t len = 0;
            EXPECT_TRUE(full.read(len));
            std::string skip(len, '\0');
            EXPECT_TRUE(full.readBytes(skip.data(), len));
        }
    }
    // The read position includes the header, so subtracting kHeaderSize gives the payload size of
    // the first n records.
    const uint64_t used = full.getReadPos() - BinaryData::kHeaderSize;
    BinaryData cut(7u, used, full.payload());
    // The trailing bytes go straight after the last whole record, where a twenty-first record
    // would start.
    cut.appendPayloadBytes(trailing.data(), trailing.size());
    char folder[] = "/tmp/eq_pack1_gl_XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    const std::string dir = std::string(folder) + "/";
    EXPECT_TRUE(cut.save(dir + "pack1.zla", false));
    return dir;
}

// This runs only inside the death-test child, because loading a nineteen-record pack ends the
// process.
void loadNineteenRecords() {
    const std::string dir = packWithRecords(19, "");
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, dir, false);
    ShaderMgr mgr;
    mgr.loadShaders();
}

TEST_F(ShaderPackGl, bytesAfterTheTwentiethRecordAndAnyTypeChangeNothing) {
    const std::string dir = packWithRecords(20, "trailing bytes that are no record");
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, dir, false);
    ShaderMgr mgr;
    mgr.loadShaders();
    EXPECT_TRUE(mgr.shadersLoaded);
    EXPECT_NE(mgr.shadowPrograms[10].program, 0u);
    EXPECT_EQ(mgr.currentShader(), SHADER_2D);
    // CONTENT_DIR is set back so that later tests in the same process load the full pack.
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
}

TEST(ShaderPackGlDeathTest, aPackOfNineteenRecordsFailsOnTheLastShadowProgram) {
    // The threadsafe style re-runs the test binary for the child, so the child makes its own GL
    // context through ensureContext before loading.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // POSIX keeps the low 8 bits of the exit code 564.
    EXPECT_EXIT(
        {
            if (gltest::ensureContext()) {
                // The expected text puts the failing program number, 10, straight after the file
                // name; the twentieth record would be shadow program 10.
                loadNineteenRecords();
            }
        },
        ::testing::ExitedWithCode(564 & 0xFF), "error loading /tmp/eq_pack1_gl_[A-Za-z0-9]+/pack1\\.zla10\n");
}

}  // namespace
