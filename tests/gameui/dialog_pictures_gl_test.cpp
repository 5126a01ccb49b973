// Six dialogs drawn over the world through the window's own frame on the
// generated content under Xvfb, in the world of the stand-in game server:
// each is driven through the picking pass and the interface's mouse and
// key slots as a player would, what the server sent shows in it, and its
// picture is left in the working directory (dialog_skills.png,
// dialog_manu_recipe.png, dialog_map_markers.png,
// dialog_hotkeys_capturing.png, dialog_death_revived.png,
// dialog_upgrade_running.png).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gameui/game_ui_screen.h"
#include "gameui/peer_game_gl_fixture.h"
#include "gameui/text_lines.h"
#include "platform/window/virtual_keys.h"
#include "scene/terrain.h"
#include "world/item.h"

namespace {

using namespace gamewindow;

constexpr uint32_t kManufacturing = 15;
constexpr int32_t kHammer = 90;
constexpr int32_t kSteelBar = 107;
constexpr int32_t kCopperBar = 108;
constexpr int32_t kStoneOfPreservation = 161;
// Recipe 3 makes a weapon of one steel and two copper bars.
constexpr uint64_t kWeaponRecipe = 3;
// Ann's record carries her shield, not worn, in this slot.
constexpr uint8_t kShieldSlot = 7;

// A pixel of the last frame, counted from the window's bottom-left corner.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The game screen of the window fixture entered through the stand-in
// server as the client enters, with the real interface and no dialog shown.
class DialogPicturesGl : public PeerGameGlFixture {
protected:
    void SetUp() override {
        PeerGameGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Every frame reads back what lies under the mouse.
        window().pickInterval = 0.05;
        for (DialogGfx* dialog : ui().allDialogs()) {
            dialog->hide();
        }
        frame();
    }

    // Changes the world model between frames, as the receive thread and
    // the input slots do: under the game-state lock.
    void underLock(const std::function<void()>& change) {
        const std::lock_guard<OrderedMutex> lock(game->gameStateMutex);
        change();
    }

    // The window pixel at a point given in window fractions (y up).
    Rgb pixelAt(double fx, double fy) {
        const GlWindow& w = window();
        const int x = static_cast<int>(fx * w.width);
        const int y = static_cast<int>(fy * w.height);
        const std::vector<uint8_t> rgba = colours();
        const size_t at =
            (static_cast<size_t>(y) * static_cast<size_t>(w.width) + static_cast<size_t>(x)) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }

    // The mouse over the centre of a widget placed in window fractions.
    void pointAtCentre(const LabelGfx& widget) {
        const GlWindow& w = window();
        const int x =
            static_cast<int>((widget.x0 + widget.x1) * 0.5f * static_cast<float>(w.width));
        const int y =
            static_cast<int>((widget.y0 + widget.y1) * 0.5f * static_cast<float>(w.height));
        MouseState& mouse = window().mouse;
        mouse.x = x - w.viewportX;
        mouse.y = camera().viewportHeight - 1 - (y - w.viewportY);
        mouse.clientX = x;
        mouse.clientY = w.height - 1 - y;
    }

    // The widget, pointed at, is the object the picking pass finds.
    ::testing::AssertionResult picked(const LabelGfx& widget) {
        pointAtCentre(widget);
        frame();
        frame();
        if (window().pickedObjId == static_cast<uint32_t>(widget.getObjId())) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "picked " << window().pickedObjId << " instead of " << widget.getObjId();
    }

    // A left click on the widget through the interface's mouse slots, after
    // the picking pass found it under the mouse.
    ::testing::AssertionResult click(const LabelGfx& widget) {
        ::testing::AssertionResult found = picked(widget);
        if (!found) {
            return found;
        }
        underLock([&] {
            MouseState mouse = window().mouse;
            mouse.leftDown = true;
            (void)ui().mouseDown(mouse);
            mouse.leftDown = false;
            (void)ui().mouseUp(mouse);
        });
        return found;
    }

    // The mouse away from every dialog, so no hover text covers a picture.
    void pointAway() {
        window().mouse = MouseState{};
        frame();
    }

    // Waits for n messages of the class at the server: their count.
    int arrivedAtServer(const std::string& cls, int n) {
        const Words answer = ask("wait " + cls + " " + std::to_string(n) + " 5");
        return answer.size() == 2 ? std::stoi(answer[1]) : -1;
    }
};

using SkillsDialogGl = DialogPicturesGl;
using ManuDialogGl = DialogPicturesGl;
using MapDialogGl = DialogPicturesGl;
using HotkeyDialogGl = DialogPicturesGl;
using DeathDialogGl = DialogPicturesGl;
using UpgradeDialogGl = DialogPicturesGl;

// The HUD's skills button opens the list of the record the server sent:
// Ann's long sword at 62 on the row marked for going down.
TEST_F(SkillsDialogGl, opensFromTheHudWithTheServersSkillsAndEveryArrowIsPicked) {
    SkillsDialog& skills = ui().skillsDialog;
    ASSERT_TRUE(click(ui().skillsButton));
    frame();
    ASSERT_FALSE(skills.hidden);
    ASSERT_EQ(skills.firstVisibleSkill(), 0);
    const std::vector<std::string> names = linesOf(skills.namesBlock.getText());
    const std::vector<std::string> values = linesOf(skills.valuesBlock.getText());
    ASSERT_EQ(names.size(), SkillsDialog::kVisibleRows);
    ASSERT_EQ(values.size(), SkillsDialog::kVisibleRows);
    const auto longSword = static_cast<size_t>(Skill::LongSword);
    EXPECT_NE(names[longSword].find(Player::skillName(static_cast<uint32_t>(longSword))),
              std::string::npos);
    EXPECT_EQ(values[longSword], "62%");
    EXPECT_EQ(values[static_cast<size_t>(Skill::Shield)], "45%");
    for (size_t r = 0; r < SkillsDialog::kVisibleRows; ++r) {
        EXPECT_EQ(skills.skillDownArrows[r]->image.rotation != 0.0, r == longSword) << r;
        EXPECT_TRUE(picked(*skills.skillDownArrows[r])) << "arrow " << r;
    }
    pointAway();
    EXPECT_TRUE(savePicture("dialog_skills.png"));
}

// A recipe row clicked shows the product and its ingredients against the
// bag; "Manufacture Max" reaches the server as the job for that recipe.
TEST_F(ManuDialogGl, aClickedRecipeShowsItsPanelAndItsJobReachesTheServer) {
    uint8_t hammerSlot = 0;
    underLock([&] {
        game->player.setSkill(kManufacturing, 40);
        ASSERT_TRUE(game->player.addToBag(Item(kHammer)));
        hammerSlot = game->player.findInBag(Item(kHammer));
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(game->player.addToBag(Item(kSteelBar)));
            ASSERT_TRUE(game->player.addToBag(Item(kCopperBar)));
        }
        ui().openManuDialog(hammerSlot);
    });
    ManuDialog& manu = ui().manuDialog;
    frame();
    ASSERT_FALSE(manu.hidden);
    ASSERT_FALSE(manu.recipeList.hidden);
    ASSERT_TRUE(manu.recipeList.rowFlags.at(kWeaponRecipe));
    ASSERT_TRUE(click(*manu.recipeList.rowWidgets.at(kWeaponRecipe)));
    frame();
    ASSERT_EQ(manu.selectedRecipe, static_cast<int64_t>(kWeaponRecipe));
    EXPECT_TRUE(manu.recipeList.hidden);
    EXPECT_EQ(manu.maximum, 2u);
    EXPECT_EQ(manu.manufactureMaxButton.getText(), "Manufacture Max (2)");
    EXPECT_NE(manu.requirements.getText().find("1x Steel Bar"), std::string::npos);
    EXPECT_NE(manu.requirements.getText().find("2x Copper Bar"), std::string::npos);
    EXPECT_EQ(manu.icons.getDrawCount(), 1u);
    for (const ButtonGfx* button : {&manu.cancelButton, &manu.manufactureButton}) {
        EXPECT_TRUE(picked(*button)) << button->getText();
    }
    pointAway();
    EXPECT_TRUE(savePicture("dialog_manu_recipe.png"));

    ASSERT_TRUE(click(manu.manufactureMaxButton));
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    ASSERT_EQ(arrivedAtServer("AesManuMsg", 1), 1);
    EXPECT_EQ(ask("values AesManuMsg recipeId"), (Words{"ok", "3"}));
}

// The map key opens the picture of the server's map; the own player's
// white marker and the red marker of the cape holder the server named
// blink at their map positions, and nowhere else on the picture.
TEST_F(MapDialogGl, bothMarkersBlinkAtTheirMapPositions) {
    const Terrain* area = getMap(kMap);
    ASSERT_NE(area, nullptr);
    const double minX = std::trunc(area->getMinXZ().x);
    const double minZ = std::trunc(area->getMinXZ().z);
    const double maxX = std::trunc(area->getMaxXZ().x);
    const double maxZ = std::trunc(area->getMaxXZ().z);
    ASSERT_GT(maxX - minX, 40.0);
    ASSERT_GT(maxZ - minZ, 40.0);
    // A quarter across and three quarters down: well away from Ann.
    const double capeX = std::floor(minX + 0.25 * (maxX - minX));
    const double capeZ = std::floor(minZ + 0.75 * (maxZ - minZ));
    ASSERT_EQ(ask("send AesPvpCapeMsg position=(" + std::to_string(capeX) + ",0," +
                  std::to_string(capeZ) + ") holderName=\"Dain\" damageFactor=1.5 damageBonus=10")
                  .at(0),
              "ok");
    ASSERT_TRUE(frameUntil([&] { return shown("Dain now has"); }));

    underLock([&] { ui().runHotkey(Hotkey::Map); });
    MapDialog& map = ui().mapDialog;
    pointAway();
    ASSERT_FALSE(map.hidden);
    EXPECT_EQ(map.imageId, static_cast<int>(area->getGroundNormalImage()));
    ASSERT_NE(map.imageId, static_cast<int>(MapDialog::kNoPicture));

    // Where each marker belongs, from the map's extent and the dialog's
    // place in the window: map z grows downwards on the picture.
    const auto placeOf = [&](double x, double z) {
        const double u = (x - minX) / (maxX - minX);
        const double v = (maxZ - z) / (maxZ - minZ);
        return std::pair{map.x0 + u * (map.x1 - map.x0), map.y0 + v * (map.y1 - map.y0)};
    };
    const auto [playerX, playerY] = placeOf(game->player.position.x, game->player.position.z);
    const auto [capeFx, capeFy] = placeOf(capeX, capeZ);
    // Beside the cape marker, on the bare picture.
    const double besideX = capeFx + 0.1 * (map.x1 - map.x0);

    // The markers blink in opposite phases: at 0 s the cape is strong and
    // the player faint, a quarter second later the other way round.
    map.blinkTimer.restart();
    frame(0);
    const Rgb playerFaint = pixelAt(playerX, playerY);
    const Rgb capeStrong = pixelAt(capeFx, capeFy);
    const Rgb besideFirst = pixelAt(besideX, capeFy);
    frame(250);
    const Rgb playerStrong = pixelAt(playerX, playerY);
    const Rgb capeFaint = pixelAt(capeFx, capeFy);
    const Rgb besideSecond = pixelAt(besideX, capeFy);
    EXPECT_FALSE(map.capeMarker.hidden);

    const auto brightness = [](const Rgb& c) { return c.r + c.g + c.b; };
    EXPECT_GT(brightness(playerStrong), brightness(playerFaint) + 60)
        << "player marker " << playerStrong.r << "," << playerStrong.g << "," << playerStrong.b;
    EXPECT_GT(capeStrong.r - capeStrong.g, capeFaint.r - capeFaint.g + 40)
        << "cape marker " << capeStrong.r << "," << capeStrong.g << "," << capeStrong.b
        << " against " << capeFaint.r << "," << capeFaint.g << "," << capeFaint.b;
    EXPECT_GT(capeStrong.r, capeStrong.g + 60);
    EXPECT_NEAR(besideFirst.r, besideSecond.r, 3);
    EXPECT_NEAR(besideFirst.g, besideSecond.g, 3);

    // Both markers at once, each partly lit.
    map.blinkTimer.restart();
    frame(80);
    EXPECT_TRUE(savePicture("dialog_map_markers.png"));

    // Hovering the cape's marker names it and its holder.
    ASSERT_TRUE(picked(map.capeMarker));
    frame();
    EXPECT_EQ(map.coordinateBox.getText().rfind("Cape of Destruction\n(Dain)\n", 0), 0u)
        << map.coordinateBox.getText();
}

// A click on a binding's button arms it: the button empties and pulses
// while the help line asks for a key; the next key becomes its binding.
TEST_F(HotkeyDialogGl, aClickedBindingWaitsForItsKeyAndTakesIt) {
    HotkeyDialog& hotkeys = ui().hotkeyDialog;
    underLock([&] { hotkeys.show(); });
    frame();
    for (size_t i = 0; i < hotkeys.bindingButtons.size(); ++i) {
        EXPECT_TRUE(picked(*hotkeys.bindingButtons[i])) << "binding " << i;
        // As drawn: whole, on one line, beside its button.
        EXPECT_EQ(hotkeys.captions[i]->text->text, hotkeys.captions[i]->getText()) << i;
    }
    const auto quest = static_cast<size_t>(Hotkey::Quest);
    ButtonGfx& button = *hotkeys.bindingButtons[quest];
    ASSERT_TRUE(click(button));
    ASSERT_TRUE(hotkeys.isCapturing());
    EXPECT_EQ(hotkeys.captureButton, &button);
    pointAway();
    frame(250);
    EXPECT_EQ(button.getText(), "");
    EXPECT_EQ(hotkeys.helpLine.getText(), "Replace hot key by typing desired key");
    EXPECT_EQ(hotkeys.bindingButtons[0]->getText(), "F1");
    EXPECT_TRUE(savePicture("dialog_hotkeys_capturing.png"));

    underLock([&] {
        KeyState keys;
        keys[vk::Control] = true;
        keys['Q'] = true;
        EXPECT_TRUE(ui().keyDown('Q', keys));
    });
    frame();
    EXPECT_FALSE(hotkeys.isCapturing());
    EXPECT_EQ(button.getText(), "CTRL+Q");
    EXPECT_EQ(ui().hotkeys[quest], kCtrlMark | 'Q');
    underLock([&] { ui().resetHotkeys(); });
}

// The server's vitals kill the player and its revive offer adds "Revive";
// a click on it sends the player's acceptance.
TEST_F(DeathDialogGl, aReviveOfferFromTheServerIsAcceptedByItsButton) {
    DeathDialog& death = ui().deathDialog;
    ASSERT_EQ(ask("send AesVitalsChangeMsg hpChange=-180 hp=0 mp=60 sp=150").at(0), "ok");
    ASSERT_TRUE(frameUntil([&] { return game->player.isDead(); }));
    frame();
    ASSERT_FALSE(death.hidden);
    EXPECT_TRUE(death.reviveButton.hidden);
    EXPECT_EQ(death.message.getText(), "You have died!");

    ASSERT_EQ(ask("send AesReviveMsg accept=1").at(0), "ok");
    ASSERT_TRUE(frameUntil([&] { return !death.reviveButton.hidden; }));
    EXPECT_TRUE(shown("You have been revived!"));
    EXPECT_EQ(linesOf(death.message.getText()).front(), "You have been revived!");
    EXPECT_TRUE(picked(death.recallButton));
    pointAway();
    EXPECT_FALSE(death.hidden);
    EXPECT_TRUE(savePicture("dialog_death_revived.png"));

    ASSERT_TRUE(click(death.reviveButton));
    frame();
    EXPECT_EQ(arrivedAtServer("AesReviveMsg", 1), 1);
    EXPECT_EQ(ask("count AesRecallFromDeathMsg"), (Words{"ok", "0"}));
}

// Ann's shield with a Stone Of Preservation: the action button starts the
// attempt, whose bar is half full halfway through; at its end one request
// for the shield's slot reaches the server.
TEST_F(UpgradeDialogGl, anAttemptFillsItsBarAndAsksTheServerOnce) {
    uint8_t stoneSlot = 0;
    underLock([&] {
        ASSERT_NE(game->player.getBagItem(kShieldSlot), nullptr);
        ASSERT_TRUE(game->player.addToBag(Item(kStoneOfPreservation)));
        stoneSlot = game->player.findInBag(Item(kStoneOfPreservation));
        ui().openUpgradeDialog(stoneSlot);
        ui().upgradeDialog.setUpgradeItem(kShieldSlot);
    });
    UpgradeDialog& upgrade = ui().upgradeDialog;
    frame();
    ASSERT_FALSE(upgrade.hidden);
    EXPECT_EQ(upgrade.materialSlot, stoneSlot);
    EXPECT_EQ(upgrade.actionButton.getText(), "Upgrade");
    ASSERT_TRUE(click(upgrade.actionButton));
    ASSERT_TRUE(upgrade.attemptRunning());
    // The first frame of the attempt reads how long it takes.
    pointAway();
    ASSERT_TRUE(upgrade.attemptSeconds.has_value());
    const double seconds = *upgrade.attemptSeconds;
    ASSERT_GT(seconds, 0.5);
    const auto half = static_cast<uint64_t>(seconds * 500.0);
    frame(half - 100);
    EXPECT_TRUE(upgrade.attemptRunning());
    EXPECT_NEAR(upgrade.progressBar.image.cropRect.width, 0.5, 0.05);
    EXPECT_EQ(upgrade.actionButton.getText(), "Cancel");
    EXPECT_TRUE(savePicture("dialog_upgrade_running.png"));
    EXPECT_EQ(ask("count AesReqUpgradeMsg"), (Words{"ok", "0"}));

    frame(half + 100);
    EXPECT_TRUE(upgrade.hidden);
    ASSERT_EQ(arrivedAtServer("AesReqUpgradeMsg", 1), 1);
    EXPECT_EQ(ask("values AesReqUpgradeMsg bagSlot"), (Words{"ok", std::to_string(kShieldSlot)}));
}

}  // namespace
