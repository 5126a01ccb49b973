// Players drawn in the world scene as the game window draws them: a picture
// of four characters (a man, a woman, a bare torso in the underwear colour,
// the full-body armour with a bow), the bow held in the other hand, and worn
// armour and hair following the body's pose at two animation times. Also a
// front-end worker building and copying players from the record kit while
// the main thread draws others. Every frame leaves no GL error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "entity_gl_fixture.h"
#include "player_look_support.h"
#include "world/player.h"
#include "world/player_look.h"

namespace {

// The pixels of a window that pass a test: how many, and their centre.
struct Blob {
    int count = 0;
    double x = 0.0;
    double y = 0.0;
    // The highest row holding such a pixel.
    int top = -1;
    // Their indexes in the picture, in increasing order.
    std::vector<size_t> pixels;
};

// A window of the picture: columns x0..x1 and rows y0..y1 (from the
// bottom), upper bounds excluded.
struct Window {
    int x0;
    int y0;
    int x1;
    int y1;
};

// The share of b's pixels that a holds too.
double sharedPart(const Blob& a, const Blob& b) {
    std::vector<size_t> both;
    std::set_intersection(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end(),
                          std::back_inserter(both));
    return b.pixels.empty() ? 0.0 : static_cast<double>(both.size()) / b.pixels.size();
}

// Worn pieces draw in their model's own colour times the colour the
// rebuild gives them, so the probes find a piece by what changes when only
// its colour does.
class PlayerGl : public EntityGlScene {
protected:
    // A player standing on a flat stretch of the map (z 42.5, x 38..45),
    // facing the camera of lookAlong.
    std::unique_ptr<Player> standing(double x, double facingAngle = 0.0) {
        auto p = std::make_unique<Player>();
        p->setPosition(scene->groundAt(x, kRowZ));
        p->setTerrain(&scene->map());
        p->setFacing(facingAngle);
        return p;
    }
    void lookAlong(const Vec3d& target, double distance, double yawDeg = 0.0) {
        scene->lookAt(target, yawDeg, 8.0, distance);
    }

    // A frame at the time of the last one, so only what the test changed
    // changes.
    void sameTimeFrame() {
        scene->drawFrame();
        ASSERT_EQ(WorldScene::takeGlError(), 0u);
    }

    // The window within `half` pixels of a world point's projection.
    Window around(const Vec3d& world, int half) const {
        int x = 0;
        int y = 0;
        EXPECT_TRUE(scene->project(world, x, y));
        return {x - half, y - half, x + half, y + half};
    }

    // Pixels of the window whose colour moved by more than 40 (sum over
    // red, green and blue) from the picture before.
    Blob changedBlob(const std::vector<uint8_t>& before, const Window& window) const {
        const std::vector<uint8_t> after = scene->target().readColour();
        return blob(window, [&](size_t i) {
            int moved = 0;
            for (size_t c = 0; c < 3; ++c) {
                moved += std::abs(int{after[4 * i + c]} - int{before[4 * i + c]});
            }
            return moved > 40;
        });
    }

    // Pixels of the window that turned red from the picture before: green
    // dropped by more than 20 while red moved by 10 at most (a change of
    // light moves all three).
    int reddened(const std::vector<uint8_t>& before, const Window& window) const {
        const std::vector<uint8_t> after = scene->target().readColour();
        return blob(window,
                    [&](size_t i) {
                        const int red = int{after[4 * i]} - int{before[4 * i]};
                        const int green = int{after[4 * i + 1]} - int{before[4 * i + 1]};
                        return green < -20 && std::abs(red) <= 10;
                    })
            .count;
    }

    Blob idBlob(const std::vector<uint32_t>& ids, uint32_t id) const {
        return blob({0, 0, width(), height()}, [&](size_t i) { return ids[i] == id; });
    }

    static constexpr double kRowZ = 42.5;

private:
    template <class Pass>
    Blob blob(const Window& w, Pass pass) const {
        Blob b;
        for (int y = std::max(0, w.y0); y < std::min(height(), w.y1); ++y) {
            for (int x = std::max(0, w.x0); x < std::min(width(), w.x1); ++x) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(width()) + static_cast<size_t>(x);
                if (pass(i)) {
                    ++b.count;
                    b.x += x;
                    b.y += y;
                    b.top = std::max(b.top, y);
                    b.pixels.push_back(i);
                }
            }
        }
        if (b.count > 0) {
            b.x /= b.count;
            b.y /= b.count;
        }
        return b;
    }
    [[nodiscard]] int width() const { return scene->target().width(); }
    [[nodiscard]] int height() const { return scene->target().height(); }
};

TEST_F(PlayerGl, pictureOfAManAWomanABareTorsoAndAnArcherInFullArmour) {
    std::unique_ptr<Player> man = standing(38.5);
    man->setHairStyle(1);
    man->setHairColour(1);
    wearArmor(*man, EquipSlot::Chest, 2);
    wearArmor(*man, EquipSlot::Legs, 2001);
    wearArmor(*man, EquipSlot::Feet, 5001);
    wearArmor(*man, EquipSlot::Shield, 4001);
    wield(*man, 1004);

    std::unique_ptr<Player> woman = standing(40.5);
    woman->setGender(1);
    woman->setSkinColour(2);
    woman->setHairStyle(3);
    woman->setHairColour(9);
    wearArmor(*woman, EquipSlot::Chest, 6, true);
    wearArmor(*woman, EquipSlot::Feet, 5002);
    wield(*woman, 6001);

    std::unique_ptr<Player> bare = standing(42.5);
    bare->setGender(1);
    bare->setHairStyle(5);

    std::unique_ptr<Player> archer = standing(44.5);
    archer->setHairColour(3);
    wearArmor(*archer, EquipSlot::Chest, 19);
    wearArmor(*archer, EquipSlot::Shield, 4001);
    wield(*archer, 5002);

    const std::array<Player*, 4> players{man.get(), woman.get(), bare.get(), archer.get()};
    for (Player* p : players) {
        p->prepareDraw();
        EXPECT_TRUE(p->hairModel.isInitialized());
        for (const ModelAccess& handle : p->equipmentModels) {
            EXPECT_TRUE(handle.getModel() == nullptr || handle.isInitialized());
        }
    }
    // One pose in every frame, so only what the test changes changes.
    scene->setEntityDraw([&] {
        for (Player* p : players) {
            p->model.setAnimationTime(0.5);
            p->draw();
        }
    });
    lookAlong(scene->groundAt(41.5, kRowZ) + Vec3d(0, 1.0, 0), 7.0);
    frame();  // the environment's first update sets the light
    frame();
    const std::vector<uint8_t> white = scene->target().readColour();
    // Underwear 1 is red: the bare torso and the bare legs lose green and
    // blue; the man in tunic and trousers and the archer do not change.
    for (Player* p : players) {
        p->setUnderwearColour(1);
    }
    sameTimeFrame();
    ASSERT_TRUE(scene->savePicture("world_players.png"));

    const std::vector<uint32_t> ids = scene->target().readIds();
    for (Player* p : players) {
        EXPECT_GT(idBlob(ids, p->pickId).count, 300) << p->pickId;
        EXPECT_EQ(idAt(p->position + Vec3d(0, 1.25, 0)), p->pickId);
    }
    EXPECT_GT(reddened(white, around(bare->position + Vec3d(0, 1.15, 0), 8)), 40);
    EXPECT_EQ(reddened(white, around(man->position + Vec3d(0, 1.0, 0), 30)), 0);
    EXPECT_EQ(reddened(white, around(woman->position + Vec3d(0, 1.0, 0), 30)), 0);
    EXPECT_EQ(reddened(white, around(archer->position + Vec3d(0, 1.0, 0), 30)), 0);
    EXPECT_EQ(archer->model.getChild(kLegsPoint), nullptr);
    EXPECT_NE(archer->model.getChild(kBowPoint), nullptr);
}

TEST_F(PlayerGl, theBowIsHeldInTheOtherHandFromTheSword) {
    std::unique_ptr<Player> p = standing(40.5);
    wearArmor(*p, EquipSlot::Chest, 19);
    p->prepareDraw();
    scene->setEntityDraw([&] { p->draw(); });
    lookAlong(p->position + Vec3d(0, 1.0, 0), 4.0);
    frame();
    const Blob body = idBlob(scene->target().readIds(), p->pickId);

    // Where the held weapon adds pixels of the player: the centre of the
    // pixels beyond the bare-handed picture.
    const auto heldAt = [&](int32_t weaponId) {
        wield(*p, weaponId);
        frame();
        const Blob with = idBlob(scene->target().readIds(), p->pickId);
        EXPECT_GT(with.count, body.count + 30) << weaponId;
        const double extra = with.count - body.count;
        return (with.x * with.count - body.x * body.count) / extra;
    };
    const double swordX = heldAt(1004);
    uint8_t& weaponEntry = p->equipment[equipIndex(EquipSlot::Weapon)];
    p->bag[weaponEntry].reset();
    weaponEntry = kNoBagSlot;
    const double bowX = heldAt(5002);
    EXPECT_LT((swordX - body.x) * (bowX - body.x), 0.0)
        << "sword " << swordX << ", bow " << bowX << ", body " << body.x;
}

TEST_F(PlayerGl, wornArmourAndHairFollowTheBodysPose) {
    // Seen from the side, bending forward to pick something up moves the
    // head sideways and down and turns the tunic with the chest.
    std::unique_ptr<Player> p = standing(40.5);
    p->setHairStyle(2);
    wearArmor(*p, EquipSlot::Chest, 2);
    p->prepareDraw();
    scene->setEntityDraw([&] { p->draw(); });
    lookAlong(p->position + Vec3d(0, 1.1, 0), 4.0, 90.0);
    // Above the waist, where bending shows.
    Window upper = around(p->position + Vec3d(0, 1.1, 0), 120);
    int waistColumn = 0;
    EXPECT_TRUE(scene->project(p->position + Vec3d(0, 1.0, 0), waistColumn, upper.y0));
    frame();  // the environment's first update sets the light

    // The hair's and the tunic's pixels at an animation time: those that
    // change with the hair colour, and with the tunic's dye.
    const auto pose = [&](double seconds) {
        const auto shot = [&] {
            p->playPickUp(0.8f);
            p->model.setAnimationTime(seconds);
            sameTimeFrame();
            return scene->target().readColour();
        };
        p->setHairColour(0);
        p->wornChest()->setDyeColor(255, 255, 255);
        p->recompute();
        const std::vector<uint8_t> plain = shot();
        p->setHairColour(8);
        const std::vector<uint8_t> lightHair = shot();
        const Blob hair = changedBlob(plain, upper);
        p->wornChest()->setDyeColor(30, 30, 30);
        p->recompute();
        static_cast<void>(shot());
        return std::array<Blob, 2>{hair, changedBlob(lightHair, upper)};
    };
    const std::array<Blob, 2> upright = pose(0.0);
    const std::array<Blob, 2> bent = pose(0.4);
    for (const std::array<Blob, 2>& b : {upright, bent}) {
        EXPECT_GT(b[0].count, 200) << "hair";
        EXPECT_GT(b[1].count, 1000) << "tunic";
    }
    // Bending forward moves the head sideways and down; hair and tunic are
    // drawn in new places (a piece held stiff at the hips would keep most
    // of its pixels).
    EXPECT_GT(std::abs(bent[0].x - upright[0].x), 25.0);
    EXPECT_LT(bent[0].top, upright[0].top - 10);
    EXPECT_LT(sharedPart(upright[0], bent[0]), 0.5);
    EXPECT_LT(sharedPart(upright[1], bent[1]), 0.8);
}

// The owner records of the record kit's characters.
std::vector<BinaryData> kitOwnerRecords() {
    const std::string folder = std::string(EQ_CONTENT_DIR) + "records/";
    std::ifstream list(folder + "records.list");
    EXPECT_TRUE(list) << "the record kit is missing; build the pack_records target";
    std::vector<BinaryData> records;
    std::string file;
    while (std::getline(list, file)) {
        if (file.size() > 7 && file.compare(file.size() - 7, 7, ".51.rec") == 0) {
            records.emplace_back(folder + file);
        }
    }
    return records;
}

TEST_F(PlayerGl, aWorkerBuildsAndCopiesPlayersFromRecordsWhileTheMainThreadDraws) {
    std::vector<BinaryData> records = kitOwnerRecords();
    ASSERT_FALSE(records.empty());
    // One character more whose special skill runs: its glow is made where
    // players are drawn, never by the worker.
    {
        Player special;
        ASSERT_TRUE(special.loadRecord(records.front()));
        wearArmor(special, EquipSlot::Shield, 4010);
        special.activateSpecialSkill(60);
        records.push_back(special.getOwnerBinary());
    }

    std::vector<std::unique_ptr<Player>> drawn;
    for (int i = 0; i < 6; ++i) {
        drawn.push_back(standing(38.5 + i));
        drawn.back()->setGender(static_cast<uint8_t>(i % 2));
        drawn.back()->applyEffect(8, 60);
        drawn.back()->prepareDraw();
    }
    wearArmor(*drawn[0], EquipSlot::Chest, 18);
    drawn[0]->activateSpecialSkill(60);
    ASSERT_TRUE(drawn[0]->model.hasEntityEffect());
    scene->setEntityDraw([&] {
        for (auto& p : drawn) {
            p->draw();
        }
    });
    lookAlong(scene->groundAt(41.0, kRowZ) + Vec3d(0, 1.0, 0), 8.0);

    std::atomic<bool> done{false};
    std::atomic<int> failedReads{0};
    std::vector<std::unique_ptr<Player>> kept;
    std::thread worker([&] {
        for (size_t i = 0; i < 100; ++i) {
            BinaryData record = records[i % records.size()];
            bool ok = false;
            auto built = std::make_unique<Player>(record, ok);
            failedReads += ok ? 0 : 1;
            auto copy = std::make_unique<Player>(*built);
            Player assigned;
            assigned = *copy;
            if (i % 10 == 0 || i % records.size() == records.size() - 1) {
                kept.push_back(std::move(built));
                kept.push_back(std::move(copy));
            }
        }
        done = true;
    });
    drawWhileWorking(worker, done, drawn);
    EXPECT_EQ(failedReads, 0);
    expectOwnPickIds(drawn, kept);
    for (const auto& p : kept) {
        EXPECT_NE(p->model.getModel(), nullptr);
        EXPECT_NE(p->hairModel.getModel(), nullptr);
    }

    // The worker made no glow; the first preparation on this thread does.
    const auto special = std::find_if(kept.begin(), kept.end(),
                                      [](const auto& p) { return p->specialSkillTimeLeft() > 50; });
    ASSERT_NE(special, kept.end());
    Player& glowing = **special;
    EXPECT_FALSE(glowing.model.hasEntityEffect());
    glowing.setPosition(scene->groundAt(41.0, kRowZ + 1.0));
    glowing.prepareDraw();
    EXPECT_TRUE(glowing.model.hasEntityEffect());
    drawn.push_back(std::move(*special));
    frame();
}

}  // namespace
