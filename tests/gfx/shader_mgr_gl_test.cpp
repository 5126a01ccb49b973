/*
 * Checks ShaderMgr and LightMgr against what OpenGL actually holds, through a GlShaderTest
 * fixture: uniform values, the bound program, depth-test enablement and the scissor box. The held
 * helper reads a normal-pass program's uniforms without binding it. The uniform helper binds the
 * program as drawing code would, reads, and binds the previous program again. The difference shows
 * when a change reaches a program. Every test shares the ShaderMgr singleton, so most tests put
 * back what they change: colour to white, matrices popped, object id to kNoObjId, the extra light
 * removed. The first test relies on running before the others to see the state loading leaves.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "support/gl/gl_test_env.h"

namespace {

class ShaderMgrGl : public GlShaderTest {
protected:
    // The singleton, shared by every test here, so state one test leaves is seen by the next.
    ShaderMgr* mgr = ShaderMgr::instance();

    // The value of a uniform of a normal-pass program as it stands in GL.
    std::vector<float> held(int num, const char* name, int count) {
        const GLuint p = mgr->programs[num].program;
        // glGetUniformfv writes the uniform's whole value, so count must cover its size, for
        // example 4 for u_color and 16 for a matrix.
        std::vector<float> v(static_cast<size_t>(count));
        glGetUniformfv(p, glGetUniformLocation(p, name), v.data());
        return v;
    }

    // The value a normal-pass program draws with: read once it is bound as
    // drawing code binds it; the current program is bound again after.
    std::vector<float> uniform(int num, const char* name, int count) {
        // The current program is saved and bound again afterwards, so a read does not change which
        // program later calls draw with.
        const int saved = mgr->currentShader();
        mgr->useShader(num);
        std::vector<float> v = held(num, name, count);
        mgr->useShader(saved);
        return v;
    }
};

// Runs first in this file: the state loading leaves behind.
TEST_F(ShaderMgrGl, loadingPreparesObjectIdsAndLitPrograms) {
    EXPECT_EQ(mgr->litShaders, (std::vector<int>{2, 3, 4, 7, 9, 2, 3, 4, 7, 9}));
    std::vector<int> idPrograms;
    for (const auto& [num, loc] : mgr->objIdLocations) {
        idPrograms.push_back(num);
        EXPECT_GE(loc, 0) << num;
        GLuint value = 0;
        glGetUniformuiv(mgr->programs[num].program, loc, &value);
        // Every program with an object id location starts out holding 0xFFFFFFFF there.
        EXPECT_EQ(value, 0xFFFFFFFFu) << num;
    }
    EXPECT_EQ(idPrograms, (std::vector<int>{2, 3, 4, 5, 10}));
}

TEST_F(ShaderMgrGl, aSecondLoadChangesNothing) {
    // A second load must keep program 3's GL name and the number of shader ids, which is 40, so
    // nothing is built twice.
    const uint32_t before = mgr->programs[3].program;
    const size_t shaders = mgr->shaderIds.size();
    mgr->loadShaders();
    EXPECT_EQ(mgr->programs[3].program, before);
    EXPECT_EQ(mgr->shaderIds.size(), shaders);
    EXPECT_EQ(shaders, 40u);
}

TEST_F(ShaderMgrGl, colourReachesEveryProgramButTheEmptyOne) {
    mgr->setColorRgba(0.25, 0.5, 0.75, 1.0);
    for (int num : {2, 3, 4, 5, 7, 10}) {
        EXPECT_EQ(uniform(num, "u_color", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}))
            << num;
    }
    // The empty program has no u_color uniform at all, so GL reports location -1 for it.
    EXPECT_EQ(glGetUniformLocation(mgr->programs[SHADER_EMPTY].program, "u_color"), -1);
    mgr->setColorRgba(1, 1, 1, 1);
}

// A change reaches the bound program at once and any other program of the
// pass only when it is bound, not by a switch to every program.
TEST_F(ShaderMgrGl, aChangeReachesTheBoundProgramAtOnceAndAnotherWhenItIsBound) {
    // Trace: with NORM bound, the colour is set to 0.25 grey. With DEFAULT bound, it is set to
    // 0.5, 0.75, 1. Read unbound, NORM still holds 0.25. Only after NORM is bound again does it
    // hold the newer colour.
    mgr->useShader(SHADER_NORM);
    mgr->setColorRgba(0.25, 0.25, 0.25, 1.0);
    mgr->useShader(SHADER_DEFAULT);
    mgr->setColorRgba(0.5, 0.75, 1.0, 1.0);
    EXPECT_EQ(held(SHADER_DEFAULT, "u_color", 4), (std::vector<float>{0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(held(SHADER_NORM, "u_color", 4), (std::vector<float>{0.25f, 0.25f, 0.25f, 1.0f}));
    mgr->useShader(SHADER_NORM);
    EXPECT_EQ(held(SHADER_NORM, "u_color", 4), (std::vector<float>{0.5f, 0.75f, 1.0f, 1.0f}));
    mgr->setColorRgba(1, 1, 1, 1);
}

// What a program draws with is what the last change of its own pass left,
// whenever it is bound: a change in the shadow pass stays there, and a stack
// top replaced without an upload (loadIdentity) does not reach it.
TEST_F(ShaderMgrGl, aProgramDrawsWithWhatTheLastChangeOfItsPassLeft) {
    // The projection and view are set to identity, so the shadow bone's combined matrix shows the
    // model translation directly.
    mgr->projectionStack.top() = Matrix4x4();
    mgr->viewMatrix = Matrix4x4();
    mgr->selectModelStack();
    mgr->useShader(SHADER_TEXT);
    mgr->setColorRgba(0.5, 0.5, 0.5, 1.0);
    mgr->pushMatrix();
    mgr->translate(1.0, 2.0, 3.0);
    mgr->setShadowPass(true);
    mgr->translate(0.0, 4.0, 0.0);
    mgr->useShader(SHADER_BONE);
    const GLuint shadowBone = mgr->shadowPrograms[SHADER_BONE].program;
    GLfloat shadowModel[16] = {};
    glGetUniformfv(shadowBone, glGetUniformLocation(shadowBone, "u_modelViewProjMatrix"),
                   shadowModel);
    // Element 13 is the y translation: 2 from the normal-pass translate plus 4 from the
    // shadow-pass translate gives 6.
    EXPECT_EQ(shadowModel[13], 6.0f);
    mgr->setShadowPass(false);
    mgr->loadIdentity();
    EXPECT_EQ(uniform(SHADER_SIMPLE, "u_color", 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    // loadIdentity replaced the stack top without an upload, so the bone program still draws with
    // the y translation of 2 left by the last normal-pass change.
    EXPECT_EQ(uniform(SHADER_BONE, "u_modelMatrix", 16)[13], 2.0f);
    mgr->popMatrix();
    mgr->setColorRgba(1, 1, 1, 1);
    EXPECT_EQ(uniform(SHADER_BONE, "u_modelMatrix", 16)[13], 0.0f);
    EXPECT_EQ(uniform(SHADER_SIMPLE, "u_color", 4), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(ShaderMgrGl, translateUploadsTheModelMatrix) {
    mgr->selectModelStack();
    mgr->pushMatrix();
    mgr->translate(1.0, 2.0, 3.0);
    const std::vector<float> m = uniform(SHADER_DEFAULT, "u_modelMatrix", 16);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    mgr->popMatrix();
    EXPECT_EQ(uniform(SHADER_DEFAULT, "u_modelMatrix", 16)[12], 0.0f);
}

TEST_F(ShaderMgrGl, poppingTheLastMatrixOrAnEmptyColourStackReportsAndStillUploads) {
    mgr->selectModelStack();
    // The model stack is reset and a colour set, so the two pops below hit the bottom of each
    // stack.
    mgr->loadIdentity();
    mgr->setColorRgba(0.5, 0.5, 0.5, 1.0);
    ::testing::internal::CaptureStderr();
    mgr->popMatrix();
    mgr->popColor();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "MatrixStack:Error tried to pop empty stack!\nShaderMgr error: no color to pop\n");
    // The bottom model matrix is kept and the colour is unchanged, yet each pop printed its error.
    EXPECT_EQ(mgr->modelStack.size(), 1u);
    EXPECT_EQ(mgr->getColor().r, 0.5f);
    mgr->setColorRgba(1, 1, 1, 1);
}

TEST_F(ShaderMgrGl, singularModelMatrixReportsAndTheOtherUniformsStillArrive) {
    mgr->selectModelStack();
    mgr->pushMatrix();
    Matrix4x4 flat;
    // Zeroing element 0 of an identity matrix gives a determinant of 0, so the inversion inside
    // multMatrix fails.
    flat.values[0] = 0.0;
    ::testing::internal::CaptureStderr();
    mgr->multMatrix(flat);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("MathUtil:Error: tried to invert non-invertable matrix\nDeterminant is 0\n",
                        0),
              0u);
    EXPECT_EQ(uniform(SHADER_TEXT, "u_modelViewProjMatrix", 16)[0], 0.0f);
    ::testing::internal::CaptureStderr();
    mgr->popMatrix();
    ::testing::internal::GetCapturedStderr();
}

TEST_F(ShaderMgrGl, setObjIdLeavesTheTwoDProgramCurrentAndDoesNothingInTheShadowPass) {
    mgr->useShader(SHADER_DEFAULT);
    mgr->setShadowPass(true);
    // In the shadow pass setObjId changes nothing, so DEFAULT stays current. In the normal pass it
    // leaves the 2D program bound and writes the id into the bone program too.
    mgr->setObjId(7);
    EXPECT_EQ(mgr->currentShader(), SHADER_DEFAULT);
    mgr->setShadowPass(false);
    mgr->setObjId(7);
    EXPECT_EQ(mgr->currentShader(), SHADER_2D);
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), mgr->programs[SHADER_2D].program);
    GLuint value = 0;
    glGetUniformuiv(mgr->programs[SHADER_BONE].program, mgr->objIdLocations[SHADER_BONE], &value);
    EXPECT_EQ(value, 7u);
    mgr->setObjId(ShaderMgr::kNoObjId);
}

TEST_F(ShaderMgrGl, unknownProgramNumber) {
    ::testing::internal::CaptureStderr();
    // Program number 11 is not found: getProgram prints an error and returns all ones, and
    // getUniformLocation gives -1.
    EXPECT_EQ(mgr->getProgram(11), 0xFFFFFFFFu);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ShaderMgr:Error ShaderNum 11 not found\n");
    EXPECT_EQ(mgr->getUniformLocation(11, "u_color"), -1);
}

TEST_F(ShaderMgrGl, depthTestStackKeepsItsBottomEntry) {
    mgr->pushDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    mgr->popDepthTest();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // A pop with only the bottom entry left keeps depth testing enabled and the stack non-empty.
    mgr->popDepthTest();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(mgr->depthTestStack.empty());
}

TEST_F(ShaderMgrGl, lightsUploadThirtyEntriesIntoEveryLitProgram) {
    LightMgr* lights = LightMgr::instance();
    lights->initialize();
    // A second initialize must still leave a single light, the default one at 0, 100, 0.
    lights->initialize();
    ASSERT_NE(lights->defaultLight, nullptr);
    ASSERT_EQ(lights->lights.size(), 1u);
    EXPECT_EQ(lights->defaultLight->position, Vec3d(0, 100, 0));
    EXPECT_EQ(lights->litPrograms.size(), 10u);
    Light* extra = lights->addLight(Vec3d(1, 2, 3));
    extra->diffuse[0] = 0.5;
    mgr->useShader(SHADER_TEXT);
    lights->upload();
    // Uploading lights must not change the bound program.
    EXPECT_EQ(mgr->currentShader(), SHADER_TEXT);
    for (int num : {2, 3, 4, 7, 9}) {
        const GLuint p = mgr->programs[num].program;
        GLint enabled[3] = {};
        for (int i = 0; i < 3; ++i) {
            const std::string name = "u_lightEnabled[" + std::to_string(i) + "]";
            glGetUniformiv(p, glGetUniformLocation(p, name.c_str()), &enabled[i]);
        }
        // The default light and the added one fill slots 0 and 1, so slot 2 stays disabled.
        EXPECT_EQ(enabled[0], 1) << num;
        EXPECT_EQ(enabled[1], 1) << num;
        EXPECT_EQ(enabled[2], 0) << num;
        GLfloat diffuse[4] = {};
        glGetUniformfv(p, glGetUniformLocation(p, "u_lightDiffuse[1]"), diffuse);
        EXPECT_EQ(diffuse[0], 0.5f) << num;
    }
    lights->removeLight(extra);
}

TEST_F(ShaderMgrGl, cameraScissorCoversTheViewportFractionsPlusTheOffset) {
    Timer clock;
    Camera cam(&clock, 0.0, 0.0, 10.0);
    cam.setScissor(0.0, 0.0, 1.0, 1.0, 0, 0);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The full fractions give the whole 1386 x 780 viewport of the test environment.
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 0, 1386, 780}));
    cam.setScissor(0.25, 0.5, 0.75, 1.0, 10, 20);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Trace: x = 0.25 × 1386 + 10 = 356.5, truncated to 356. Width = (0.75 − 0.25) × 1386 = 693. y
    // = 0.5 × 780 + 20 = 410. Height = (1.0 − 0.5) × 780 = 390.
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{356, 410, 693, 390}));
}

}  // namespace
