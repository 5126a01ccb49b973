// Item models and icons: the model of each weapon and armour kind, the atlas
// cell and rectangle of each item, the icon batch's records, and under Xvfb
// the atlas cells an icon batch shows.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gfx/camera.h"
#include "gfx/image_pack.h"
#include "models/model_mgr.h"
#include "scene/scene_gl_support.h"
#include "scene/scene_test_support.h"
#include "world/armor.h"
#include "world/armor_info.h"
#include "world/item.h"
#include "world/item_icon.h"
#include "world/item_info.h"
#include "world/item_model.h"
#include "world/weapon.h"
#include "world/weapon_info.h"

namespace {

// Returns everything fn wrote to stderr while gtest's capture was on, so a case can compare the
// printed error text exactly, trailing newline included.
std::string stderrOf(const std::function<void()>& fn) {
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// An item whose id is whatever a record may have carried.
class RawItem : public Item {
public:
    // Writes the inherited itemId directly, so a test can make ids such as -1 or 197 that
    // getItemIconFrame rejects.
    explicit RawItem(int32_t id) { itemId = id; }
};

Armor armorOf(int32_t kind, bool female) {
    // The body flag is set after construction because icon cells and models differ between the two
    // forms: kind 2 gives cell 1 without the flag and cell 11 with it.
    Armor a(kind);
    a.setFemaleVersion(female);
    return a;
}

struct IconCase {
    const char* name;
    // kind 0 selects an ordinary RawItem built from itemId. Otherwise the weapon flag picks Weapon
    // or Armor of that kind. cell is the expected atlas cell and message the exact stderr text,
    // empty when nothing may be printed.
    int kind;  // 0: an ordinary item
    bool weapon;
    bool female;
    int32_t itemId;
    uint64_t cell;
    const char* message;
};

class ItemIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(ItemIcon, findsTheAtlasCell) {
    const IconCase& c = GetParam();
    uint64_t cell = 0;
    // The lookup runs inside the capture, so a failure is checked both by the returned cell, which
    // is 0 after an error, and by the printed line.
    const std::string err = stderrOf([&] {
        if (c.kind == 0) {
            cell = getItemIconFrame(RawItem(c.itemId));
        } else if (c.weapon) {
            cell = getItemIconFrame(Weapon(c.kind));
        } else {
            cell = getItemIconFrame(armorOf(c.kind, c.female));
        }
    });
    EXPECT_EQ(cell, c.cell);
    EXPECT_EQ(err, c.message);
}

// Armour kind 1 gives 99 for both bodies, and weapon kind 1 gives 189. Item 196's cell is 190 plus
// its iconIndex in itemInfoTable. Ids 197 and -1 print an error and give cell 0.
const IconCase kIcons[] = {
    {"armour2Male", 2, false, false, 0, 1, ""},
    {"armour2Female", 2, false, true, 0, 11, ""},
    {"armour1Male", 1, false, false, 0, 99, ""},
    {"armour1Female", 1, false, true, 0, 99, ""},
    {"armour2003Female", 2003, false, true, 0, 9, ""},
    {"armour2003Male", 2003, false, false, 0, 20, ""},
    {"armour19Female", 19, false, true, 0, 38, ""},
    {"armour4010", 4010, false, false, 0, 54, ""},
    {"armour6004", 6004, false, true, 0, 49, ""},
    {"weapon1047", 1047, true, false, 0, 157, ""},
    {"weapon6005", 6005, true, false, 0, 156, ""},
    {"weapon6027", 6027, true, false, 0, 160, ""},
    {"weapon2", 2, true, false, 0, 100, ""},
    {"bareHand", 1, true, false, 0, 189, ""},
    {"redPotion", 0, false, false, 4, 192, ""},
    {"item196", 0, false, false, 196, 190 + static_cast<uint64_t>(itemInfoTable[196].iconIndex), ""},
    {"item197", 0, false, false, 197, 0, "error getting item offset for 197\n"},
    {"itemMinus1", 0, false, false, -1, 0, "error getting item offset for -1\n"},
};
// The fourth argument names each instance after the case's name field, so a failure reports for
// example World/ItemIcon.findsTheAtlasCell/armour2Female.
INSTANTIATE_TEST_SUITE_P(World, ItemIcon, ::testing::ValuesIn(kIcons),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ItemIconRect, isTheCellInTextureSpaceOrCellZerosAfterAFailure) {
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
    // Weapon 1 has cell 189 in an atlas 10 cells across and 29 down. Column 189 % 10 = 9 gives u
    // from 0.9 to 1.0, and row 189 / 10 = 18 gives v from 18/29 to 19/29.
    getItemIconRect(Weapon(1), u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(u0, 0.9f);
    EXPECT_FLOAT_EQ(v0, 18.0f / 29.0f);
    EXPECT_FLOAT_EQ(u1, 1.0f);
    EXPECT_FLOAT_EQ(v1, 19.0f / 29.0f);
    EXPECT_EQ(stderrOf([&] { getItemIconRect(RawItem(-1), u0, v0, u1, v1); }),
              "error getting item offset for -1\n");
    // After the failed lookup the outputs hold cell 0's rectangle (u 0 to 0.1, v 0 to 1/29) rather
    // than the previous cell's.
    EXPECT_FLOAT_EQ(u0, 0.0f);
    EXPECT_FLOAT_EQ(v0, 0.0f);
    EXPECT_FLOAT_EQ(u1, 0.1f);
    EXPECT_FLOAT_EQ(v1, 1.0f / 29.0f);
}

TEST(ItemModel, mapsKindsAndBodiesToModels) {
    // With the second argument true, kinds 4 and 5 share kind 2's model and 2003 uses 2002's. With
    // false, the model is the kind's own plus one. Kind 1001 gives 0, and 3004 gives its own model
    // both ways.
    EXPECT_EQ(armorModelId(4, true), getArmorInfo(2).modelId);
    EXPECT_EQ(armorModelId(5, true), getArmorInfo(2).modelId);
    EXPECT_EQ(armorModelId(4, false), getArmorInfo(4).modelId + 1);
    EXPECT_EQ(armorModelId(1001, true), 0);
    EXPECT_EQ(armorModelId(2003, true), getArmorInfo(2002).modelId);
    EXPECT_EQ(armorModelId(2003, false), getArmorInfo(2003).modelId + 1);
    EXPECT_EQ(armorModelId(3004, false), getArmorInfo(3004).modelId) << "no female model";
    EXPECT_EQ(armorModelId(3004, true), getArmorInfo(3004).modelId);
    EXPECT_EQ(weaponModelId(1047), getWeaponInfo(1047).modelId);
    // Unknown weapon kinds print an error naming the kind and fall back to weapon 1's model.
    for (int kind : {0, 7000, -3}) {
        int32_t id = -1;
        EXPECT_EQ(stderrOf([&] { id = weaponModelId(kind); }),
                  "Unknown WeaponEnum " + std::to_string(kind) + "\n");
        EXPECT_EQ(id, getWeaponInfo(1).modelId);
    }
    // The handles carry no object id and both forms agree.
    installModelPack();
    const ModelAccess sword = weaponModelOf(Weapon(1047));
    EXPECT_EQ(sword.getModel(), ModelMgr::getModel(getWeaponInfo(1047).modelId));
    EXPECT_EQ(sword.getObjectId(), -1);
    // The armour carries the flag true, yet the handle matches armorModel(4, false) and model id +
    // 1, the same as armorModelId(4, false).
    const ModelAccess robe = armorModelOf(armorOf(4, true), false);
    EXPECT_EQ(robe.getModel(), armorModel(4, false).getModel());
    EXPECT_EQ(robe.getModel(), ModelMgr::getModel(getArmorInfo(4).modelId + 1));
}

TEST(Item2dGfxRecords, placeTintAndCountIcons) {
    Item2dGfx icons;
    // A fresh batch uses image 356 with 290 frames and has nothing queued.
    EXPECT_EQ(icons.getImageId(), 356);
    EXPECT_EQ(icons.getNumFrames(), 290u);
    EXPECT_EQ(icons.getDrawCount(), 0u);
    RawItem potion(4);
    // From corners (0,0,0), (2,0,0) and (2,1,0) the particle is centred at (1, 0.5), sized 2 by 1,
    // with right along x and up along y.
    icons.addIcon(potion, Vec3d(0, 0, 0), Vec3d(2, 0, 0), Vec3d(2, 1, 0));
    ASSERT_EQ(icons.getDrawCount(), 1u);
    const Particle& p = icons.particles[0];
    EXPECT_FLOAT_EQ(p.position[0], 1.0f);
    EXPECT_FLOAT_EQ(p.position[1], 0.5f);
    EXPECT_FLOAT_EQ(p.size[0], 2.0f);
    EXPECT_FLOAT_EQ(p.size[1], 1.0f);
    EXPECT_FLOAT_EQ(p.right[0], 1.0f);
    EXPECT_FLOAT_EQ(p.up[1], 1.0f);
    float r = 1;
    float g = 1;
    float b = 1;
    potion.getTint(r, g, b);
    // The colour bytes are the item's tint times 255, truncated, with alpha 255.
    EXPECT_EQ(p.color[0], static_cast<uint8_t>(r * 255.0f));
    EXPECT_EQ(p.color[2], static_cast<uint8_t>(b * 255.0f));
    EXPECT_EQ(p.color[3], 255);
    // The particle's uv maps back to cell 192, the cell kIcons gives item 4.
    EXPECT_EQ(icons.getFrameAt(p.uv[0], p.uv[1]), 192u);

    // 999 more adds fill the batch to 1000. The next add is refused with an error and the count
    // stays at 1000, until clear empties it.
    for (int i = 1; i < 1000; ++i) {
        icons.addIcon(potion, Vec3d(0, 0, 0), Vec3d(1, 0, 0), Vec3d(1, 1, 0));
    }
    EXPECT_EQ(stderrOf([&] {
                  icons.addIcon(potion, Vec3d(0, 0, 0), Vec3d(1, 0, 0), Vec3d(1, 1, 0));
              }),
              "ParticleGfx: error: cannot draw 1001 particles, 1000 is the max\n");
    EXPECT_EQ(icons.getDrawCount(), 1000u);
    icons.clear();
    EXPECT_EQ(icons.getDrawCount(), 0u);
}

// Icons drawn face on: each shows its own cell of the atlas, compared with
// the atlas texture itself read back from the GL.
class IconDraw : public SceneGlTest {
protected:
    static constexpr int kSize = 128;
    IconDraw() : SceneGlTest(kSize, kSize) {}
};

TEST_F(IconDraw, eachIconShowsItsCell) {
    // The pixel mapping below assumes this camera shows x and y from -1 to 1 across the whole
    // target.
    Camera camera(&clock, 0.0, 0.0, 2.414213562373095);
    camera.setViewport(kSize, kSize);
    camera.setTarget(Vec3d(0, 0, 0));
    camera.update();
    target->clear(0, 0, 0, 1);
    Item2dGfx icons;
    icons.initialize();
    const std::vector<Armor> armour{armorOf(2, false), armorOf(2003, true)};
    const Weapon sword(1047);
    const RawItem potion(4);
    // Draw order matches centres and the expected cells 1, 9, 157 and 192 listed below.
    const Item* items[4] = {&armour[0], &armour[1], &sword, &potion};
    // Four quads, one per quarter of the view, each 0.8 across.
    const double centres[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}};
    icons.clear();
    for (int i = 0; i < 4; ++i) {
        const double x = centres[i][0];
        const double y = centres[i][1];
        icons.addIcon(*items[i], Vec3d(x - 0.4, y - 0.4, 0), Vec3d(x + 0.4, y - 0.4, 0),
                      Vec3d(x + 0.4, y + 0.4, 0));
    }
    icons.draw();

    // The atlas is 10 cells of 16 pixels across and 29 down. Its GL size is checked before the
    // whole level is read into atlas.
    const int atlasWidth = 160;
    const int atlasHeight = 29 * 16;
    std::vector<uint8_t> atlas(static_cast<size_t>(atlasWidth * atlasHeight * 4));
    glBindTexture(GL_TEXTURE_2D, getImageTexture(356));
    GLint w = 0;
    GLint h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ASSERT_EQ(w, atlasWidth);
    ASSERT_EQ(h, atlasHeight);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
    const uint64_t cells[4] = {1, 9, 157, 192};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(getItemIconFrame(*items[i]), cells[i]);
        // A texel near the cell's corner, inside its frame: the cell's own
        // colour; the same corner of the drawn quad.
        const int tx = static_cast<int>(cells[i] % 10) * 16 + 3;
        // For cell 157: column 7 and row 15 give texel (7 * 16 + 3, 15 * 16 + 3) = (115, 243).
        const int ty = static_cast<int>(cells[i] / 10) * 16 + 3;
        const uint8_t* texel = &atlas[static_cast<size_t>((ty * atlasWidth + tx) * 4)];
        // 3.5/16 is the centre of texel offset 3 as a fraction of a 16-pixel cell, so the screen
        // point sits at the same relative spot in the 0.8-wide quad.
        const double u = 3.5 / 16.0;
        // Maps world -1..1 to 0..kSize. For icon 0: (-0.9 + 0.175 + 1) / 2 * 128 = 17.6, which
        // truncates to pixel 17.
        const int px = static_cast<int>((centres[i][0] - 0.4 + 0.8 * u + 1.0) / 2.0 * kSize);
        const int py = static_cast<int>((centres[i][1] - 0.4 + 0.8 * u + 1.0) / 2.0 * kSize);
        const auto pixel = target->pixel(px, py);
        float tint[3] = {1, 1, 1};
        items[i]->getTint(tint[0], tint[1], tint[2]);
        for (int ch = 0; ch < 3; ++ch) {
            // The drawn pixel must equal the atlas texel times the item's tint, within 12 of 255
            // to allow for filtering and rounding.
            EXPECT_NEAR(pixel[ch], texel[ch] * tint[ch], 12) << "icon " << i << " channel " << ch;
        }
    }
    // Saves the frame in the build directory; nothing in the test reads the file.
    scenegl::savePicture(*target, std::string(EQ_BIN_DIR) + "item_icons.png");
}

}  // namespace
