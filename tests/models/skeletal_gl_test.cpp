/*
 * GL tests of drawing skeletal and recording models through ModelAccess handles. The SkeletalDraw
 * fixture sets up the shader manager, a 1x1 white texture and the projection and view matrices.
 * Tests then draw into an OffscreenTarget and probe its colour and object-id pixels. A ManualClock
 * drives the timers, so poses depend only on the time the test advances. RecordingModel replaces
 * GL drawing with a snapshot of what the handle set up, which lets the per-draw overrides be
 * compared with the model's state after the draw. The last test installs the generated pack,
 * renders a row of models and saves the result as a PNG.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gfx/image_pack.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "models/mesh.h"
#include "models/model_access.h"
#include "models/model_mgr.h"
#include "models/model_table.h"
#include "support/common/manual_clock.h"
#include "support/common/temp_dir.h"
#include "support/gl/gl_test_env.h"
#include "support/png/png_writer.h"
#include "two_bone_model.h"

namespace {

Matrix4x4 ortho(double l, double r, double b, double t) {
    Matrix4x4 m;
    m.values[0] = 2 / (r - l);
    m.values[5] = 2 / (t - b);
    m.values[10] = -0.1;
    m.values[12] = -(r + l) / (r - l);
    m.values[13] = -(t + b) / (t - b);
    return m;
}

// Stores the side, up and negated forward vectors as rows, writing them at c*4+r into the
// column-major array. The translation is each row dotted with the eye; the third term has a
// positive sign because that row is -f. If upRef is parallel to the view direction, the cross
// product is zero and no usable side vector results.
Matrix4x4 lookAt(const Vec3d& eye, const Vec3d& target, const Vec3d& upRef) {
    const Vec3d f = (target - eye).normalized();
    const Vec3d s = f.cross(upRef).normalized();
    const Vec3d u = s.cross(f);
    Matrix4x4 m;
    const double rows[3][3] = {{s.x, s.y, s.z}, {u.x, u.y, u.z}, {-f.x, -f.y, -f.z}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m.values[c * 4 + r] = rows[r][c];
        }
    }
    m.values[12] = -s.dot(eye);
    m.values[13] = -u.dot(eye);
    m.values[14] = f.dot(eye);
    return m;
}

// A model that only records what a handle hands it while drawing.
class RecordingModel : public Model {
public:
    // Two plain meshes, so getMeshTexture(0) and getMeshTexture(1) both have a mesh to read.
    RecordingModel() : Model(true) {
        addMesh(new Mesh(true));
        addMesh(new Mesh(true));
    }
    // Only sets the flag, so no GL resources are made for this model.
    void initialize() override { initialized = true; }
    // Captures the colour, textures and shadow degrade in force during the draw. Tests compare
    // these with the values the model holds once the handle is done.
    void draw() override {
        ++draws;
        drawnColour = getColour();
        drawnTextures = {getMeshTexture(0), getMeshTexture(1)};
        drawnDegrade = getShadowDegrade();
    }
    // Keeps the pointer it is given, so a test can check that a child receives the parent's own
    // bone array.
    void setBones(const Matrix4x4* given) override { bones = given; }
    int draws = 0;
    const Matrix4x4* bones = nullptr;
    Colour drawnColour{};
    std::array<uint32_t, 2> drawnTextures{};
    float drawnDegrade = 0.0f;
};

class SkeletalDraw : public GlShaderTest {
protected:
    // The white texture is used as the texture override, so a pixel is lit because of geometry and
    // not because of the mesh's image. NEAREST filters are needed: the default minifying filter
    // uses mipmaps, and without them this one-level texture would be incomplete.
    void SetUp() override {
        GlShaderTest::SetUp();
        renderer = ShaderMgr::instance();
        renderer->setShadowPass(false);
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        const uint8_t pixel[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        // Resets the pass again, because an assertion that fails mid-test can return while the
        // shadow pass is still on.
        renderer->setShadowPass(false);
        glDeleteTextures(1, &white);
        GlShaderTest::TearDown();
    }
    // Replaces the top of the projection stack and the view matrix, selects the model stack before
    // resetting its top to identity, and only then calls updateMatrices to apply them.
    void setMatrices(const Matrix4x4& projection, const Matrix4x4& view) {
        renderer->projectionStack.top() = projection;
        renderer->viewMatrix = view;
        renderer->selectModelStack();
        renderer->modelStack.top() = Matrix4x4();
        renderer->updateMatrices();
    }

    ShaderMgr* renderer = nullptr;
    uint32_t white = 0;
};

// World point to pixel for the ortho view x -2..2, y -0.5..3.5 on 200 x 200.
std::array<int, 2> toPixel(double x, double y) {
    // Example: the world point (0, 0.5) maps to pixel (100, 50). Larger y gives a larger row
    // index, the same row order as the pixel reads.
    return {static_cast<int>((x + 2.0) / 4.0 * 200), static_cast<int>((y + 0.5) / 4.0 * 200)};
}

bool litAt(const OffscreenTarget& target, double x, double y) {
    const auto p = toPixel(x, y);
    // A pixel counts as lit when its red channel is above 60 of 255.
    return target.pixel(p[0], p[1])[0] > 60;
}

TEST_F(SkeletalDraw, aTwoBoneModelBendsWithItsAnimationTime) {
    ManualClock clock;
    // With the white override and a black clear colour, only the bones' geometry lights pixels.
    auto model = makeTwoBoneModel(1, false);  // the upper bone turns 90 degrees over 1 s
    ModelAccess handle(model.get(), 7);
    handle.setTextureOverride(white);
    handle.setAnimation(0);
    OffscreenTarget target(200, 200);
    setMatrices(ortho(-2, 2, -0.5, 3.5), Matrix4x4());

    struct Probe {
        double t;
        bool upright;
    };
    // The third probe goes back to t = 0, checking that the animation time can be set backwards
    // and the pose follows it.
    for (const Probe probe : {Probe{0.0, true}, Probe{1.0, false}, Probe{0.0, true}}) {
        target.clear(0, 0, 0, 1);
        handle.setAnimationTime(probe.t);
        testing::internal::CaptureStderr();  // the mesh's own image is not loaded here
        handle.draw();
        testing::internal::GetCapturedStderr();
        glFinish();
        SCOPED_TRACE(probe.t);
        EXPECT_TRUE(litAt(target, 0.0, 0.5));  // the lower bone never moves
        // At t = 1 the upper bone has turned to the left, so exactly one of the points (0, 1.8)
        // and (-0.8, 1.0) is lit. The point on the right, (0.8, 1.0), stays dark in every pose.
        EXPECT_EQ(litAt(target, 0.0, 1.8), probe.upright);
        EXPECT_EQ(litAt(target, -0.8, 1.0), !probe.upright);
        EXPECT_FALSE(litAt(target, 0.8, 1.0));
        const auto p = toPixel(0.0, 0.5);
        // The object-id buffer holds the id the handle was built with.
        EXPECT_EQ(target.objId(p[0], p[1]), 7u);
        EXPECT_EQ(gltest::takeGlError(), 0u);
    }
    // After drawing, the shared model is back on its own timer.
    EXPECT_EQ(model->currentTimer, &model->timer);
}

// One frame poses a skeletal model once: the main pass draws the pose its
// shadow pass evaluated, though the handle's timer moved on between them.
// The next frame poses it afresh; a main pass with no shadow pass before it,
// a second draw, or a change of animation in between evaluate as before.
TEST_F(SkeletalDraw, theMainPassDrawsThePoseItsShadowPassEvaluated) {
    ManualClock clock;
    auto model = makeTwoBoneModel(2, false);  // animation 0: 90 degrees over 1 s
    ModelAccess handle(model.get(), 7);
    handle.setTextureOverride(white);
    handle.setAnimation(0);
    OffscreenTarget target(200, 200);
    setMatrices(ortho(-2, 2, -0.5, 3.5), Matrix4x4());
    // Bone matrix 1 is the one that moves; comparing it exactly tells whether a draw evaluated the
    // pose again.
    const auto upperBone = [&] { return model->getBoneMatrix(1); };
    const auto same = [](const Matrix4x4& a, const Matrix4x4& b) {
        return std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values));
    };
    // Turns the shadow pass off again after each draw, so every draw starts from the main-pass
    // state.
    const auto draw = [&](bool shadowPass) {
        target.clear(0, 0, 0, 1);
        renderer->setShadowPass(shadowPass);
        testing::internal::CaptureStderr();  // the mesh's own image is not loaded here
        handle.draw();
        testing::internal::GetCapturedStderr();
        renderer->setShadowPass(false);
        glFinish();
    };

    draw(true);
    const Matrix4x4 upright = upperBone();
    // 0.9 s of the 1 s animation passes, yet the main pass must still show the upright pose its
    // shadow pass evaluated.
    clock.advance(900);
    draw(false);
    EXPECT_TRUE(litAt(target, 0.0, 1.8)) << "the shadow pass's upright pose";
    EXPECT_FALSE(litAt(target, -0.8, 1.0));
    EXPECT_TRUE(same(upperBone(), upright));

    // A second shadow pass starts a new frame and evaluates at 0.9 s, which gives a bent pose.
    draw(true);
    const Matrix4x4 bent = upperBone();
    EXPECT_FALSE(same(bent, upright)) << "a new frame poses afresh";
    draw(false);
    EXPECT_TRUE(same(upperBone(), bent));
    EXPECT_FALSE(litAt(target, 0.0, 1.8));

    // This main pass has no shadow pass before it, so it evaluates at the later time instead of
    // reusing the bent pose.
    clock.advance(50);
    draw(false);
    EXPECT_FALSE(same(upperBone(), bent)) << "a second main-pass draw evaluates";

    draw(true);
    const Matrix4x4 kept = upperBone();
    // Switching the animation between the shadow pass and the main pass forces the main pass to
    // evaluate.
    handle.setAnimation(1);
    clock.advance(500);
    draw(false);
    EXPECT_FALSE(same(upperBone(), kept)) << "another animation is evaluated";
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

// A draw uploads the bone matrices its vertices name (ids 0 and 1 here) to
// the program of its pass and leaves the rest of "u_bones" as it was: no
// vertex reads them, and 150 products a draw cost more than the drawing.
TEST_F(SkeletalDraw, aDrawUploadsOnlyTheBonesItsVerticesName) {
    auto model = makeTwoBoneModel(1, false);
    ModelAccess handle(model.get(), 7);
    handle.setTextureOverride(white);
    handle.setAnimation(0);
    OffscreenTarget target(64, 64);
    setMatrices(ortho(-2, 2, -0.5, 3.5), Matrix4x4());
    // A recognisable pattern is written directly into three bone slots of each program, without
    // binding the program. Afterwards a slot either still holds the pattern or has been
    // overwritten.
    const std::array<float, 16> mark{7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0};
    for (const bool shadowPass : {false, true}) {
        SCOPED_TRACE(shadowPass ? "shadow pass" : "main pass");
        const auto& table = shadowPass ? renderer->shadowPrograms : renderer->programs;
        // at() throws if no bone-shader program is registered for the pass.
        const GLuint program = table.at(BoneMesh::kBoneShader).program;
        const auto bone = [&](int id) {
            return glGetUniformLocation(program, ("u_bones[" + std::to_string(id) + "]").c_str());
        };
        for (const int id : {1, 2, 149}) {
            glProgramUniformMatrix4fv(program, bone(id), 1, GL_FALSE, mark.data());
        }
        renderer->setShadowPass(shadowPass);
        testing::internal::CaptureStderr();  // the mesh's own image is not loaded here
        handle.draw();
        testing::internal::GetCapturedStderr();
        renderer->setShadowPass(false);
        for (const int id : {1, 2, 149}) {
            std::array<float, 16> held{};
            glGetUniformfv(program, bone(id), held.data());
            // Only slot 1 is rewritten. Slots 2 and 149 keep the pattern because no vertex names
            // those bones.
            EXPECT_EQ(held == mark, id != 1) << "u_bones[" << id << "]";
        }
    }
    EXPECT_EQ(gltest::takeGlError(), 0u);
}

TEST_F(SkeletalDraw, aLoopingAnimationRestartsAtTheFirstDrawPastItsEnd) {
    ManualClock clock;
    auto model = makeTwoBoneModel(2, false);
    // Two handles share one model: one loops animation 1 (2 s) and one plays it once.
    ModelAccess looping(model.get(), -1);
    looping.setAnimation(1);  // 2 s
    ModelAccess once(model.get(), -1);
    once.playAnimationOnce(1);
    OffscreenTarget target(16, 16);
    setMatrices(ortho(-2, 2, -0.5, 3.5), Matrix4x4());
    testing::internal::CaptureStderr();
    looping.draw();
    once.draw();
    // 2.1 s moves both handles past the animation's end.
    clock.advance(2100);
    looping.draw();
    once.draw();
    testing::internal::GetCapturedStderr();
    // The looping handle's timer is back at 0, not at 0.1 s, so the restart happens at this draw
    // and not at the moment the end was reached.
    EXPECT_DOUBLE_EQ(looping.animationTimer.getSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(once.animationTimer.getSeconds(), 2.1);
    EXPECT_TRUE(once.isAnimationFinished());
    EXPECT_FALSE(looping.isAnimationFinished());
}

TEST_F(SkeletalDraw, aHandlesColoursAndTextureLastOnlyForItsDraw) {
    RecordingModel model;
    model.setColour({0.5f, 0.5f, 0.5f, 1.0f});
    model.getMesh(0)->setTexture(11);
    model.getMesh(1)->setTexture(22);
    ModelAccess handle(&model, -1);
    // The handle's colour multiplies the model's colour component by component: (0.5, 0.5, 0.5, 1)
    // times (1, 0, 0, 0.5) gives (0.5, 0, 0, 0.5).
    handle.colour = {1.0f, 0.0f, 0.0f, 0.5f};
    handle.setTextureOverride(33);
    handle.draw();
    ASSERT_EQ(model.draws, 1);
    EXPECT_EQ(model.drawnColour, (Model::Colour{0.5f, 0.0f, 0.0f, 0.5f}));
    // The override applies to both meshes during the draw. Afterwards the model's colour and each
    // mesh's texture are as they were before.
    EXPECT_EQ(model.drawnTextures, (std::array<uint32_t, 2>{33, 33}));
    EXPECT_EQ(model.getColour(), (Model::Colour{0.5f, 0.5f, 0.5f, 1.0f}));
    // Each mesh gets its own texture back, not the first mesh's.
    EXPECT_EQ(model.getMeshTexture(0), 11u);
    EXPECT_EQ(model.getMeshTexture(1), 22u);
}

TEST_F(SkeletalDraw, thePulseColourFollowsThePulseTimer) {
    ManualClock clock;
    RecordingModel model;
    ModelAccess handle(&model, -1);
    handle.setPulsing(true);
    // 500 ms into the pulse the drawn red is 1.3 and the drawn blue is 1.0, while the model's
    // stored colour stays white.
    clock.advance(500);
    handle.draw();
    EXPECT_NEAR(model.drawnColour[0], 1.3f, 1e-6);
    EXPECT_NEAR(model.drawnColour[2], 1.0f, 1e-6);
    EXPECT_EQ(model.getColour(), (Model::Colour{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(SkeletalDraw, theShadowPassSkipsHandlesThatCastNoShadow) {
    RecordingModel model;
    model.setShadowDegrade(0.9f);
    ModelAccess handle(&model, -1);
    handle.shadowDegrade = 0.3f;
    handle.castsShadow = false;
    renderer->setShadowPass(true);
    // With castsShadow off, the shadow pass never calls the model's draw.
    handle.draw();
    EXPECT_EQ(model.draws, 0);
    EXPECT_FLOAT_EQ(model.getShadowDegrade(), 0.9f);
    handle.castsShadow = true;
    handle.draw();
    EXPECT_EQ(model.draws, 1);
    // After a shadow-pass draw, the model's stored degrade is still its own 0.9.
    EXPECT_FLOAT_EQ(model.getShadowDegrade(), 0.9f);
    renderer->setShadowPass(false);
    handle.draw();
    EXPECT_EQ(model.draws, 2);
    // In the main pass, the model sees the handle's degrade of 0.3 while it draws.
    EXPECT_FLOAT_EQ(model.drawnDegrade, 0.3f);
}

// Children hang at their attach bones and take the parent's pose; while the
// greeting plays, those at the first four points are left out, and a point
// without a bone never shows its child.
TEST_F(SkeletalDraw, childrenDrawWithTheParentsBonesButNotInTheHandsWhileGreeting) {
    auto model = makeTwoBoneModel(2, false);
    // Points 0 and 5 hang at bone 1. Point 9 gets no bone, so its child must never be drawn.
    model->setAttachBone(0, 1);
    model->setAttachBone(5, 1);
    // GREET maps to animation 1, so playing animation 1 counts as greeting.
    ASSERT_TRUE(model->setCharAnimIndex(static_cast<int>(CharAnimType::GREET), 1));
    RecordingModel hand;
    RecordingModel worn;
    RecordingModel loose;
    ModelAccess parent(model.get(), 7);
    ASSERT_TRUE(parent.attachModel(0, &hand));
    ASSERT_TRUE(parent.attachModel(5, &worn));
    ASSERT_TRUE(parent.attachModel(9, &loose));
    OffscreenTarget target(16, 16);
    setMatrices(ortho(-2, 2, -0.5, 3.5), Matrix4x4());

    parent.setAnimation(0);
    parent.draw();
    EXPECT_EQ(hand.draws, 1);
    EXPECT_EQ(worn.draws, 1);
    EXPECT_EQ(loose.draws, 0);
    // Each child receives the parent's bone array pointer itself, not a copy.
    EXPECT_EQ(hand.bones, model->getBones());
    EXPECT_EQ(worn.bones, model->getBones());

    parent.setAnimation(1);
    parent.draw();
    // Point 0 lies among the first four points, so it is hidden while greeting; point 5 lies
    // outside them and is still drawn.
    EXPECT_EQ(hand.draws, 1) << "hidden while greeting";
    EXPECT_EQ(worn.draws, 2);

    // A parent that casts no shadow takes its children out of the shadow pass.
    parent.castsShadow = false;
    renderer->setShadowPass(true);
    parent.draw();
    renderer->setShadowPass(false);
    // The parent casts no shadow, so the worn child's draw count does not change in the shadow
    // pass.
    EXPECT_EQ(worn.draws, 2);
}

// The generated pack, drawn as the game would: a row of a house, a tree, a
// character and the 3D cursor, saved as a picture for a person to look at.
TEST_F(SkeletalDraw, aRowOfGeneratedModelsIsDrawnAndSaved) {
    TempDir appData;
    // Pointing XDG_DATA_HOME at the temporary directory keeps the pack install inside it.
    ScopedEnv dataHome("XDG_DATA_HOME", appData.path().c_str());
    testing::internal::CaptureStderr();
    loadAndSendAllImages();
    // The pack is installed on its own thread, which is joined before any result is checked.
    std::thread loader([&] { modelMgr->installPack(EQ_CONTENT_DIR, appData.path() + "/"); });
    loader.join();
    const std::string loadErrors = testing::internal::GetCapturedStderr();
    // Errors from loading are collected in modelLoadError, and the captured stderr is printed
    // alongside them.
    ASSERT_TRUE(modelLoadError.empty()) << modelLoadError.get() << loadErrors;
    for (int id = 0; id < kModelCount; ++id) {
        // Models the install has not already initialized are initialized here, on the thread that
        // owns the GL context.
        if (!ModelMgr::isModelInitialized(id)) {
            ASSERT_TRUE(modelMgr->initModel(id)) << id;
        }
    }
    EXPECT_TRUE(modelMgr->isAllInitialized());
    EXPECT_EQ(gltest::takeGlError(), 0u);

    LightMgr::instance()->initialize();
    Light* front = LightMgr::instance()->addLight(Vec3d(6, 14, 30));
    LightMgr::instance()->upload();
    const int width = 640;
    const int height = 360;
    OffscreenTarget target(width, height);
    target.clear(0.25f, 0.3f, 0.4f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    Matrix4x4 projection;
    // A frustum 1.8 wide by 1.0 high roughly matches the 640 x 360 target, with near plane 1 and
    // far plane 100.
    ShaderMgr::frustumMatrix(projection, -0.9, 0.9, -0.5, 0.5, 1.0, 100.0);
    setMatrices(projection, lookAt(Vec3d(0, 4.5, 17), Vec3d(0, 2.2, 0), Vec3d(0, 1, 0)));

    struct Placed {
        int id;
        Vec3d position;
        double scale;
    };
    const Placed row[] = {{276, {-7.5, 0, -3}, 0.8},
                          {218, {-1.5, 0, 0}, 1.0},
                          {147, {2.0, 0, 2}, 1.6},
                          {65, {5.5, 0.5, 2}, 1.5}};
    std::vector<ModelAccess> handles;
    // Reserved: a copied handle starts at the origin again.
    handles.reserve(std::size(row));
    for (size_t i = 0; i < std::size(row); ++i) {
        // Object ids are the row position plus one, so ids 1 to 4 can be counted separately in the
        // id buffer.
        handles.emplace_back(row[i].id, static_cast<int32_t>(i + 1));
        handles.back().setPosition(row[i].position);
        handles.back().setScale(row[i].scale, row[i].scale, row[i].scale);
    }
    // The third handle is model 147. It is put 0.05 s into animation 1 so it is drawn in
    // mid-stride.
    handles[2].setAnimation(1);  // the character mid-stride
    handles[2].setAnimationTime(0.05);
    for (ModelAccess& handle : handles) {
        handle.draw();
    }
    glFinish();
    glDisable(GL_DEPTH_TEST);
    LightMgr::instance()->removeLight(front);
    EXPECT_EQ(gltest::takeGlError(), 0u);

    // Every model shows up under its own object id.
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 3);
    // Sized 5 so that the index equals the id; index 0 is unused.
    std::array<int, 5> idPixels{};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto p = target.pixel(x, y);
            // Rows are stored in reverse order of y, so the target's last row becomes the PNG's
            // first.
            uint8_t* out = &rows[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            const uint32_t id = target.objId(x, y);
            if (id >= 1 && id <= 4) {
                ++idPixels[id];
            }
        }
    }
    for (int id = 1; id <= 4; ++id) {
        // Each model must cover more than 200 of the 230400 pixels under its own id.
        EXPECT_GT(idPixels[static_cast<size_t>(id)], 200) << "model " << row[id - 1].id;
    }
    const std::string png = "generated_model_row.png";
    // The PNG is written to the working directory with 3 channels, and its name is printed for a
    // person to find.
    ASSERT_TRUE(writePng(png, width, height, 3, rows.data()));
    std::cout << "picture: " << png << std::endl;
}

}  // namespace
