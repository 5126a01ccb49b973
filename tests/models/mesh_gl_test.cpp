/*
 * Draws meshes and models into a 64 by 64 offscreen target, then checks the pixels, depth values,
 * bone uniform, colour stack, stderr text and GL errors that result. The MeshGl fixture gives the
 * shared ShaderMgr an identity model stack and a white colour, and makes the target and a 2 by 2
 * texture of one colour. prepare() initialises a model and hands it that texture before any draw.
 * An untransformed quad from fillQuad or fillSkinnedQuad covers pixels 16 to 48 on each axis, so a
 * pixel just inside or outside that square shows where the mesh went. The last tests cover what
 * initialised meshes still allow: writing records, transforms, saves and draws without buffers.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gfx/shader_mgr.h"
#include "models/bone_mesh.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_model.h"
#include "models/skeleton.h"
#include "support/gl/gl_test_env.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr int kSize = 64;
// All four texels share this colour, so whatever texture coordinate a pixel samples, isTexel can
// compare it against this one value.
const std::array<uint8_t, 4> kTexel{200, 40, 90, 255};

// A quad from (-0.5, -0.5) to (0.5, 0.5) at z = 0, counter-clockwise toward
// +z, texture coordinates over the whole texture. With identity matrices it
// covers the middle half of the target.
void fillQuad(Mesh& mesh) {
    const float p[12] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    // The twelve floats are four xyz positions, so allocateVertices(4) holds 4 times 3 floats.
    // Normals below use the same layout, and texture coordinates use two floats per vertex.
    std::copy(p, p + 12, mesh.allocateVertices(4));
    float* n = mesh.allocateNormals(4);
    for (int i = 0; i < 4; ++i) {
        n[i * 3] = 0;
        n[i * 3 + 1] = 0;
        n[i * 3 + 2] = 1;
    }
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::copy(uv, uv + 8, mesh.allocateTexCoords(4));
    // Two triangles, 0-1-2 and 0-2-3, both wind counter-clockwise like the corners they join.
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    std::copy(idx, idx + 6, mesh.allocateIndices(6));
    // Shadow coordinates far outside the shadow map: the quad is fully lit.
    Matrix4x4 outside;
    outside.values[12] = 5;
    mesh.setShadowMatrix(outside);
}

// Every vertex follows bone 0 alone.
void fillSkinnedQuad(BoneMesh& mesh) {
    fillQuad(mesh);
    // Each vertex has four bone slots: 4 vertices times 4 slots gives 16 ids and 16 weights.
    int32_t* ids = mesh.allocateBoneIds(16);
    float* weights = mesh.allocateBoneWeights(16);
    for (int v = 0; v < 4; ++v) {
        for (int k = 0; k < 4; ++k) {
            ids[v * 4 + k] = 0;
            // With weight 1 on slot 0 and 0 on the others, the skinned position is exactly bone
            // 0's transform of the rest position.
            weights[v * 4 + k] = k == 0 ? 1.0f : 0.0f;
        }
    }
}

class MeshGl : public GlShaderTest {
protected:
    void SetUp() override {
        GlShaderTest::SetUp();
        // A fatal failure in the base setup ends SetUp here, so no GL objects are made on a
        // fixture that is not ready.
        if (HasFatalFailure()) {
            return;
        }
        renderer = ShaderMgr::instance();
        renderer->selectModelStack();
        renderer->loadIdentity();
        renderer->setColorRgba(1, 1, 1, 1);
        target = std::make_unique<OffscreenTarget>(kSize, kSize);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::array<uint8_t, 16> texels{};
        for (int i = 0; i < 4; ++i) {
            std::copy(kTexel.begin(), kTexel.end(), texels.begin() + i * 4);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The default minifying filter uses mipmaps, and this texture has only level 0. Without
        // GL_NEAREST it would be incomplete and sample black. Nearest filtering also keeps the
        // texel colour exact.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Unbinding leaves the texture unit as it was; the model gets the texture by name through
        // setTexture.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        target.reset();
        glDeleteTextures(1, &texture);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GlShaderTest::TearDown();
    }

    // Pixel at normalised device coordinates (x, y).
    [[nodiscard]] std::array<uint8_t, 4> at(double x, double y) const {
        // Normalised coordinates map to pixels by truncation. For example, x = 0.4 gives (1.4 / 2)
        // * 64 = 44.8, which is pixel 44, and y = -0.4 gives pixel 19. x = 1 would give 64, one
        // past the last pixel.
        return target->pixel(static_cast<int>((x + 1) / 2 * kSize),
                             static_cast<int>((y + 1) / 2 * kSize));
    }
    [[nodiscard]] bool isTexel(const std::array<uint8_t, 4>& p) const {
        for (int i = 0; i < 4; ++i) {
            // Two levels of slack per channel absorb rounding when the texel passes through colour
            // multiplication.
            if (std::abs(int(p[i]) - int(kTexel[i])) > 2) {
                return false;
            }
        }
        return true;
    }
    // Initialises the model quietly (no image table in tests) and gives it the test texture.
    void prepare(Model& model) {
        // Only a line that mentions glGetError fails the test; anything else initialize prints is
        // swallowed.
        CaptureStderr();
        model.initialize();
        const std::string out = GetCapturedStderr();
        EXPECT_EQ(out.find("glGetError"), std::string::npos) << out;
        model.setTexture(texture);
    }

    ShaderMgr* renderer = nullptr;
    std::unique_ptr<OffscreenTarget> target;
    GLuint texture = 0;
};

TEST_F(MeshGl, texturedQuadDrawsItsTextureAndBalancesTheColourStack) {
    Model model(new Mesh(false), false);
    fillQuad(*model.getMesh(0));
    prepare(model);
    target->clear(0, 0, 0, 1);
    const size_t depth = renderer->colorStack.size();
    renderer->setColorRgba(0.25, 0.5, 0.75, 1);
    // The current colour (0.25, 0.5, 0.75) does not tint the quad, which still shows the plain
    // texel below. After the draw, the stack depth and the caller's colour are back to what they
    // were.
    model.draw();
    EXPECT_EQ(renderer->colorStack.size(), depth);
    const ColorRgba after = renderer->getColor();
    EXPECT_EQ(after.r, 0.25f);
    EXPECT_EQ(after.g, 0.5f);
    EXPECT_TRUE(isTexel(at(0, 0)));
    EXPECT_TRUE(isTexel(at(0.4, -0.4)));
    // Pixel (56, 56) lies outside the quad's 16 to 48 square, so it keeps the clear colour.
    EXPECT_EQ(at(0.75, 0.75), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

TEST_F(MeshGl, modelColourTintsTheTexture) {
    Model model(new Mesh(false), false);
    fillQuad(*model.getMesh(0));
    prepare(model);
    model.setColour({0.5f, 1.0f, 0.0f, 1.0f});
    target->clear(0, 0, 0, 1);
    model.draw();
    const auto p = at(0, 0);
    // The texel (200, 40, 90) times the model colour (0.5, 1, 0) gives (100, 40, 0).
    EXPECT_NEAR(p[0], 100, 2);
    EXPECT_NEAR(p[1], 40, 2);
    EXPECT_EQ(p[2], 0);
}

TEST_F(MeshGl, boneZeroMovesTheSkinnedMesh) {
    auto* mesh = new BoneMesh(false);
    fillSkinnedQuad(*mesh);
    Model model(mesh, false);
    prepare(model);
    std::array<Matrix4x4, BoneMesh::kMaxBones> bones;

    target->clear(0, 0, 0, 1);
    // Default-constructed matrices leave the quad in place, covering x from -0.5 to 0.5: -0.3 is
    // inside and 0.7 is outside.
    model.setBones(bones.data());
    model.draw();
    EXPECT_TRUE(isTexel(at(-0.3, 0)));
    EXPECT_FALSE(isTexel(at(0.7, 0)));

    // The array changes after setBones without a second call, and the next draw follows the
    // change, so the model reads the bones through the pointer at draw time. values[12] moves x by
    // 0.5, putting the quad at 0 to 1.
    bones[0].values[12] = 0.5;
    target->clear(0, 0, 0, 1);
    model.draw();
    EXPECT_FALSE(isTexel(at(-0.3, 0)));
    EXPECT_TRUE(isTexel(at(0.7, 0)));
    EXPECT_TRUE(isTexel(at(0.2, 0)));
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

TEST_F(MeshGl, offsetMatrixAppliesBeforeTheBoneMatrix) {
    auto* mesh = new BoneMesh(false);
    fillSkinnedQuad(*mesh);
    Matrix4x4 down;
    down.values[13] = -0.5;
    // values[13] moves y by -0.5, so with default bone matrices the quad spans y from -1 to 0:
    // -0.7 is inside and 0.3 is outside.
    mesh->setOffsetMatrix(0, down);
    Model model(mesh, false);
    prepare(model);
    std::array<Matrix4x4, BoneMesh::kMaxBones> bones;
    model.setBones(bones.data());
    target->clear(0, 0, 0, 1);
    model.draw();
    EXPECT_TRUE(isTexel(at(0, -0.7)));
    EXPECT_FALSE(isTexel(at(0, 0.3)));
}

TEST_F(MeshGl, skinnedMeshUploadsBonesOnlyOnceItHasThem) {
    auto* mesh = new BoneMesh(false);
    fillSkinnedQuad(*mesh);
    Model model(mesh, false);
    prepare(model);
    const GLuint program = renderer->getProgram(BoneMesh::kBoneShader);
    const GLint location = glGetUniformLocation(program, "u_bones");
    ASSERT_GE(location, 0);
    const int previous = renderer->currentShader();
    // glUniform writes to the program in use, so the bone shader is made current to plant the
    // marker 7. The previous shader is then restored so the renderer's record matches GL.
    renderer->useShader(BoneMesh::kBoneShader);
    float marker[16] = {};
    marker[0] = 7;
    glUniformMatrix4fv(location, 1, GL_FALSE, marker);
    renderer->useShader(previous);

    target->clear(0, 0, 0, 1);
    model.draw();
    float seen[16] = {};
    glGetUniformfv(program, location, seen);
    // A draw before any setBones leaves the marker in place, so no bone data is uploaded until the
    // model has bones.
    EXPECT_EQ(seen[0], 7.0f);

    std::array<Matrix4x4, BoneMesh::kMaxBones> bones;
    bones[0].values[0] = 3;
    model.setBones(bones.data());
    model.draw();
    glGetUniformfv(program, location, seen);
    // After setBones, the first float of the first bone matrix, 3, reaches the uniform.
    EXPECT_EQ(seen[0], 3.0f);
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

TEST_F(MeshGl, shadowPassPosesTheSkinnedMeshWithItsOwnProgram) {
    auto* mesh = new BoneMesh(false);
    fillSkinnedQuad(*mesh);
    Model model(mesh, false);
    prepare(model);
    std::array<Matrix4x4, BoneMesh::kMaxBones> bones;
    bones[0].values[12] = 0.5;
    model.setBones(bones.data());

    target->clear(0, 0, 0, 1);
    // Depth testing is on only around the shadow draw, so that depth is written; it is turned off
    // again so later tests start from the same state.
    glEnable(GL_DEPTH_TEST);
    renderer->setShadowPass(true);
    model.draw();
    renderer->setShadowPass(false);
    glDisable(GL_DEPTH_TEST);
    // The depth lands where the bone put the quad.
    EXPECT_NEAR(target->depth(kSize * 85 / 100, kSize / 2), 0.5f, 1e-3);
    EXPECT_EQ(target->depth(kSize * 35 / 100, kSize / 2), 1.0f);
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

TEST_F(MeshGl, initialisedMeshGivesUpItsArraysOutsideDevelopment) {
    Mesh mesh(false);
    fillQuad(mesh);
    CaptureStderr();
    mesh.initialize();
    GetCapturedStderr();
    EXPECT_TRUE(mesh.isInitialized());
    // A non-development mesh drops its vertex array on initialize but keeps its count of 4. The
    // record it still returns has type 1 and no payload, and rotateY is refused with a second
    // message.
    EXPECT_EQ(mesh.getVertices(), nullptr);
    EXPECT_EQ(mesh.getNumVertices(), 4u);
    CaptureStderr();
    BinaryData record = mesh.getBinary();
    mesh.rotateY(90);
    EXPECT_EQ(GetCapturedStderr(),
              "Mesh error: cannot generate binary after initialization\n"
              "Mesh error: cannot transform initialized model outside development\n");
    EXPECT_EQ(record.getType(), 1u);
    EXPECT_EQ(record.size(), 0u);
    EXPECT_NE(mesh.getVao(), 0u);
    // terminate frees the vertex array object, yet the mesh still reports itself initialised.
    mesh.terminate();
    EXPECT_EQ(mesh.getVao(), 0u);
    EXPECT_TRUE(mesh.isInitialized());
}

TEST_F(MeshGl, developmentMeshesStayWritableAfterInitialisation) {
    BoneMesh mesh(true);
    fillSkinnedQuad(mesh);
    const BinaryData before = mesh.getBinary();
    CaptureStderr();
    mesh.initialize();
    // A second initialize is accepted; the development mesh keeps its bone ids and still writes
    // the same bytes as before.
    mesh.initialize();
    GetCapturedStderr();
    ASSERT_NE(mesh.getBoneIds(), nullptr);
    EXPECT_TRUE(mesh.getBinary() == before);
    // A transform of an initialised development mesh rebuilds its GL objects.
    CaptureStderr();
    mesh.translate({0.25, 0, 0});
    GetCapturedStderr();
    EXPECT_TRUE(mesh.isInitialized());
    EXPECT_NE(mesh.getVao(), 0u);
    // Vertex 0 started at x = -0.5 and moved by 0.25, so it reads -0.25.
    EXPECT_FLOAT_EQ(mesh.getVertex(0).x, -0.25f);
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

// Saves an initialised model over an existing file: the save must fail with
// the mesh's line and then the model's refusal ending in the path, and leave
// the file as it was.
void expectRefusedSaveKeepsTheFile(Model& model, const char* fileName, const std::string& refusal) {
    const auto path = std::filesystem::temp_directory_path() / fileName;
    { std::ofstream(path) << "keep me"; }
    CaptureStderr();
    EXPECT_FALSE(model.saveToFile(path.string()));
    EXPECT_EQ(GetCapturedStderr(),
              "Mesh error: cannot generate binary after initialization\n" + refusal +
                  path.string() + "\n");
    std::ifstream in(path);
    std::string contents;
    std::getline(in, contents);
    EXPECT_EQ(contents, "keep me");
    // Removing the file lets a rerun start without it.
    std::filesystem::remove(path);
}

TEST_F(MeshGl, saveToFileRefusesWhenAMeshHasNoData) {
    Model model(new Mesh(false), false);
    fillQuad(*model.getMesh(0));
    prepare(model);
    expectRefusedSaveKeepsTheFile(model, "eq_models_refused_save.tle",
                                  "Model error: not saved, a mesh has no data to write: ");
}

TEST_F(MeshGl, skeletalSaveRefusesOnceItsMeshesHaveNoData) {
    SkeletalModel model(false);
    fillQuad(*model.createMesh());
    Skeleton& skeleton = model.getSkeleton();
    // The bone added with the first bone as its argument takes mesh index 0.
    skeleton.addBone(skeleton.addBone(nullptr))->addMeshIndex(0);
    CaptureStderr();
    model.initialize();
    GetCapturedStderr();
    expectRefusedSaveKeepsTheFile(model, "eq_models_refused_skeletal_save.tle",
                                  "SkeletalModel error: not saved, no data to write: ");
}

TEST_F(MeshGl, drawingAnUninitialisedMeshOnlyReportsIt) {
    Mesh mesh(true);
    fillQuad(mesh);
    const int shader = renderer->currentShader();
    CaptureStderr();
    // A development mesh that was never initialised has no buffers, so the draw only prints its
    // message, keeps the current shader and raises no GL error.
    mesh.draw();
    EXPECT_EQ(GetCapturedStderr(), "Mesh error: tried to setup draw with bad buffer id\n");
    EXPECT_EQ(renderer->currentShader(), shader);
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

}  // namespace
