#include <GL/glew.h>
#include <gtest/gtest.h>

#include "gfx/shader_mgr.h"
#include "support/gl/gl_test_env.h"

namespace {

class ShaderPackGl : public GlShaderTest {};

TEST_F(ShaderPackGl, linksAllTwentyProgramsFromTheGeneratedPack) {
    ShaderMgr* mgr = ShaderMgr::instance();
    ASSERT_EQ(mgr->programs.size(), 10u);
    ASSERT_EQ(mgr->shadowPrograms.size(), 10u);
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

}  // namespace
