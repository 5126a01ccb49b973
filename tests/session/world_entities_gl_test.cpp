// The game screen's world drawing, frame by frame in a window under Xvfb on
// the generated content (map 28), with a manual clock and sounds on a
// recording engine: the detail table and its draw limit, the cull margin,
// invisible creatures on one point, fading corpses and their deletion, the
// illusion look, see-through players (body hidden below 0.9 opacity), the
// fire and rain ambience, the cursor and the name label with a party
// member's bars. Pictures go to the working directory. Without GL: the
// label texts, the cursor choice and the drawing order.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game_window_fixture.h"
#include "gfx/light_mgr.h"
#include "gfx/text_gfx.h"
#include "world/npc.h"
#include "world/player.h"
#include "world/player_look.h"
#include "world/player_look_support.h"

namespace {

using namespace gamewindow;

// Effect ids.
constexpr EffectId kInvisible = 15;
constexpr EffectId kFrozen = 18;
constexpr EffectId kIllusion = 19;
constexpr EffectId kConfused = 22;
// NPC types: a human, a wolf, a mining rock.
constexpr uint16_t kHuman = 8;
constexpr uint16_t kWolf = 1;
constexpr uint16_t kRock = 64;

// The pixels of the last frame with one object id inside a square of the
// picture (x from the left, y from the bottom, upper bounds excluded).
struct Square {
    int x0;
    int y0;
    int x1;
    int y1;
};

class WorldEntitiesGl : public GameWindowFixture {
protected:
    void SetUp() override {
        GameWindowFixture::SetUp();
        // Nothing below runs when the window fixture failed to come up.
        if (HasFatalFailure()) {
            return;
        }
        // The cursor drawn only where a test wants it. Every frame of 100 ms
        // reads back what lies under the mouse.
        window().pickInterval = 0.05;
        // Sound starts on in every test, so the ambience tests begin from the same setting.
        setSoundEnabled(true);
    }

    void TearDown() override {
        // Sound, model detail and multisampling are reset after the base tear-down because they
        // outlive the game screen. ModelAccess's detail is set through a static call and would
        // otherwise carry into the next test.
        GameWindowFixture::TearDown();
        setSoundEnabled(true);
        ModelAccess::setHighDetail();
        window().setMultisample(false);
    }

    // The cast is unchecked and holds only while the screen's interface is a RecordingGameUi.
    RecordingGameUi& ui() { return static_cast<RecordingGameUi&>(game->interface()); }

    // The camera close on a point from the front, a little above.
    std::function<void()> closeOn(const Vec3d& point, double distance = 4.0) {
        // The lambda copies the point and distance, so it can run later inside a frame after the
        // caller's values are gone.
        return [point, distance] {
            camera().setTarget(point);
            camera().setDistance(distance);
            camera().setPitch(0.15);
            camera().setYaw(0.0);
        };
    }

    // An NPC of a type on the ground, in the screen's list.
    Npc* addNpc(uint16_t type, double x, double z) {
        // createNpc hands over a raw pointer that is owned from here on. The pointer returned
        // stays valid while the screen's list holds the entity.
        std::unique_ptr<Npc> npc(createNpc(type));
        npc->setPosition(ground(x, z));
        npc->setTerrain(game->terrain);
        npc->setFacing(Entity::kPi);
        Npc* raw = npc.get();
        game->entities.push_back(std::move(npc));
        // Unlike addFading, which calls prepareDraw itself, a listed entity only raises
        // entitiesNeedPrepare.
        game->entitiesNeedPrepare = true;
        return raw;
    }

    // A player on the ground, in the screen's list.
    Player* addPlayer(const std::string& name, double x, double z) {
        auto player = std::make_unique<Player>(name);
        player->setPosition(ground(x, z));
        player->setTerrain(game->terrain);
        player->setFacing(0.0);
        Player* raw = player.get();
        game->entities.push_back(std::move(player));
        game->entitiesNeedPrepare = true;
        return raw;
    }

    // An entity fading until `end` (world-clock seconds), prepared.
    Entity* addFading(std::unique_ptr<Entity> entity, double end) {
        // Fading entities live in fadingEntities, not the main list, so they are prepared here
        // before they are handed over.
        entity->prepareDraw();
        Entity* raw = entity.get();
        game->fadingEntities.push_back({std::move(entity), end});
        return raw;
    }
    // The entity is in no list yet and the caller owns it, as addFading expects.
    std::unique_ptr<Entity> npcAt(uint16_t type, double x, double z) const {
        std::unique_ptr<Npc> npc(createNpc(type));
        npc->setPosition(ground(x, z));
        npc->setTerrain(game->terrain);
        return npc;
    }

    // This is the world clock that fading ends are measured against.
    double now() const { return game->worldClock.getSeconds(); }

    // The object ids of the last frame, bottom row first.
    static std::vector<uint32_t> ids() {
        const GlWindow& w = window();
        std::vector<uint32_t> out(static_cast<size_t>(w.width) * static_cast<size_t>(w.height));
        // The ids are read as one unsigned integer per pixel from the scene framebuffer's second
        // colour attachment. A pack alignment of 1 keeps the rows tight, so pixel (x, y) sits at y
        // times width plus x.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, w.sceneFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w.width, w.height, GL_RED_INTEGER, GL_UNSIGNED_INT, out.data());
        // The read binding goes back to the default framebuffer, so later colour reads are not
        // taken from the scene buffer.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return out;
    }

    static int count(const std::vector<uint32_t>& all, uint32_t id,
                     const Square& s = {0, 0, 100000, 100000}) {
        const int w = window().width;
        const int h = window().height;
        int n = 0;
        // The square is clipped to the window, so the default square and squares hanging over an
        // edge both count safely.
        for (int y = std::max(0, s.y0); y < std::min(h, s.y1); ++y) {
            for (int x = std::max(0, s.x0); x < std::min(w, s.x1); ++x) {
                n += all[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] ==
                             id
                         ? 1
                         : 0;
            }
        }
        return n;
    }

    static Square around(const Vec3d& world, int half) {
        int x = 0;
        int y = 0;
        // When the point does not project, the failure is recorded and the square is built around
        // (0, 0).
        EXPECT_TRUE(project(world, x, y));
        return {x - half, y - half, x + half + 1, y + half + 1};
    }

    // Puts the mouse over a world point, and the ground point under it there.
    void pointAt(const Vec3d& world) {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(project(world, x, y));
        MouseState& mouse = window().mouse;
        // project gives y from the bottom, while the mouse counts from the top. The viewport
        // coordinates flip within the viewport and the client ones over the whole window.
        mouse.x = x - window().viewportX;
        mouse.y = camera().viewportHeight - 1 - (y - window().viewportY);
        mouse.clientX = x;
        mouse.clientY = window().height - 1 - y;
        // The ground point is set directly instead of being read back from the picture.
        game->cursorPointOverride = world;
    }
};



TEST_F(WorldEntitiesGl, pictureOfCreatures) {
    // Sixteen types stand in two rows of eight, 1.5 apart across and 3.5 apart in depth.
    const uint16_t types[] = {2, 3, 5, 6, 11, 12, 13, 15, 16, 17, 19, 20, 23, 25, 29, 30};
    for (size_t i = 0; i < std::size(types); ++i) {
        addNpc(types[i], kHomeX - 5.25 + 1.5 * static_cast<double>(i % 8),
               kHomeZ - 2.0 + 3.5 * static_cast<double>(i / 8));
    }
    Player* other = addPlayer("Dain", kHomeX + 1.5, kHomeZ - 0.4);
    wearArmor(*other, EquipSlot::Chest, 2);
    wield(*other, 1004);
    window().setMultisample(true);
    frame();
    frame();
    ASSERT_TRUE(savePicture("world_creatures.png"));
    // Every listed entity and the own player must be drawn: 16 creatures and Dain, plus 1.
    EXPECT_EQ(game->entitiesDrawn, 1 + game->entities.size());
}

// A detail level, how many creatures stand in view besides the own player
// and fade, and what the frame draws.
struct DetailCase {
    // Each row gives the detail level, the wolves listed, the fading wolves, then the expected
    // environment detail, low-detail flag, model detail, the count entitiesDrawn reports and how
    // many fading wolves were drawn.
    const char* name;
    int level;
    int listed;
    int fading;
    uint8_t environmentDetail;
    bool lowDetailObjects;
    int modelDetail;
    uint64_t drawn;
    int fadingDrawn;
};

void PrintTo(const DetailCase& c, std::ostream* out) {
    *out << c.name;
}

// Low draws 10 at most, own player included. With 12 listed and 1 own no room is left for the
// fading ones. With 7 listed, 1 plus 7 leaves 2 of the 3 fading drawn. Medium stops at 50 of 56.
// High draws all 59: 55, 1 and 3. Level 0 behaves as high.
const DetailCase kDetailCases[] = {
    {"lowFullOfCreatures", 1, 12, 3, 1, true, 1, 10, 0},
    {"lowFadingTakeWhatIsLeft", 1, 7, 3, 1, true, 1, 10, 2},
    {"medium", 2, 55, 3, 2, false, 2, 50, 0},
    {"high", 3, 55, 3, 3, false, 3, 59, 3},
    {"anyOtherLevelIsHigh", 0, 55, 3, 3, false, 3, 59, 3},
};

class DetailLevels : public WorldEntitiesGl, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(DetailLevels, setTheirTableRowAndDrawAtMostTheirLimit) {
    const DetailCase& c = GetParam();
    ui().detail = c.level;
    // One frame with the level set applies it before any creature is added.
    frame();
    // Rows of eight, a tile and a half apart, around and behind the player;
    // the nearest ring first so that the own player is never alone in view.
    for (int i = 0; i < c.listed; ++i) {
        // x runs from -5.25 to +5.25 in steps of 1.5, and each new row of eight is one unit
        // further back. 55 wolves fill seven rows.
        addNpc(kWolf, kHomeX - 5.25 + 1.5 * (i % 8), kHomeZ - 1.0 - 1.0 * (i / 8));
    }
    std::vector<Entity*> fading;
    for (int i = 0; i < c.fading; ++i) {
        // Three fading wolves stand two units apart in front of the player, with ends 100 seconds
        // away so none fades during the test.
        fading.push_back(addFading(npcAt(kWolf, kHomeX - 2.0 + 2.0 * i, kHomeZ + 1.5), now() + 100));
        // Untouched unless drawn: a fade puts it back to 1.
        fading.back()->alpha = 0.5;
    }
    frame();
    EXPECT_EQ(game->entitiesDrawn, c.drawn);
    for (int i = 0; i < c.fading; ++i) {
        // The first fadingDrawn of the fading list are the ones drawn, so the list is drawn in
        // order until the limit.
        EXPECT_EQ(fading[static_cast<size_t>(i)]->alpha, i < c.fadingDrawn ? 1.0 : 0.5) << i;
    }
    // Own-player pixels show that the player is drawn even when the limit cuts the others.
    EXPECT_GT(count(ids(), game->player.pickId), 50) << "the own player is drawn first";
    EXPECT_EQ(game->environment->getDetailLevel(), c.environmentDetail);
    EXPECT_EQ(game->terrain->getLowDetailModels(), c.lowDetailObjects);
    EXPECT_EQ(ModelAccess::getDetailLevel(), c.modelDetail);
}

INSTANTIATE_TEST_SUITE_P(WorldEntitiesGl, DetailLevels, ::testing::ValuesIn(kDetailCases),
                         [](const auto& i) { return std::string(i.param.name); });

class CullMargin : public WorldEntitiesGl, public ::testing::WithParamInterface<int> {};

TEST_P(CullMargin, drawsACreatureFourUnitsOutsideAPlaneButNotFourPointOne) {
    const size_t k = static_cast<size_t>(GetParam());
    frame();
    // The planes are read after a frame so they match the camera the next frames use.
    const Plane plane = camera().planes[k];
    const Vec3d inward = plane.normal.normalized();
    const Vec3d inside = game->player.position;
    const auto distance = [](const Plane& p, const Vec3d& at) {
        // The normal need not be of unit length, so dividing by its length gives the signed
        // distance, positive on the inside.
        return (p.normal.dot(at) - p.d) / p.normal.length();
    };
    const double depth = distance(plane, inside);
    ASSERT_GT(depth, 0.0);
    Npc* npc = addNpc(kWolf, kHomeX, kHomeZ);
    // Four units to a nanounit: the sum cannot land exactly on 4.
    for (const auto& [outside, drawn] : {std::pair{4.0 - 1e-9, true}, std::pair{4.1, false}}) {
        // Moving depth plus outside against the inward normal from a point at depth puts the wolf
        // at exactly -outside.
        npc->setPosition(inside - inward * (depth + outside));
        ASSERT_NEAR(distance(plane, npc->position), -outside, 1e-6);
        for (size_t other = 0; other < 6; ++other) {
            if (other != k) {
                // No other plane may have the wolf more than four units outside, or that plane and
                // not plane k would decide.
                ASSERT_GT(distance(camera().planes[other], npc->position), -4.0) << other;
            }
        }
        frame();
        // A drawn wolf makes two with the own player, a culled one leaves only the player.
        EXPECT_EQ(game->entitiesDrawn, drawn ? 2u : 1u) << outside;
    }
}

// The range is half open and gives plane indexes 0 to 5.
INSTANTIATE_TEST_SUITE_P(WorldEntitiesGl, CullMargin, ::testing::Range(0, 6));

TEST_F(WorldEntitiesGl, ofTwoInvisibleCreaturesOnOnePointOnlyTheLaterOneIsDrawn) {
    Npc* first = addNpc(kHuman, kHomeX + 2, kHomeZ - 1);
    Npc* second = addNpc(kHuman, kHomeX + 2, kHomeZ - 1);
    Npc* elsewhere = addNpc(kHuman, kHomeX - 2, kHomeZ - 1);
    for (Npc* npc : {first, second, elsewhere}) {
        npc->applyEffect(kInvisible, 100);
    }
    frame();
    // Four are listed with the own player, but only three are drawn: the earlier of the two on one
    // point is skipped.
    EXPECT_EQ(game->entitiesDrawn, 3u);
    std::vector<uint32_t> all = ids();
    EXPECT_EQ(count(all, first->pickId), 0);
    EXPECT_GT(count(all, second->pickId), 30);
    EXPECT_GT(count(all, elsewhere->pickId), 30);

    // Listed the other way round, the first one is the later.
    std::swap(game->entities[0], game->entities[1]);
    frame();
    EXPECT_EQ(game->entitiesDrawn, 3u);
    all = ids();
    EXPECT_GT(count(all, first->pickId), 30);
    EXPECT_EQ(count(all, second->pickId), 0);

    // Visible again, both are drawn.
    first->applyEffect(16, 0);
    frame();
    EXPECT_EQ(game->entitiesDrawn, 4u);
}

// Seconds before its end and the alpha a fading corpse is drawn with.
struct FadeCase {
    const char* name;
    double left;
    double alpha;
};

void PrintTo(const FadeCase& c, std::ostream* out) {
    *out << c.name;
}

const FadeCase kFadeCases[] = {
    {"longBefore", 10.0, 1.0},   {"threeSecondsBefore", 3.0, 1.0},
    {"halfway", 1.5, 0.5},       {"nearTheEnd", 0.6, 0.2},
    {"aTenthAtMost", 0.15, 0.1}, {"atItsTime", 0.0, 0.1},
};

class FadingCorpse : public WorldEntitiesGl, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadingCorpse, isDrawnAtFullAlphaUntilThreeSecondsBeforeThenFadesToATenth) {
    // The frame before the corpse exists keeps that first frame's step out of its time left.
    frame();
    std::unique_ptr<Entity> corpse = npcAt(kWolf, kHomeX + 1, kHomeZ - 1);
    corpse->setHp(0);
    Entity* drawn = addFading(std::move(corpse), now() + GetParam().left);
    // An alpha of 0.75 is none of the expected values, so the check shows the frame wrote it.
    drawn->alpha = 0.75;
    // The id is copied first because a corpse due now is deleted within the frame, leaving drawn
    // dangling.
    const uint32_t pickId = drawn->pickId;
    // The clock stands still: the frame's time is the time now.
    frame(0);
    if (GetParam().left > 0.0) {
        EXPECT_NEAR(drawn->alpha, GetParam().alpha, 1e-9);
        EXPECT_EQ(game->fadingEntities.size(), 1u);
    } else {
        // Drawn a last time, then deleted in the same frame: only its
        // pixels are left to see.
        EXPECT_TRUE(game->fadingEntities.empty());
        EXPECT_GT(count(ids(), pickId), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(WorldEntitiesGl, FadingCorpse, ::testing::ValuesIn(kFadeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(WorldEntitiesGl, fadingCorpsesDueTogetherGoOnTwoFramesEvenWithShadows) {
    ui().shadows = true;
    frame();
    ASSERT_TRUE(window().shadowsEnabled);
    // a and b are due together and later 0.1 s after them. The checks show one corpse deleted per
    // frame: a first, then b, then later.
    Entity* a = addFading(npcAt(kWolf, kHomeX + 1, kHomeZ - 1), now() + 0.05);
    Entity* b = addFading(npcAt(kWolf, kHomeX + 2, kHomeZ - 1), now() + 0.05);
    Entity* later = addFading(npcAt(kWolf, kHomeX + 3, kHomeZ - 1), now() + 0.15);
    game->actionTarget = a;
    frame();
    ASSERT_EQ(game->fadingEntities.size(), 2u);
    EXPECT_EQ(game->fadingEntities[0].entity.get(), b);
    // The deleted corpse was the action target, so the screen clears the target rather than leave
    // it pointing at freed memory.
    EXPECT_EQ(game->actionTarget, nullptr) << "a deleted corpse stays the attack target";
    game->actionTarget = later;
    frame(10);
    ASSERT_EQ(game->fadingEntities.size(), 1u);
    EXPECT_EQ(game->fadingEntities[0].entity.get(), later);
    // Deleting another corpse leaves a target that is still fading untouched.
    EXPECT_EQ(game->actionTarget, later);
    frame();
    EXPECT_TRUE(game->fadingEntities.empty());
}

TEST_F(WorldEntitiesGl, underIllusionOthersTakeTheIllusionLookButFadingCorpsesDoNot) {
    Npc* listed = addNpc(kHuman, kHomeX - 3, kHomeZ - 1);
    Entity* fading = addFading(npcAt(kHuman, kHomeX + 3, kHomeZ - 1), 1e6);
    // The illusion look has a pick id of its own, so its pixels can be told apart from the
    // entity's.
    const uint32_t look = game->illusionAppearance.pickId;
    const Vec3d up(0, 1, 0);
    frame();
    std::vector<uint32_t> all = ids();
    EXPECT_EQ(count(all, look), 0);
    EXPECT_GT(count(all, listed->pickId), 30);

    game->player.applyEffect(kIllusion, 100);
    frame();
    all = ids();
    // The substitute's worn pieces and hair keep its own id; its body takes
    // the entity's, so a click still picks the entity.
    EXPECT_GT(count(all, look, around(listed->position + up, 40)), 5);
    EXPECT_GT(count(all, listed->pickId, around(listed->position + up, 40)), 30);
    EXPECT_EQ(count(all, look, around(fading->position + up, 40)), 0);
    EXPECT_GT(count(all, fading->pickId, around(fading->position + up, 40)), 30);
}

// The see-through rule of a player's body: below 0.9 opacity only what it
// wears, its hair and its weapon show, unless it is frozen.
class WorldEntitiesGlSeeThrough : public WorldEntitiesGl {
protected:
    void dress(Player& p) {
        // Chest, legs, feet and a weapon give the model children at its attach points, which stay
        // visible when the body is hidden.
        wearArmor(p, EquipSlot::Chest, 2);
        wearArmor(p, EquipSlot::Legs, 2001);
        wearArmor(p, EquipSlot::Feet, 5001);
        wield(p, 1004);
    }
    // The player's pixels in a frame at the time of the last one, the
    // camera close on it.
    int pixelsOf(const Entity& p) {
        frame(0, closeOn(p.position + Vec3d(0, 0.9, 0)));
        return count(ids(), p.pickId);
    }
    // Its pixels without the child at an attach point.
    int pixelsWithout(Player& p, int point) {
        // The child is taken out of the model for one frame and put back, so a point's share of
        // the pixels is whole minus this count.
        std::unique_ptr<ModelAccess> child = std::move(p.model.children.at(point));
        p.model.children.erase(point);
        const int n = pixelsOf(p);
        p.model.children[point] = std::move(child);
        return n;
    }
};

TEST_F(WorldEntitiesGlSeeThrough, anInvisibleOneShowsItsPiecesHairAndWeaponButNoBody) {
    Player* p = addPlayer("Sly", kHomeX + 3, kHomeZ);
    dress(*p);
    // A frame with a 100 ms step settles the player before the counts, which all use frames with
    // no step.
    frame(100, closeOn(p->position + Vec3d(0, 0.9, 0)));
    const int whole = pixelsOf(*p);
    ASSERT_GT(whole, 1500);

    p->applyEffect(kInvisible, 100);
    const int seeThrough = pixelsOf(*p);
    EXPECT_GT(seeThrough, 300);
    EXPECT_LT(seeThrough, whole - 200) << "the body shows";
    for (const int point : {kHairPoint, kChestPoint, kWeaponPoint}) {
        // Removing the hair, the chest piece or the weapon each loses more than 20 pixels, so each
        // still shows while the body does not.
        EXPECT_LT(pixelsWithout(*p, point), seeThrough - 20) << "attach point " << point;
    }

    // Frozen, the tint makes the body show again, bluer than it was.
    const std::vector<uint8_t> plain = colours();
    p->applyEffect(kFrozen, 100);
    const int frozen = pixelsOf(*p);
    // Frozen, the player shows at least 97% of its whole pixel count again.
    EXPECT_GT(frozen, whole * 97 / 100);
    const std::vector<uint32_t> all = ids();
    const std::vector<uint8_t> tinted = colours();
    double bluer = 0;
    int n = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == p->pickId) {
            // For each frozen-player pixel this adds how much more blue exceeds red than it did in
            // the plain picture. The average must pass 15 levels.
            bluer += (int{tinted[4 * i + 2]} - int{tinted[4 * i]}) -
                     (int{plain[4 * i + 2]} - int{plain[4 * i]});
            ++n;
        }
    }
    EXPECT_GT(bluer / n, 15.0);
}

TEST_F(WorldEntitiesGlSeeThrough, aFadingCorpseShowsItsBodyAtPointNineFiveButNotBelowPointNine) {
    frame();
    auto body = std::make_unique<Player>("Fallen");
    body->setPosition(ground(kHomeX + 3, kHomeZ));
    body->setTerrain(game->terrain);
    dress(*body);
    body->setHp(0);
    Entity* corpse = addFading(std::move(body), now() + 100);
    // The death played out: the corpse lies still.
    for (int i = 0; i < 30; ++i) {
        frame(100, closeOn(corpse->position + Vec3d(0, 0.3, 0)));
    }
    const auto pixelsAt = [&](double left) {
        // Moving the end sets the alpha directly: 10 s left is over three and gives 1, 2.85 s
        // gives 0.95 and 1.5 s gives 0.5.
        game->fadingEntities[0].end = now() + left;
        frame(0, closeOn(corpse->position + Vec3d(0, 0.3, 0)));
        return count(ids(), corpse->pickId);
    };
    const int whole = pixelsAt(10.0);
    ASSERT_GT(whole, 500);
    EXPECT_EQ(pixelsAt(2.85), whole) << "at 0.95 the body shows";
    const int half = pixelsAt(1.5);
    EXPECT_GT(half, 100);
    EXPECT_LT(half, whole - 100) << "at 0.5 the body shows";
}

TEST_F(WorldEntitiesGl, theFireCrackleFollowsDistanceAndTheSoundSetting) {
    frame();
    const Vec3d fire = ground(kHomeX + 10.5, kHomeZ);
    // The fire lies 10.5 units from the player, inside the 12 the assertion checks.
    game->environment->addFireAt(fire, 600);
    ASSERT_LT(game->environment->distanceToNearestFire(game->player.position), 12.0);
    const auto framesUntil = [&](bool playing) {
        // This counts frames of 100 ms until the crackle reaches the wanted state. It gives 999
        // when 30 frames are not enough.
        for (int i = 1; i <= 30; ++i) {
            frame(100);
            if (game->fireAmbient.isPlaying() == playing) {
                return i;
            }
        }
        return 999;
    };
    EXPECT_LE(framesUntil(true), 10) << "starts within a second";
    EXPECT_EQ(game->fireAmbient.index(), 257);
    const auto voice = game->fireAmbient.voice();
    ASSERT_TRUE(voice.has_value());
    EXPECT_TRUE(process().engine->voices.at(*voice).looping);

    setSoundEnabled(false);
    EXPECT_LE(framesUntil(false), 10) << "stops within a second";
    EXPECT_EQ(framesUntil(true), 999) << "never starts with sounds off";

    setSoundEnabled(true);
    EXPECT_LE(framesUntil(true), 10);
    // At -2.5 the player is 13 units from the fire at +10.5.
    game->player.setPosition(ground(kHomeX - 2.5, kHomeZ));
    ASSERT_GT(game->environment->distanceToNearestFire(game->player.position), 12.0);
    EXPECT_LE(framesUntil(false), 10) << "stops within a second of walking away";
}

TEST_F(WorldEntitiesGl, theRainSoundFollowsTheRainAndTheSoundSettingAtOnce) {
    frame();
    EXPECT_FALSE(game->rainAmbient.isPlaying());
    // Rain starts its sound within one 10 ms frame. Levels 0.001 and 0.002 place the threshold
    // between them.
    game->environment->setRainLevel(0.5);
    frame(10);
    EXPECT_TRUE(game->rainAmbient.isPlaying());
    EXPECT_EQ(game->rainAmbient.index(), 258);
    game->environment->setRainLevel(0.001);
    frame(10);
    EXPECT_FALSE(game->rainAmbient.isPlaying());
    game->environment->setRainLevel(0.002);
    frame(10);
    EXPECT_TRUE(game->rainAmbient.isPlaying());
    setSoundEnabled(false);
    frame(10);
    // A second frame checks that the sound stays off while sounds are disabled, not just that it
    // stopped once.
    EXPECT_FALSE(game->rainAmbient.isPlaying());
    frame(10);
    EXPECT_FALSE(game->rainAmbient.isPlaying());
}

TEST_F(WorldEntitiesGl, aCarriedLightShinesOnlyWhileItLasts) {
    ASSERT_NE(game->cursorLight, nullptr);
    // With light time left the cursor light is a white diffuse of 1.5 with no ambient. At zero its
    // diffuse goes dark.
    game->player.setLightTime(60);
    frame();
    EXPECT_EQ(std::vector<double>(game->cursorLight->diffuse, game->cursorLight->diffuse + 4),
              std::vector<double>({1.5, 1.5, 1.5, 1.0}));
    EXPECT_EQ(std::vector<double>(game->cursorLight->ambient, game->cursorLight->ambient + 4),
              std::vector<double>(4, 0.0));
    game->player.setLightTime(0);
    frame();
    EXPECT_EQ(std::vector<double>(game->cursorLight->diffuse, game->cursorLight->diffuse + 4),
              std::vector<double>(4, 0.0));
}

// The cursor as the last frame left it.
struct CursorSeen {
    Model* model;
    std::array<float, 3> colour;
    double spinPeriod;
};

class WorldEntitiesGlCursor : public WorldEntitiesGl {
protected:
    CursorSeen cursor() const {
        return {game->cursorModel.getModel(),
                {game->cursorModel.colour[0], game->cursorModel.colour[1],
                 game->cursorModel.colour[2]},
                game->spinPeriod};
    }
    void expectCursor(const ModelAccess& shape, std::array<float, 3> colour, double spin) {
        const CursorSeen seen = cursor();
        EXPECT_EQ(seen.model, shape.getModel());
        EXPECT_EQ(seen.colour, colour);
        // The cursor stores a period, the choice a spin. A spin of 2.8 is a period of about 0.357,
        // and a spin of 0 expects a period of 0.
        EXPECT_NEAR(seen.spinPeriod, spin > 0 ? 1.0 / spin : 0.0, 1e-9);
    }
    // The camera's right and up as the label and the bars use them.
    Vec3d right() const { return (camera().target - camera().eye).cross(camera().up).normalized(); }
    Vec3d up() const {
        const Vec3d d = camera().target - camera().eye;
        // The view direction crossed with right gives an up at a right angle to the view.
        return d.cross(camera().up).cross(d).normalized();
    }
};

TEST_F(WorldEntitiesGlCursor, aHostileUnderTheCursorInBattleModeIsLabelledUnderTheBattleCursor) {
    window().setMultisample(true);
    game->player.town = 1;
    game->player.battleMode = true;
    Player* dain = addPlayer("Dain", kHomeX + 1, kHomeZ - 2);
    // Town 2 against the own town 1 makes Dain hostile, and the guild makes the label longer.
    dain->town = 2;
    dain->guildName = "Wolves";
    dain->isGuildMaster = true;
    wearArmor(*dain, EquipSlot::Chest, 2);
    wield(*dain, 1004);
    frame();
    // The picture before any cursor or label is kept to compare against.
    const std::vector<uint8_t> unlabelled = colours();
    game->cursorShown = true;
    // The mouse goes to Dain's head, but the ground point is then set to his feet.
    pointAt(dain->position + Vec3d(0, 1, 0));
    game->cursorPointOverride = dain->position;
    frame();
    frame();
    ASSERT_TRUE(savePicture("world_hostile_label.png"));
    expectCursor(game->battleCursor, {1.0f, 0.5f, 0.5f}, 2.8);
    EXPECT_EQ(game->nameLabel.getText(), entityLabel(*dain, game->player, nullptr).text);
    // Beside the hostile, where its label hangs, the picture changed.
    const std::vector<uint8_t> labelled = colours();
    // The label hangs 2.5 units to the right of Dain and half a unit down, and is checked in a
    // 51-pixel square.
    const Square label = around(dain->position + right() * 2.5 - up() * 0.5, 25);
    int changed = 0;
    for (int y = label.y0; y < label.y1; ++y) {
        for (int x = label.x0; x < label.x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * window().width + static_cast<size_t>(x)) * 4;
            // Only the red byte of each pixel is compared, and it must move by more than 30.
            changed += std::abs(int{labelled[i]} - int{unlabelled[i]}) > 30 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 40);

    // Away from it the battle cursor turns slower and paler.
    pointAt(ground(kHomeX - 4, kHomeZ + 3));
    frame();
    expectCursor(game->battleCursor, {0.8f, 0.8f, 1.0f}, 2.0);
}

TEST_F(WorldEntitiesGlCursor, aPartyMemberShowsItsThreeVitalBars) {
    window().setMultisample(true);
    game->player.town = 1;
    Player* bob = addPlayer("Bob", kHomeX + 1, kHomeZ - 2);
    bob->town = 1;
    bob->setHairColour(4);
    wearArmor(*bob, EquipSlot::Chest, 6);
    game->partyList = std::make_unique<AesPartyListMsg>();
    // Cid comes first, so Bob's bars must come from the matching entry. Bob's 255, 160 and 60 set
    // the bar heights.
    game->partyList->members = {{"Cid", 10, 10, 10}, {"Bob", 255, 160, 60}};
    const auto view = closeOn(bob->position + Vec3d(0, 0.4, 0), 6.0);
    frame(100, view);
    game->cursorPointOverride = bob->position;
    frame(100, view);
    frame(100, view);
    ASSERT_TRUE(savePicture("world_party_bars.png"));
    expectCursor(game->normalCursor, {1.5f, 1.5f, 1.5f}, 0.0);
    const std::string text = game->nameLabel.getText();
    EXPECT_NE(text.find(" (Partied)"), std::string::npos) << text;
    // Each bar is as tall as its level: the rows of its middle column that
    // change when the party list goes.
    const std::vector<uint8_t> withBars = colours();
    game->partyList.reset();
    frame(0, view);
    const std::vector<uint8_t> without = colours();
    int rows[3] = {};
    for (int k = 0; k < 3; ++k) {
        int x = 0;
        int y = 0;
        // The three bars sit 0.6625, 0.5875 and 0.5125 units to the left of Bob, and only their
        // middle columns are scanned.
        ASSERT_TRUE(project(bob->position - right() * (0.6625 - 0.075 * k), x, y));
        for (int row = 0; row < window().height; ++row) {
            const size_t i = (static_cast<size_t>(row) * window().width + static_cast<size_t>(x)) * 4;
            int moved = 0;
            for (size_t c = 0; c < 3; ++c) {
                moved += std::abs(int{withBars[i + c]} - int{without[i + c]});
            }
            rows[k] += moved > 30 ? 1 : 0;
        }
    }
    EXPECT_GT(rows[2], 5);
    // The first bar is full, so the others scale by their value over 255. With 100 rows the second
    // should be near 63 and the third near 24, each within 10 rows.
    EXPECT_NEAR(rows[1], rows[0] * 160.0 / 255.0, rows[0] * 0.1);
    EXPECT_NEAR(rows[2], rows[0] * 60.0 / 255.0, rows[0] * 0.1);
}

TEST_F(WorldEntitiesGlCursor, aMiningRockChangesTheCursorButShowsNoLabel) {
    Npc* rock = addNpc(kRock, kHomeX + 1, kHomeZ - 2);
    Npc* wolf = addNpc(kWolf, kHomeX - 2, kHomeZ - 2);
    wolf->hostile = true;
    frame();
    // A rock under the cursor keeps the plain cursor and leaves the label empty, unlike the
    // hostile wolf after it.
    game->cursorPointOverride = rock->position;
    frame();
    expectCursor(game->normalCursor, {1.5f, 1.5f, 1.5f}, 0.0);
    EXPECT_EQ(game->nameLabel.getText(), "");
    game->cursorPointOverride = wolf->position;
    frame();
    expectCursor(game->hostileCursor, {1.0f, 1.0f, 1.0f}, 3.0);
    EXPECT_EQ(game->nameLabel.getText(), entityLabel(*wolf, game->player, nullptr).text);
}

TEST_F(WorldEntitiesGlCursor, aGroundItemUnderTheCursorIsShownAndItsCursorsTakeTurns) {
    BinaryData item(52);
    const uint16_t id = 7;
    // The two bytes after the first 52 hold the item id, 7.
    item.appendNumber(&id, 2);
    game->groundItems.push_back(item);
    game->groundItemPositions.push_back(ground(kHomeX - 2.2, kHomeZ - 2.7));  // cell (40, 54)
    frame();
    EXPECT_TRUE(ui().cursorItem.empty());
    ASSERT_NE(game->groundItemCursor.getModel(), nullptr);
    ASSERT_NE(game->groundItemCursorAlt.getModel(), game->groundItemCursor.getModel());
    // Anywhere on the same cell.
    game->cursorPointOverride = ground(kHomeX - 1.6, kHomeZ - 3.4);
    std::vector<Model*> shapes;
    for (int i = 0; i < 4; ++i) {
        frame(250);
        // The interface gets every byte the item holds, not just its id.
        EXPECT_EQ(ui().cursorItem, std::vector<uint8_t>(item.buffer(), item.buffer() + item.fullSize()));
        // The world time in quarter seconds picks the shape: an even count gives the first, an odd
        // count the alternate. Frames of 250 ms alternate between the two.
        const bool odd = static_cast<int64_t>(std::floor(now() * 4)) % 2 != 0;
        expectCursor(odd ? game->groundItemCursorAlt : game->groundItemCursor, {1, 1, 1}, 0.0);
        shapes.push_back(game->cursorModel.getModel());
    }
    EXPECT_NE(shapes[0], shapes[1]);
    // A held bag item wins over it; off the cell it goes.
    ui().holding = true;
    // Holding a bag item takes over even while the cursor is on the item's cell.
    frame();
    expectCursor(game->holdingCursor, {1, 1, 1}, 0.0);
    game->cursorPointOverride = ground(kHomeX - 2.6, kHomeZ - 3.4);
    frame();
    EXPECT_TRUE(ui().cursorItem.empty());
}

// --- Without GL ---

// The label's colour codes as the label table gives them.
const std::string kGuild = colorCode(128, 128, 128, 255);
const std::string kFriend = colorCode(71, 138, 71, 255);
const std::string kEnemy = colorCode(102, 2, 4, 255);
const std::string kNeutral = colorCode(20, 20, 204, 255);
const std::string kHidden = colorCode(102, 0, 204, 255);
const std::string kPartied = colorCode(106, 13, 173, 255);

// Who looks at whom: the own player's town, criminal flag and confusion;
// the other one as a player (name "Bob", guild) or an NPC (nameless to the
// label, which shows a player's name only; attribute), its town and
// criminal flag; and the label expected.
struct LabelCase {
    const char* name;
    Town ownTown;
    bool ownCriminal;
    bool confused;
    bool npc;
    Town town;
    bool criminal;
    const char* guild;
    bool guildMaster;
    uint32_t attribute;
    bool inParty;
    std::string text;
    bool hostile;
};

void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.name;
}

// Towns 1 and 2 name Ecdelton and Arbranau. The same town is friendly, the other town an enemy,
// and an own town of 0 sees neutral. A criminal of the own town is hostile. A criminal looker sees
// the enemy colour without hostility. Town 0 is a drifter. Town 5 gets no side line but counts as
// hostile. Confusion hides the town unless the other is a criminal.
const LabelCase kLabelCases[] = {
    {"friend", 1, false, false, false, 1, false, "", false, 0, false, "Bob\n" + kFriend + "Ecdelton",
     false},
    {"enemyTown", 1, false, false, false, 2, false, "", false, 0, false,
     "Bob\n" + kEnemy + "Arbranau", true},
    {"neutralSeenWithoutTown", 0, false, false, false, 2, false, "", false, 0, false,
     "Bob\n" + kNeutral + "Arbranau", false},
    {"criminalOfTheOwnTown", 2, false, false, false, 2, true, "", false, 0, false,
     "Bob\n" + kEnemy + "Arbranau Criminal", true},
    {"seenByACriminal", 2, true, false, false, 2, false, "", false, 0, false,
     "Bob\n" + kEnemy + "Arbranau", false},
    {"drifter", 1, false, false, false, 0, false, "", false, 0, false,
     "Bob" + kNeutral + "\nDrifter", false},
    {"friendlyCreature", 1, false, false, true, 0, false, "", false, 0, false,
     kNeutral + "\nFriendly", false},
    {"enemyCreature", 1, false, false, true, 0, true, "", false, 3, false,
     kEnemy + "\n(Enemy)\nPoisonous", true},
    {"otherTownValueHasNoSideLine", 1, false, false, false, 5, false, "", false, 0, false, "Bob",
     true},
    {"confused", 1, false, true, false, 2, false, "", false, 0, false, "Bob\n" + kHidden + "????",
     false},
    {"confusedStillSeesACriminal", 1, false, true, false, 1, true, "", false, 0, false,
     "Bob\n" + kEnemy + "Ecdelton Criminal", true},
    {"guildMember", 1, false, false, false, 1, false, "Knights", false, 0, false,
     "Bob\n" + kGuild + "Knights member\n" + kFriend + "Ecdelton", false},
    {"guildmaster", 1, false, false, false, 2, false, "Knights", true, 0, false,
     "Bob\n" + kGuild + "Knights guildmaster\n" + kEnemy + "Arbranau", true},
    {"partyMemberOfTheOtherTown", 1, false, false, false, 2, false, "", false, 0, true,
     "Bob\n" + kEnemy + "Arbranau" + kPartied + " (Partied)", true},
    {"confusedPartyMember", 1, false, true, false, 1, false, "", false, 0, true,
     "Bob\n" + kHidden + "????" + kPartied + " (Partied)", false},
};

class EntityLabelText : public ::testing::TestWithParam<LabelCase> {};

TEST_P(EntityLabelText, namesGuildSideAndPartyInTheirColours) {
    const LabelCase& c = GetParam();
    Player own("Ann");
    own.town = c.ownTown;
    own.hostile = c.ownCriminal;
    if (c.confused) {
        own.applyEffect(kConfused, 100);
    }
    std::unique_ptr<Entity> other;
    if (c.npc) {
        auto npc = std::make_unique<Npc>();
        // The NPC's name is set but never appears, since the label shows only players' names.
        npc->name = "wolf";
        npc->attribute = c.attribute;
        other = std::move(npc);
    } else {
        auto player = std::make_unique<Player>("Bob");
        player->guildName = c.guild;
        player->isGuildMaster = c.guildMaster;
        other = std::move(player);
    }
    other->town = c.town;
    other->hostile = c.criminal;
    AesPartyListMsg party;
    // Bobby is listed so that a name merely starting with Bob does not match.
    party.members = {{"Ann", 1, 2, 3}, {"Bobby", 4, 5, 6}};
    if (c.inParty) {
        party.members.push_back({"Bob", 7, 8, 9});
        // Bob is listed twice, and the label must point at the first match, entry 2.
        party.members.push_back({"Bob", 10, 11, 12});
    }
    const EntityLabel label = entityLabel(*other, own, &party);
    EXPECT_EQ(label.text, c.text);
    EXPECT_EQ(label.partyMember, c.inParty ? &party.members[2] : nullptr);
    EXPECT_EQ(isHostileTo(*other, own), c.hostile);
    // Without a party list no member is found, even for a party case.
    EXPECT_EQ(entityLabel(*other, own, nullptr).partyMember, nullptr);
}

INSTANTIATE_TEST_SUITE_P(WorldDrawing, EntityLabelText, ::testing::ValuesIn(kLabelCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct CursorCase {
    const char* name;
    CursorSituation situation;
    CursorChoice choice;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
    *out << c.name;
}

CursorSituation over(bool entity, bool hostile, bool battle) {
    CursorSituation s;
    s.overEntity = entity;
    s.hostile = hostile;
    s.battleMode = battle;
    return s;
}

CursorSituation with(CursorSituation s, bool charging, bool holding) {
    s.charging = charging;
    s.holdingItem = holding;
    return s;
}

CursorSituation onGroundItem(bool battle, double seconds) {
    CursorSituation s = over(false, false, battle);
    s.overGroundItem = true;
    s.worldSeconds = seconds;
    return s;
}

// Plain white with no spin serves as the cursor when nothing is under it and nothing is held.
const CursorChoice kWhite{CursorShape::Normal, {1.0, 1.0, 1.0}, 0.0};

// Charging beats everything, even a hostile in battle, and holding beats a friend. On a ground
// item a quarter count of 0 or 400 picks the first shape and 1 the alternate: 0.25 and 0.499 give
// 1, 100.5 gives 402. Battle mode overrides the ground item.
const CursorCase kCursorCases[] = {
    {"hostileInBattle", over(true, true, true), {CursorShape::Battle, {1.0, 0.5, 0.5}, 2.8}},
    {"hostile", over(true, true, false), {CursorShape::Hostile, {1.0, 1.0, 1.0}, 3.0}},
    {"friendInBattle", over(true, false, true), {CursorShape::Battle, {0.6, 0.6, 1.0}, 2.5}},
    {"friend", over(true, false, false), {CursorShape::Normal, {1.5, 1.5, 1.5}, 0.0}},
    {"nothingInBattle", over(false, false, true), {CursorShape::Battle, {0.8, 0.8, 1.0}, 2.0}},
    {"nothing", over(false, false, false), kWhite},
    {"chargingOverAHostileInBattle", with(over(true, true, true), true, false),
     {CursorShape::Charging, {1.0, 1.0, 1.0}, 0.0}},
    {"chargingWhileHolding", with(over(false, false, false), true, true),
     {CursorShape::Charging, {1.0, 1.0, 1.0}, 0.0}},
    {"holdingOverAFriend", with(over(true, false, false), false, true),
     {CursorShape::Holding, {1.0, 1.0, 1.0}, 0.0}},
    {"groundItemFirstQuarter", onGroundItem(false, 0.0),
     {CursorShape::GroundItem, {1.0, 1.0, 1.0}, 0.0}},
    {"groundItemSecondQuarter", onGroundItem(false, 0.25),
     {CursorShape::GroundItemAlt, {1.0, 1.0, 1.0}, 0.0}},
    {"groundItemEndOfSecondQuarter", onGroundItem(false, 0.499),
     {CursorShape::GroundItemAlt, {1.0, 1.0, 1.0}, 0.0}},
    {"groundItemThirdQuarter", onGroundItem(false, 100.5),
     {CursorShape::GroundItem, {1.0, 1.0, 1.0}, 0.0}},
    {"groundItemInBattle", onGroundItem(true, 0.25), {CursorShape::Battle, {0.8, 0.8, 1.0}, 2.0}},
};

class CursorChoiceTable : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorChoiceTable, picksModelColourAndSpin) {
    EXPECT_EQ(chooseCursor(GetParam().situation), GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(WorldDrawing, CursorChoiceTable, ::testing::ValuesIn(kCursorCases),
                         [](const auto& i) { return std::string(i.param.name); });

// A camera whose view is everything except x < 0 (one plane, the left
// one, whose normal is not of unit length).
class WorldDrawOrder : public ::testing::Test {
protected:
    void SetUp() override {
        for (Plane& plane : view.planes) {
            // Every plane accepts any point whose y exceeds -1e9, so it culls nothing.
            plane = Plane(Vec3d(0, 1, 0), -1e9);
        }
        // A normal of (2, 0, 0) makes the signed distance 2x divided by 2, which is x itself.
        view.planes[2] = Plane(Vec3d(2, 0, 0), 0);
        own.position = Vec3d(10, 0, 10);
    }
    Entity* add(double x, double z, bool adminInvisible = false) {
        auto p = std::make_unique<Player>("p" + std::to_string(list.size()));
        p->position = Vec3d(x, 0, z);
        p->adminInvisible = adminInvisible;
        list.push_back(std::move(p));
        return list.back().get();
    }
    std::vector<Entity*> inView(uint64_t limit = 1000) {
        // The list starts with a null entry, and the expectations show entitiesInView replaces
        // what it finds.
        std::vector<Entity*> out{nullptr};
        entitiesInView(own, list, view, limit, out);
        return out;
    }

    ControlledTimer clock;
    Camera view{&clock, 0.0, 0.0, 10.0};
    Player own{"Ann"};
    std::vector<std::unique_ptr<Entity>> list;
};

TEST_F(WorldDrawOrder, ownPlayerFirstThenNearestWithTiesInListOrder) {
    // From (10, 10) sameTile is 0 away, far is 5 away, and nearA and nearB are about 2 to 3 away.
    // nearA, listed first, comes before nearB. The admin-invisible entry is left out.
    Entity* far = add(10, 15);
    Entity* sameTile = add(10, 10);
    Entity* nearA = add(12, 9);
    Entity* nearB = add(8, 12);
    Entity* hidden = add(10, 11, true);
    EXPECT_EQ(inView(), (std::vector<Entity*>{&own, sameTile, nearA, nearB, far}));
    // The limit of 3 includes the own player.
    EXPECT_EQ(inView(3), (std::vector<Entity*>{&own, sameTile, nearA}));
    (void)hidden;
}

TEST_F(WorldDrawOrder, skipsOnlyWhatLiesMoreThanFourUnitsOutsideAPlaneAndCountsItNot) {
    // At x = -4 an entity is exactly four units outside and is kept. -4.0000001 and -4.1 are past
    // the margin and dropped.
    Entity* atFour = add(-4.0, 10);
    add(-4.1, 10);
    add(-4.0000001, 11);
    Entity* inside = add(3, 12);
    EXPECT_EQ(inView(), (std::vector<Entity*>{&own, inside, atFour}));
    // With a limit of 2 the dropped entities use up none of the limit.
    EXPECT_EQ(inView(2), (std::vector<Entity*>{&own, inside}));
}

}  // namespace
