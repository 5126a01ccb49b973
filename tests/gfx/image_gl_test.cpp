/*
 * Tests image loading and Image2dGfx drawing in a live GL context. The first test walks the whole
 * load once: loadEarlyImages uploads the pack7 ids, loadImagePack reads pack9, sendImageToGfx
 * uploads one id per call, and freeImages deletes the textures. EarlyImagesGl writes small pack7
 * files into temporary folders to check per-record upload and its errors. Image2dGl draws a 2 x 2
 * texture into an offscreen target and probes colour and object id at fractions of the target.
 */
#include "gfx/camera.h"
#include "gfx/image2d_gfx.h"
#include "gfx/image_pack.h"
#include "gfx/image_table.h"
#include "gfx/pack_test_folders.h"
#include "gfx/shader_mgr.h"
#include "support/gl/gl_test_env.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <thread>

namespace {

using Colour = std::array<uint8_t, 4>;

// The camera's widest aspect, so the view shows the target undistorted.
constexpr int kWidth = 320;
// 320 x 180 is 16:9.
constexpr int kHeight = 180;

// Image loading runs once per process; every step of it is checked here.
TEST(ImageGl, uploadsEarlyThenAllImagesOneIdPerCall) {
    ASSERT_TRUE(gltest::ensureShaders());
    PackTestFolders folders;  // keeps the cache out of the user's own folder
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
    // Clearing the error first means that only this load can set it.
    imageLoadError.set("");

    loadEarlyImages();
    EXPECT_EQ("", imageLoadError.get());
    EXPECT_EQ(32u, earlyImagePackDigest.size);
    const std::set<int> early = {295, 319, 332, 354, 427};
    for (int id = 0; id < kImageCount; ++id) {
        EXPECT_EQ(early.count(id) == 1, isImageLoaded(id)) << id;
    }
    const uint32_t earlyPanel = getImageTexture(295);

    // The pack is read on its own thread and joined at once. Nothing is uploaded there: the loop
    // below uploads each id on this thread.
    std::thread loader(loadImagePack);
    loader.join();
    EXPECT_EQ("", imageLoadError.get());
    EXPECT_EQ(1.0f, imageLoadProgress.load());
    EXPECT_EQ(32u, imagePackDigest.size);

    for (int id = 0; id < kImageCount; ++id) {
        EXPECT_FALSE(allImagesLoaded()) << "before " << id;
        ASSERT_TRUE(sendImageToGfx(id)) << id;
        EXPECT_TRUE(isImageLoaded(id)) << id;
        // Each call must upload only its own id. The next id, unless it was early, is still
        // unloaded.
        if (id + 1 < kImageCount && early.count(id + 1) == 0) {
            EXPECT_FALSE(isImageLoaded(id + 1)) << id + 1;
        }
    }
    EXPECT_TRUE(allImagesLoaded());
    EXPECT_EQ(0u, gltest::takeGlError());

    // An id from both packs keeps pack7's texture, which widgets built
    // before pack9 hold; pack9's copy makes no second texture.
    EXPECT_EQ(earlyPanel, getImageTexture(295));
    EXPECT_TRUE(glIsTexture(earlyPanel));
    // One texture per id. Id 295, present in both packs, has no second texture.
    EXPECT_EQ(static_cast<size_t>(kImageCount), liveImageTextureCount());

    // Sending again changes nothing.
    const uint32_t texture = getImageTexture(7);
    EXPECT_TRUE(sendImageToGfx(7));
    EXPECT_EQ(texture, getImageTexture(7));
    {
        std::lock_guard<std::mutex> lock(imageTableMutex);
        EXPECT_EQ(nullptr, imageStore.at(7).pixels);  // released after upload
    }

    // A record with two channels cannot be uploaded and keeps its pixels.
    {
        std::lock_guard<std::mutex> lock(imageTableMutex);
        // Record 100 is overwritten with a 1 x 1 two-channel pixel. Its old texture name is
        // dropped without being deleted.
        ImageData& rec = imageStore[100];
        rec.texture = 0;
        rec.width = 1;
        rec.height = 1;
        rec.channels = 2;
        rec.pixels.reset(new uint8_t[2]{1, 2});
    }
    // The same error appears on both attempts, which shows the failed upload kept the pixels. The
    // channel count is printed as a raw byte.
    for (int attempt = 0; attempt < 2; ++attempt) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sendImageToGfx(100));
        EXPECT_EQ("Image error: unknown # channels \x02\nfailed to load/send 100\n",
                  testing::internal::GetCapturedStderr());
    }
    testing::internal::CaptureStderr();
    // An id that is not in the store gives a different message.
    EXPECT_FALSE(sendImageToGfx(9999));
    EXPECT_EQ("error sending img 9999 to gfx\n", testing::internal::GetCapturedStderr());

    // Freeing deletes every texture still in the store, pack7's included,
    // each once: only id 100's, which the test dropped above, is left.
    freeImages();
    // The one texture left is id 100's original, which the test dropped without deleting.
    EXPECT_EQ(1u, liveImageTextureCount());
    EXPECT_EQ(0u, imageTextureDoubleDeletes());
    EXPECT_FALSE(glIsTexture(earlyPanel));
    EXPECT_FALSE(isImageLoaded(295));
    EXPECT_FALSE(allImagesLoaded());
    EXPECT_EQ(0u, gltest::takeGlError());
}

// pack7 records: each a 1 x 1 image after its id.
BinaryData earlyPack(const std::vector<std::pair<uint16_t, uint8_t>>& idsAndChannels) {
    BinaryData pack(7);
    for (const auto& [id, channels] : idsAndChannels) {
        // Each record is the id, a width and height of 1, the channel count, and that many bytes
        // of 128.
        pack.append(id);
        pack.append(uint32_t{1});
        pack.append(uint32_t{1});
        pack.append(channels);
        const std::vector<uint8_t> pixel(channels, 128);
        pack.appendBytes(pixel.data(), pixel.size());
    }
    return pack;
}

// Gives rows back their empty state, deleting the textures they got.
void forgetImages(int first, int last) {
    for (int id = first; id <= last; ++id) {
        // Deleting texture name 0 is ignored by GL, so rows that never loaded are harmless.
        // Setting the field to 0 makes the row count as not loaded.
        glDeleteTextures(1, &imageTable[id].texture);
        imageTable[id].texture = 0;
    }
}

struct EarlyGlCase {
    const char* name;
    std::vector<std::pair<uint16_t, uint8_t>> records;
    int uploaded;  // ids 60, 61, ... that end with a texture
    const char* error;
};

void PrintTo(const EarlyGlCase& c, std::ostream* os) {
    *os << c.name;
}

// The test expects the loader to take five records and report a sixth as trailing data. The
// 2-channel record at 61 stops the load, so 60 uploads and 62 is never reached.
const EarlyGlCase kEarlyGlCases[] = {
    {"FiveRecords", {{60, 3}, {61, 4}, {62, 3}, {63, 4}, {64, 3}}, 5, ""},
    {"SixthRecordIsTrailingData",
     {{60, 3}, {61, 4}, {62, 3}, {63, 4}, {64, 3}, {65, 3}},
     5,
     "error unexpected trailing pack7 data: "},
    {"UploadFailureStopsTheLoad", {{60, 4}, {61, 2}, {62, 3}}, 1, "error sending pack7 data: "},
};

class EarlyImagesGl : public GlShaderTest, public ::testing::WithParamInterface<EarlyGlCase> {};

TEST_P(EarlyImagesGl, uploadsEachRecordAsItIsRead) {
    const EarlyGlCase& c = GetParam();
    PackTestFolders folders;
    const std::string path = folders.contentDir() + "pack7.zla";
    ASSERT_TRUE(earlyPack(c.records).save(path, true));
    forgetImages(60, 65);
    imageLoadError.set("");
    testing::internal::CaptureStderr();
    loadEarlyImages();
    const std::string err = testing::internal::GetCapturedStderr();
    for (int id = 60; id <= 65; ++id) {
        EXPECT_EQ(id < 60 + c.uploaded, isImageLoaded(id)) << id;
    }
    // The expected error is the case's prefix followed by the path, or empty when the case has no
    // prefix.
    const std::string expected = *c.error == '\0' ? "" : c.error + path;
    EXPECT_EQ(expected, imageLoadError.get());
    if (!expected.empty()) {
        EXPECT_TRUE(hasLine(err, expected)) << err;
    }
    forgetImages(60, 65);
    // Erasing the store rows under the table lock keeps ids 60 to 65 from reaching later tests.
    std::lock_guard<std::mutex> lock(imageTableMutex);
    for (int id = 60; id <= 65; ++id) {
        imageStore.erase(id);
    }
}

INSTANTIATE_TEST_SUITE_P(Gfx, EarlyImagesGl, ::testing::ValuesIn(kEarlyGlCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A 2 x 2 texture: red, green on the first (top) row, blue, white below.
uint32_t quadrantTexture() {
    ImageData rec;
    rec.width = 2;
    rec.height = 2;
    rec.channels = 4;
    rec.pixels.reset(
        new uint8_t[16]{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // upload must free the pixels and leave the texture name in rec.texture.
    EXPECT_TRUE(rec.upload());
    EXPECT_EQ(nullptr, rec.pixels);
    return rec.texture;
}

const Colour kRed{255, 0, 0, 255};
const Colour kGreen{0, 255, 0, 255};
const Colour kBlue{0, 0, 255, 255};
const Colour kWhite{255, 255, 255, 255};
const Colour kBack{0, 0, 0, 255};

struct Probe {
    double x;  // fraction of the target from the left
    double y;  // fraction from the bottom
    Colour colour;
    bool covered = true;  // the quad's object id is expected there
};

struct QuadCase {
    const char* name;
    std::function<void(Image2dGfx&, const Camera&)> place;
    std::vector<Probe> probes;
};

void PrintTo(const QuadCase& c, std::ostream* os) {
    *os << c.name;
}

// In the quarter turn, the square spans 0.78125 − 0.21875 = 0.5625 of 320 = 180 pixels, the full
// height. Its quadrant centres lie at 0.21875 + 0.5625 / 4 = 0.359375 and at 0.640625. In the
// world case, the 8 x 4 quad has texel centres at ±2 and ±1, so 0.5 − 2 / 14.73 ≈ 0.3642 and 0.5 +
// 1 / 8.28 ≈ 0.6207.
const QuadCase kQuadCases[] = {
    {"WholeView",
     [](Image2dGfx& q, const Camera& cam) { q.placeOnScreen(cam, 0, 0, 1, 1); },
     {{0.25, 0.75, kRed}, {0.75, 0.75, kGreen}, {0.25, 0.25, kBlue}, {0.75, 0.25, kWhite}}},
    {"CropLeftHalfStaysInPlace",
     [](Image2dGfx& q, const Camera& cam) {
         q.setCropRect(0, 0, 0.5f, 1);
         q.placeOnScreen(cam, 0, 0, 1, 1);
     },
     {{0.25, 0.75, kRed},
      {0.25, 0.25, kBlue},
      {0.75, 0.75, kBack, false},
      {0.75, 0.25, kBack, false}}},
    {"CropRightHalfStaysInPlace",
     [](Image2dGfx& q, const Camera& cam) {
         q.setCropRect(0.5f, 0, 1, 1);
         q.placeOnScreen(cam, 0, 0, 1, 1);
     },
     {{0.25, 0.75, kBack, false}, {0.75, 0.75, kGreen}, {0.75, 0.25, kWhite}}},
    {"TextureRectShowsRightColumn",
     [](Image2dGfx& q, const Camera& cam) {
         q.setTexRect(0.5f, 0, 1, 1);
         q.placeOnScreen(cam, 0, 0, 1, 1);
     },
     {{0.5, 0.75, kGreen}, {0.5, 0.25, kWhite}}},
    {"QuarterTurnCounterClockwise",
     [](Image2dGfx& q, const Camera& cam) {
         q.setRotation(M_PI / 2);
         q.placeOnScreen(cam, 0.21875f, 0, 0.78125f, 1);  // a square in the middle
     },
     {{0.359375, 0.25, kRed},
      {0.359375, 0.75, kGreen},
      {0.640625, 0.75, kWhite},
      {0.640625, 0.25, kBlue},
      {0.1, 0.5, kBack, false}}},
    {"TinyAngleDoesNotTurn",
     [](Image2dGfx& q, const Camera& cam) {
         q.setRotation(0.000005);
         q.placeOnScreen(cam, 0, 0, 1, 1);
     },
     {{0.25, 0.75, kRed}, {0.75, 0.25, kWhite}}},
    {"TintMultipliesTheTexture",
     [](Image2dGfx& q, const Camera& cam) {
         q.setColor(1, 0, 0, 1);
         q.placeOnScreen(cam, 0, 0, 1, 1);
     },
     {{0.75, 0.25, kRed}, {0.75, 0.75, kBack}, {0.25, 0.75, kRed}}},
    {"PlacedInTheWorld",
     [](Image2dGfx& q, const Camera&) {
         q.placeInWorld(Vec3d(-4, 2, 0), Vec3d(-4, -2, 0), Vec3d(4, -2, 0));
     },
     // Seen from 10 units away the view is 14.73 x 8.28 units: texel centres
     // lie 2 / 14.73 and 1 / 8.28 from the middle.
     {{0.3642, 0.6207, kRed}, {0.6358, 0.3793, kWhite}, {0.1, 0.5, kBack, false}}},
};

class Image2dGl : public GlShaderTest, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(Image2dGl, drawsItsTextureAndWritesItsObjectId) {
    OffscreenTarget target(kWidth, kHeight);
    target.clear(0, 0, 0, 1);
    Camera camera(nullptr, 0, 0, 10);
    camera.setViewport(kWidth, kHeight);
    camera.update();
    ShaderMgr* shaders = ShaderMgr::instance();
    // Depth testing is off, so only the quad decides what is drawn. It is popped right after the
    // draw to restore the previous state.
    shaders->pushDepthTest(false);

    Image2dGfx quad;
    quad.initialize(quadrantTexture());
    GetParam().place(quad, camera);
    quad.draw();
    shaders->popDepthTest();

    for (const Probe& p : GetParam().probes) {
        // Fractions are truncated to pixels, so 0.25 · 320 gives column 80.
        const int x = static_cast<int>(p.x * kWidth);
        const int y = static_cast<int>(p.y * kHeight);
        const Colour got = target.pixel(x, y);
        // Colours may differ by up to 6 per channel, to allow for filtering at texel edges. Alpha
        // is not compared.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p.colour[k], got[k], 6)
                << "at " << p.x << ", " << p.y << " channel " << k << " got " << int(got[0]) << " "
                << int(got[1]) << " " << int(got[2]);
        }
        const uint32_t expectedId =
            p.covered ? static_cast<uint32_t>(quad.objId) : ShaderMgr::kNoObjId;
        EXPECT_EQ(expectedId, target.objId(x, y)) << "at " << p.x << ", " << p.y;
    }
    // Copied into a GLuint because glDeleteTextures needs the address of a name.
    GLuint texture = quad.texture;
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Gfx, Image2dGl, ::testing::ValuesIn(kQuadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Image2dGl, drawsNothingInTheShadowPass) {
    OffscreenTarget target(kWidth, kHeight);
    target.clear(0, 0, 0, 1);
    Camera camera(nullptr, 0, 0, 10);
    camera.setViewport(kWidth, kHeight);
    camera.update();
    Image2dGfx quad;
    quad.initialize(quadrantTexture());
    quad.placeOnScreen(camera, 0, 0, 1, 1);
    ShaderMgr* shaders = ShaderMgr::instance();
    // The colour stack must be the same size after a shadow-pass draw. The target must show
    // neither the quad's colour nor its id.
    const size_t colours = shaders->colorStack.size();
    shaders->setShadowPass(true);
    quad.draw();
    shaders->setShadowPass(false);
    EXPECT_EQ(colours, shaders->colorStack.size());
    EXPECT_EQ(kBack, target.pixel(kWidth / 2, kHeight / 2));
    EXPECT_EQ(ShaderMgr::kNoObjId, target.objId(kWidth / 2, kHeight / 2));
    GLuint texture = quad.texture;
    glDeleteTextures(1, &texture);
}

TEST_F(Image2dGl, restoresTheProgramItFound) {
    Camera camera(nullptr, 0, 0, 10);
    Image2dGfx quad;
    // Texture 0 is enough here: only the program that is current after draw() matters.
    quad.initialize(0);
    ShaderMgr* shaders = ShaderMgr::instance();
    shaders->useShader(SHADER_DEFAULT);
    quad.placeOnScreen(camera, 0, 0, 1, 1);
    quad.draw();
    EXPECT_EQ(SHADER_DEFAULT, shaders->currentShader());
}

}  // namespace
