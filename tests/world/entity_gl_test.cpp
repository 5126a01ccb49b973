// Entities drawn in the world scene as the game window draws them (shadow
// pass, main pass), read back: the overhead texts at their places, an
// invisible entity blended at half opacity, a frozen one tinted blue, the
// handle's colour, alpha and blending restored, picking through a substitute
// model, and a picture of NPCs, a fishing spot and the three texts. Also a
// network-side worker building, cloning and destroying NPCs from records
// while the main thread updates and draws others.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "entity_gl_fixture.h"
#include "gfx/shader_mgr.h"
#include "models/model_access.h"
#include "scene/terrain.h"
#include "support/gl/offscreen_target.h"
#include "world/npc.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr uint16_t kHuman = 8;

// Adds to the scene fixture a way to build NPCs on the scene's map. Each test installs its own
// draw callback, and the fixture's TearDown clears it.
class EntityGl : public EntityGlScene {
protected:
    // An NPC of a type standing at a ground point, prepared for drawing.
    std::unique_ptr<Npc> standing(uint16_t type, const Vec3d& at) {
        // The unique_ptr takes ownership of the NPC that createNpc returns.
        std::unique_ptr<Npc> npc(createNpc(type));
        npc->setPosition(at);
        // Attaching the map sets the height from the terrain under the point already given, so
        // setPosition has to come first.
        npc->setTerrain(&scene->map());
        npc->setFacing(3.0);
        // This runs after the fixture has loaded the fonts, which the overhead texts' renderers
        // take when an entity is prepared.
        npc->prepareDraw();
        return npc;
    }
};

// The first frame, drawn before any text exists, is the baseline. Each text must then change its 9
// x 9 window by more than 3, while a point beside the head changes by less than 1.
TEST_F(EntityGl, theThreeTextsAppearAtTheirPlaces) {
    std::unique_ptr<Npc> npc = standing(kHuman, feet);
    scene->setEntityDraw([&] { npc->draw(); });
    scene->lookAt(feet + Vec3d(0, 1.5, 0), 180.0, 10.0, 7.0);
    frame();
    const std::vector<uint8_t> bare = scene->target().readColour();

    // 120 lies between 108 and 342, so by the label test's table the number reads "120" in the
    // 1.15 by 0.75 frame.
    npc->showDamage(120, 1.0f);
    manual.advance(500);  // the number has climbed to its height
    npc->setChatText("Well met");
    frame();
    const OverheadText number = npc->damageNumberLabel();
    const OverheadText chat = npc->chatLabel();
    ASSERT_TRUE(number.visible);
    ASSERT_TRUE(chat.visible);
    // Each probe point is half the text's height above its anchor, so it falls inside the text's
    // frame.
    const Vec3d numberAt = number.anchor + Vec3d(0, number.height / 2, 0);
    const Vec3d chatAt = chat.anchor + Vec3d(0, chat.height / 2, 0);
    EXPECT_GT(changeAround(bare, numberAt), 3.0);
    EXPECT_GT(changeAround(bare, chatAt), 3.0);
    // Away from the texts the frame is unchanged (beside the head).
    EXPECT_LT(changeAround(bare, feet + Vec3d(2.5, 0.3, 0)), 1.0);

    // A cast text replaces the number.
    npc->playCharge(12, 1.0f, &scene->map());
    // Charging also hides the damage number, which the last check confirms, so only the cast and
    // chat texts remain.
    manual.advance(300);
    frame();
    const OverheadText cast = npc->castLabel();
    ASSERT_TRUE(cast.visible);
    EXPECT_GT(changeAround(bare, cast.anchor + Vec3d(0, cast.height / 2, 0)), 3.0);
    EXPECT_FALSE(npc->damageNumberLabel().visible);
}

TEST_F(EntityGl, invisibleBlendsAtHalfOpacityAndFrozenIsTintedBlue) {
    std::unique_ptr<Npc> npc = standing(kHuman, feet);
    const Vec3d chest = feet + Vec3d(0, 1.1, 0);
    scene->lookAt(chest, 180.0, 5.0, 4.0);
    scene->setEntityDraw({});
    frame();
    // This is the ground's colour at the chest pixel with no entity drawn, used as the background
    // for the blend check.
    const std::array<uint8_t, 4> ground = colourAt(chest);
    scene->setEntityDraw([&] { npc->draw(); });
    frame();
    // Asserting the pick id makes sure the chest pixel really shows this NPC's body before any
    // colours are compared.
    ASSERT_EQ(idAt(chest), npc->pickId);
    const std::array<uint8_t, 4> body = colourAt(chest);

    // After this effect each colour channel must be near the mean of body and ground, within 24.
    // For example, a body of 200 over a ground of 100 gives about 150. The model's own blend flag
    // and alpha stay off and 1, so the blending lasts only for the draw.
    npc->applyEffect(15, 60);
    frame();
    const std::array<uint8_t, 4> ghost = colourAt(chest);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(ghost[c], (body[c] + ground[c]) / 2.0, 24.0) << c;
    }
    EXPECT_FALSE(npc->model.blend);
    EXPECT_FLOAT_EQ(npc->model.colour[3], 1.0f);

    npc->applyEffect(16, 0);
    npc->applyEffect(18, 60);
    // The colour is copied before the frame so the check after it can show that the tint did not
    // stay on the model.
    const ModelAccess::Colour before = npc->model.colour;
    frame();
    const std::array<uint8_t, 4> frozen = colourAt(chest);
    // Red must fall below three quarters of the body's red. Blue must keep 80 percent of the
    // body's blue, with 12 levels of slack: a body blue of 100 passes if the tinted blue is 68 or
    // more.
    EXPECT_LT(frozen[0], body[0] * 0.75) << int{frozen[0]} << " vs " << int{body[0]};
    EXPECT_GE(frozen[2] + 12, body[2] * 0.8);
    EXPECT_EQ(npc->model.colour, before);
    EXPECT_FALSE(npc->model.blend);
}

TEST_F(EntityGl, aSubstituteModelIsPickedAsTheEntityThenAsItself) {
    std::unique_ptr<Npc> npc = standing(0, feet);  // a slime
    ModelAccess substitute(147, 4242);
    // Without a skeletal model the substitute would draw no pixels, and the id counts below would
    // mean nothing.
    ASSERT_NE(substitute.getSkeletalModel(), nullptr);
    substitute.initialize();
    // The entity's animation is set before the draw. The check below shows that drawWithModel puts
    // the matching animation index on the substitute.
    npc->animation = CharAnimType::WALK_PEACE;
    scene->lookAt(feet + Vec3d(0, 1.0, 0), 180.0, 10.0, 5.0);
    scene->setEntityDraw([&] { npc->drawWithModel(&substitute); });
    frame();
    std::vector<uint32_t> ids = scene->target().readIds();
    // The substitute's pixels carry the NPC's pick id and none carry its own id 4242. Afterwards
    // the substitute still reports 4242, and drawHandle points back at the NPC's own model.
    EXPECT_GT(countId(ids, npc->pickId), 300);
    EXPECT_EQ(countId(ids, 4242), 0);
    EXPECT_EQ(substitute.getObjectId(), 4242);
    EXPECT_EQ(npc->drawHandle, &npc->model);
    EXPECT_EQ(substitute.getAnimationIndex(),
              substitute.getAnimationIndexForType(CharAnimType::WALK_PEACE));

    // Drawn on its own, the same model writes its own id and none of the NPC's.
    scene->setEntityDraw([&] { substitute.draw(); });
    frame();
    ids = scene->target().readIds();
    EXPECT_GT(countId(ids, 4242), 300);
    EXPECT_EQ(countId(ids, npc->pickId), 0);
}

TEST_F(EntityGl, pictureOfNpcsAFishingSpotAndTheThreeTexts) {
    std::vector<std::unique_ptr<Npc>> row;
    // The five types stand 2.5 apart along x, at 36.5, 39, 41.5, 44 and 46.5.
    const uint16_t types[] = {0, 8, 31, 73, 76};
    for (int i = 0; i < 5; ++i) {
        row.push_back(standing(types[i], scene->groundAt(36.5 + 2.5 * i, 40.5)));
    }
    std::unique_ptr<Npc> spot(createNpc(68));
    spot->prepareDraw();
    // The spot gets its place through a one-second move on the map, stepped by the updateMotion
    // calls below.
    spot->moveTo(scene->groundAt(40.0, 42.5), &scene->map(), 1.0);
    // row[2] stands at x 41.5, near the point the camera looks at, and carries all three texts.
    Npc* speaker = row[2].get();
    // A negative value shows its magnitude as a healing number, "45" in green.
    speaker->showDamage(-45, 1.0f);
    speaker->setChatText("Fresh fish by the river!");
    speaker->castText = "Great Heal!";
    // Restarting the timer starts the cast text's three-second life.
    speaker->castTimer.restart();
    scene->setEntityDraw([&] {
        for (auto& npc : row) {
            npc->draw();
        }
        spot->draw();
    });
    scene->lookAt(scene->groundAt(41.5, 41.0) + Vec3d(0, 1.2, 0), 0.0, 18.0, 9.0);
    for (int i = 0; i < 10; ++i) {
        for (auto& npc : row) {
            npc->updateMotion();
        }
        spot->updateMotion();
        frame();
    }
    ASSERT_TRUE(scene->savePicture("world_npcs_bubbles_texts.png"));
    const std::vector<uint32_t> ids = scene->target().readIds();
    for (auto& npc : row) {
        // Each NPC of the row must cover more than 20 pixels of its own pick id. The spot is not
        // counted.
        EXPECT_GT(countId(ids, npc->pickId), 20) << npc->getType();
    }
}

TEST_F(EntityGl, aWorkerBuildsClonesAndDestroysNpcsWhileTheMainThreadDraws) {
    std::vector<std::unique_ptr<Npc>> drawn;
    for (int i = 0; i < 12; ++i) {
        // The types are 0, 6, …, 66, placed one tile apart from x 36.5 to 47.5.
        drawn.push_back(standing(static_cast<uint16_t>(i * 6), scene->groundAt(36.5 + i, 40.5)));
        // Every drawn NPC carries an effect, so the main thread's draws take that path while the
        // worker runs.
        drawn.back()->applyEffect(9, 60);
    }
    scene->setEntityDraw([&] {
        for (auto& npc : drawn) {
            npc->draw();
        }
    });
    scene->lookAt(scene->groundAt(42.0, 40.5), 180.0, 25.0, 14.0);

    // Records of every type with protections, poison and the other effects.
    std::vector<BinaryData> records;
    // There is one record per type. Even and odd types get different first effects, and every type
    // gets the same two further effects.
    for (uint16_t type = 0; type < kNpcTypeCount; ++type) {
        std::unique_ptr<Npc> source(createNpc(type));
        // Setting npcId to the type gives each record its own id.
        source->npcId = type;
        source->applyEffect(type % 2 == 0 ? 8 : 5, 30);
        source->applyEffect(2, 20);
        source->applyEffect(7, 10);
        records.push_back(source->getBaseBinary());
    }

    std::atomic<bool> done{false};
    std::vector<std::unique_ptr<Npc>> kept;
    // Each iteration builds an NPC and a clone. Every tenth clone (i = 0, 10, …, 990, so 100 in
    // all) is kept, and the rest are destroyed on the worker thread. Only the worker touches kept
    // until drawWhileWorking joins it, so the main thread reads it after that.
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            BinaryData record = records[static_cast<size_t>(i) % records.size()];
            std::unique_ptr<Npc> built(createNpcFromBinary(record));
            std::unique_ptr<Npc> clone(built->clone());
            if (i % 10 == 0) {
                kept.push_back(std::move(clone));
            }
        }
        done = true;
    });
    drawWhileWorking(worker, done, drawn);
    // The 12 drawn NPCs and the 100 kept clones must have 112 distinct pick ids, none of them
    // kNoObjId.
    expectOwnPickIds(drawn, kept);
    kept.clear();
}

}  // namespace
