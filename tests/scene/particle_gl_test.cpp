// Particle batches drawn under Xvfb: one instanced call, nothing in the
// shadow pass, no object ids, GL state put back, billboards facing the camera.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <functional>

#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/shader_mgr.h"
#include "models/model_access.h"
#include "scene/particle_gfx.h"
#include "scene_gl_support.h"
#include "support/gl/gl_test_env.h"

namespace {

constexpr int kSize = 64;

// A batch drawing with a plain white texture, so pixels show the particle
// colours alone.
template <typename Base>
class WhiteBatch : public Base {
public:
    WhiteBatch(uint64_t n, uint32_t white) : Base(n, 503, 1, 1), texture(white) {}
    void initialize() override {
        Base::initialize();
        this->textureId = texture;
    }

private:
    uint32_t texture;
};

// Every quad faces +z, size 0.2, red, on a 40 x 25 grid over x, y in -1..1.
void fillGrid(ParticleGfx& batch) {
    for (uint64_t i = 0; i < batch.getCapacity(); ++i) {
        Particle& p = batch.particles[i];
        p = Particle{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0.2f, 0.2f}, {255, 0, 0, 255}, {0, 0}};
        p.position[0] = -0.95f + 0.05f * static_cast<float>(i % 40);
        p.position[1] = -0.95f + 0.08f * static_cast<float>(i / 40);
    }
}

class ParticleDraw : public SceneGlTest {
protected:
    ParticleDraw() : SceneGlTest(kSize, kSize) {}
    void SetUp() override {
        SceneGlTest::SetUp();
        white = scenegl::textureOf(1, 1, {255, 255, 255, 255});
        // Straight on from +z: world x, y in -1..1 fill the target.
        camera.setViewport(kSize, kSize);
        camera.setTarget(Vec3d(0, 0, 0));
        camera.update();
        target->clear(0, 0, 0, 1);
    }
    void TearDown() override {
        glDeleteTextures(1, &white);
        SceneGlTest::TearDown();
    }

    GLuint white = 0;
    // 45 degrees of view at distance 1 / tan(22.5 degrees) spans exactly -1..1.
    Camera camera{&clock, 0.0, 0.0, 2.414213562373095};
};

TEST_F(ParticleDraw, aThousandQuadsAreOneInstancedDraw) {
    WhiteBatch<ParticleGfx> batch(1000, white);
    batch.initialize();
    fillGrid(batch);
    EXPECT_EQ(scenegl::primitivesOf([&] { batch.draw(); }), 2000u);
    batch.setDrawCount(10);
    EXPECT_EQ(scenegl::primitivesOf([&] { batch.draw(); }), 20u);
    const auto centre = target->pixel(kSize / 2, kSize / 2);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 40);
}

TEST_F(ParticleDraw, theShadowPassDrawsNothingButTakesTheShadowMatrix) {
    WhiteBatch<ParticleGfx> batch(100, white);
    batch.initialize();
    fillGrid(batch);
    renderer->setShadowPass(true);
    renderer->pushMatrix();
    renderer->translate(3.0, 0.0, 0.0);
    EXPECT_EQ(scenegl::primitivesOf([&] { batch.draw(); }), 0u);
    const Matrix4x4 expected = renderer->getShadowMatrix();
    renderer->popMatrix();
    renderer->setShadowPass(false);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(batch.getShadowMatrix().values[i], expected.values[i]) << i;
    }
    EXPECT_NE(batch.getShadowMatrix().values[12], Matrix4x4().values[12]);
}

// Whatever stood there keeps its id under a particle; only the colour changes.
TEST_F(ParticleDraw, aParticleOverAnObjectLeavesItsId) {
    ModelAccess rock(156, 77);  // a generated rock, across the middle of the view
    rock.draw();
    ASSERT_EQ(target->objId(kSize / 2, kSize / 2), 77u);
    for (const bool lit : {false, true}) {
        WhiteBatch<ParticleGfx> batch(1, white);
        batch.initialize();
        batch.lit = lit;
        batch.particles[0] =
            Particle{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1}, {0, 255, 0, 255}, {0, 0}};
        batch.draw();
        const auto centre = target->pixel(kSize / 2, kSize / 2);
        EXPECT_GT(centre[1], 200) << lit;
        EXPECT_LT(centre[0], 40) << lit;
        EXPECT_EQ(target->objId(kSize / 2, kSize / 2), 77u) << lit;
    }
}

TEST_F(ParticleDraw, endDrawPutsTheStateBack) {
    WhiteBatch<ParticleGfx> batch(4, white);
    batch.initialize();
    fillGrid(batch);
    renderer->useShader(SHADER_DEFAULT);
    batch.draw();
    EXPECT_EQ(renderer->currentShader(), SHADER_DEFAULT);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    std::array<GLboolean, 4> mask{};
    glGetBooleani_v(GL_COLOR_WRITEMASK, 1, mask.data());
    EXPECT_EQ(mask, (std::array<GLboolean, 4>{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}));
    renderer->useShader(0);
}

TEST_F(ParticleDraw, anEmptyBatchTouchesNoState) {
    WhiteBatch<ParticleGfx> batch(4, white);
    batch.initialize();
    batch.setDrawCount(0);
    renderer->useShader(SHADER_TEXT);
    glEnable(GL_CULL_FACE);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    EXPECT_EQ(scenegl::primitivesOf([&] { batch.draw(); }), 0u);
    EXPECT_EQ(renderer->currentShader(), SHADER_TEXT);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), vao);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDisable(GL_CULL_FACE);
    renderer->useShader(0);
}

// The owner wrote a degenerate orientation; a billboard draws facing the
// camera anyway, a plain batch draws nothing.
TEST_F(ParticleDraw, aBillboardFacesTheCameraWhateverItsOwnerWrote) {
    camera.setYaw(0.6);
    camera.setPitch(-0.4);
    camera.update();
    const Particle skewed{{0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0.5f, 0.5f}, {255, 255, 0, 255}, {0, 0}};
    WhiteBatch<ParticleGfx> plain(1, white);
    plain.initialize();
    plain.particles[0] = skewed;
    plain.draw();
    EXPECT_LT(target->pixel(kSize / 2, kSize / 2)[0], 40);

    WhiteBatch<BillboardGfx> board(1, white);
    board.initialize();
    board.particles[0] = skewed;
    board.draw();
    EXPECT_GT(target->pixel(kSize / 2, kSize / 2)[0], 200);
    const Vec3d& r = renderer->camRight;
    const Vec3d& u = renderer->camUp;
    EXPECT_EQ((std::array<float, 3>{board.particles[0].right[0], board.particles[0].right[1],
                                    board.particles[0].right[2]}),
              (std::array<float, 3>{float(r.x), float(r.y), float(r.z)}));
    EXPECT_EQ((std::array<float, 3>{board.particles[0].up[0], board.particles[0].up[1],
                                    board.particles[0].up[2]}),
              (std::array<float, 3>{float(u.x), float(u.y), float(u.z)}));
}

// Cells are picked from the atlas: a 2 x 1 atlas of red | blue shows blue
// for cell 1.
TEST_F(ParticleDraw, theAtlasCellChoosesTheTexels) {
    const GLuint atlas = scenegl::textureOf(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    class TwoCells : public ParticleGfx {
    public:
        explicit TwoCells(uint32_t t) : ParticleGfx(1, 503, 2, 1), tex(t) {}
        void initialize() override {
            ParticleGfx::initialize();
            textureId = tex;
        }
        uint32_t tex;
    } batch(atlas);
    batch.initialize();
    batch.particles[0] =
        Particle{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1}, {255, 255, 255, 255}, {0, 0}};
    batch.setParticleFrame(batch.particles[0], 1);
    batch.draw();
    const auto p = target->pixel(kSize / 2, kSize / 2);
    EXPECT_LT(p[0], 40);
    EXPECT_GT(p[2], 200);
    glDeleteTextures(1, &atlas);
}

// The shared vertex arrays can be released and made again.
TEST_F(ParticleDraw, destroyedBuffersAreMadeAgainByTheNextInitialize) {
    WhiteBatch<ParticleGfx> batch(1000, white);
    batch.initialize();
    fillGrid(batch);
    batch.destroyVBOs();
    EXPECT_EQ(gltest::takeGlError(), 0u);
    batch.initialize();
    EXPECT_EQ(scenegl::primitivesOf([&] { batch.draw(); }), 2000u);
}

}  // namespace
