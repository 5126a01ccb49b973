// The bag and character dialogs drawn by the interface over the world,
// through the window's frame on the generated content under Xvfb, with the
// record kit's 50-item character: both show in their places, the figure's
// pieces answer the picking pass inside the character dialog, a transparent
// interface leaves only the figure's worn pieces, and a dragged bag icon is
// drawn under the cursor. Pictures go to the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/binary_data.h"
#include "gameui/dialog_gl_fixture.h"
#include "world/player.h"

namespace {

using namespace gamewindow;

class BagDialogGl : public DialogGlFixture {
protected:
    void SetUp() override {
        DialogGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        BinaryData record(std::string(EQ_CONTENT_DIR) + "records/edda.51.rec");
        const Vec3d home = game->player.position;
        ASSERT_TRUE(game->player.loadRecord(record));
        ASSERT_EQ(game->player.bagCount(), 50);
        game->player.setPosition(home);
        game->player.setTerrain(game->terrain);
        game->gameInitReceived = true;
        resetWithoutHelp();
        keepBare();
    }
};

TEST_F(BagDialogGl, theBagAndTheCharacterShowInTheirPlacesWithAPickableFigure) {
    ui().bagDialog.show();
    ui().characterDialog.show();
    frame();
    frame();
    ASSERT_TRUE(savePicture("bag_and_character.png"));
    EXPECT_GT(changedShare({0.63, 0.13, 0.95, 0.43}, bare), 0.5);
    EXPECT_GT(changedShare({0.06, 0.16, 0.46, 0.93}, bare), 0.5);
    EXPECT_LT(changedShare({0.48, 0.5, 0.6, 0.9}, bare), 0.05);
    // The 44 items that are not worn have icons; the six worn do not.
    int shownIcons = 0;
    for (const auto& icon : ui().bagDialog.icons) {
        shownIcons += icon->hidden ? 0 : 1;
    }
    EXPECT_EQ(shownIcons, 44);
    EXPECT_EQ(ui().bagDialog.countLabel.getText(), "50/50");

    // Up the figure's middle, some point picks one of its worn pieces.
    const CharacterDialog& sheet = ui().characterDialog;
    const double px = sheet.x0 + 0.2478 * (sheet.x1 - sheet.x0);
    const double py = sheet.y0 + 0.2765 * (sheet.y1 - sheet.y0);
    int pieces = 0;
    int figure = 0;
    double pieceY = -1.0;
    for (int step = 0; step < 12; ++step) {
        pointAt(px, py + 0.03 * step);
        frame();
        const auto id = static_cast<int>(window().pickedObjId);
        for (const int32_t slotId : sheet.slotIds) {
            if (id == slotId) {
                ++pieces;
                pieceY = py + 0.03 * step;
            }
        }
        figure += sheet.isPicked(id) && !sheet.DialogGfx::isPicked(id) ? 1 : 0;
    }
    EXPECT_GT(pieces, 0);
    EXPECT_GT(figure, 0);
    if (pieceY < 0.0) {
        return;
    }
    // A hovered piece is drawn brighter, and back to normal once the
    // cursor leaves it. The hover is read back one frame late.
    pointAt(px, pieceY);
    frame();
    frame();
    const auto brightness = [&] {
        const std::vector<uint8_t> now = colours();
        const size_t at = (static_cast<size_t>(pieceY * window().height) *
                               static_cast<size_t>(window().width) +
                           static_cast<size_t>(px * window().width)) *
                          4;
        return int{now[at]} + int{now[at + 1]} + int{now[at + 2]};
    };
    const int hovered = brightness();
    ASSERT_TRUE(savePicture("character_piece_hovered.png"));
    pointAt(0.55, 0.95);
    frame();
    frame();
    EXPECT_GT(hovered, brightness() + 10);
}

// With the interface's transparency on, the figure's own model is drawn
// fully transparent and only its worn pieces show, faintly. The world stays
// visible through the dialog and moves from frame to frame, so a few of the
// body's points may change with it.
TEST_F(BagDialogGl, aTransparentCharacterDialogHidesTheFigureButNotItsWornPieces) {
    CharacterDialog& sheet = ui().characterDialog;
    sheet.show();
    frame();
    frame();
    // Points about the figure's middle, sorted by what the picking pass finds
    // there while the dialog is opaque: the figure's own model or a piece.
    const double px = sheet.x0 + 0.2478 * (sheet.x1 - sheet.x0);
    const double py = sheet.y0 + 0.2765 * (sheet.y1 - sheet.y0);
    std::vector<std::pair<double, double>> body;
    std::vector<std::pair<double, double>> worn;
    for (int column = -2; column <= 2; ++column) {
        for (int step = 0; step < 12; ++step) {
            const double x = px + 0.012 * column;
            const double y = py + 0.03 * step;
            pointAt(x, y);
            frame();
            const auto id = static_cast<int>(window().pickedObjId);
            if (id == sheet.preview->model.getObjectId()) {
                body.emplace_back(x, y);
            }
            if (std::find(sheet.slotIds.begin(), sheet.slotIds.end(), id) != sheet.slotIds.end()) {
                worn.emplace_back(x, y);
            }
        }
    }
    ASSERT_FALSE(body.empty());
    ASSERT_FALSE(worn.empty());

    // The colour step, summed over red, green and blue, between two pictures
    // at a point.
    const auto colourStep = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                const std::pair<double, double>& point) {
        const size_t at = (static_cast<size_t>(point.second * window().height) *
                               static_cast<size_t>(window().width) +
                           static_cast<size_t>(point.first * window().width)) *
                          4;
        int step = 0;
        for (size_t c = 0; c < 3; ++c) {
            step += std::abs(int{a[at + c]} - int{b[at + c]});
        }
        return step;
    };
    // Another skin recolours the figure's own model and nothing else, so
    // whatever of the skin reaches the screen is that model drawn.
    const auto pictureWithSkin = [&](uint8_t colour) {
        game->player.setSkinColour(colour);
        sheet.refresh();
        frame();
        frame();
        return colours();
    };
    pointAt(0.55, 0.95);
    const uint8_t skin = game->player.skinColour;
    const uint8_t otherSkin = skin == 5 ? 0 : 5;
    const std::vector<uint8_t> opaqueOwn = pictureWithSkin(skin);
    const std::vector<uint8_t> opaqueOther = pictureWithSkin(otherSkin);
    std::vector<std::pair<double, double>> skinned;
    for (const auto& point : body) {
        if (colourStep(opaqueOwn, opaqueOther, point) > 48) {
            skinned.push_back(point);
        }
    }
    ASSERT_GE(skinned.size(), 4U);

    ui().systemDialog.setTransparency(true);
    const std::vector<uint8_t> clearOther = pictureWithSkin(otherSkin);
    ASSERT_DOUBLE_EQ(sheet.dialogAlpha, 0.3);
    const std::vector<uint8_t> clearOwn = pictureWithSkin(skin);
    ASSERT_TRUE(savePicture("character_transparent.png"));
    const auto moved = std::count_if(skinned.begin(), skinned.end(), [&](const auto& point) {
        return colourStep(clearOwn, clearOther, point) > 24;
    });
    EXPECT_LT(moved * 4, static_cast<std::ptrdiff_t>(skinned.size()));

    // A hovered piece is drawn brighter, which shows only where it is drawn.
    pointAt(worn.front().first, worn.front().second);
    frame();
    frame();
    EXPECT_GT(colourStep(clearOwn, colours(), worn.front()), 24);
}

TEST_F(BagDialogGl, aDraggedIconFollowsTheCursor) {
    BagDialog& bag = ui().bagDialog;
    bag.show();
    frame();
    // Press on the front icon's centre, then move away from the bag.
    uint64_t front = 0;
    for (uint64_t slot = 0; slot < BagDialog::kSlots; ++slot) {
        if (!bag.iconOf(slot).hidden && bag.positions[slot].order > bag.positions[front].order) {
            front = slot;
        }
    }
    const TextBlockGfx& icon = bag.iconOf(front);
    pointAt((icon.x0 + icon.x1) / 2, (icon.y0 + icon.y1) / 2);
    frame();
    MouseState press = window().mouse;
    press.leftDown = true;
    ASSERT_TRUE(bag.mouseDown(press));
    ASSERT_EQ(bag.draggedSlot, static_cast<int64_t>(front));
    const std::vector<uint8_t> before = colours();
    pointAt(0.3, 0.6);
    frame();
    ASSERT_TRUE(savePicture("bag_dragged_icon.png"));
    // The icon and its description beside the cursor.
    EXPECT_GT(changedShare({0.27, 0.57, 0.33, 0.63}, before), 0.2);
}

}  // namespace
