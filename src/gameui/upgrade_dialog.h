#pragma once

#include <cstdint>
#include <optional>

#include "audio/sound.h"
#include "core/timer.h"
#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/label_gfx.h"
#include "ui/text_block_gfx.h"
#include "world/item_icon.h"

class GameScreen;
class Item;

// Upgrades a weapon with a Stone Of Blood or armour with a Stone Of
// Preservation from the bag. The target is dropped onto the dialog; an
// attempt fills the progress bar for CLIENT_ITEM_UPGRADE_TIME seconds with
// the working sound, then asks the server and closes. Cancel, a new target,
// a new opening or closing end an attempt without a request. The slots are
// read from the bag every frame, so the dialog follows a bag that changes
// under it. Main thread only.
class UpgradeDialog : public DialogGfx {
public:
    // A bag slot that names nothing.
    static constexpr uint64_t kNoSlot = 50;

    UpgradeDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~UpgradeDialog() override;

    void initialize() override;
    void draw() override;
    // Ends a running attempt without a request, then hides.
    void hide() override;
    void onChildClicked(LabelGfx* child) override;

    // The frame step, shown or not.
    void update();
    // No item chosen, working sound stopped, hidden.
    void reset();
    // From these upgrade levels on a failure can cost an upgrade.
    void setRiskLevels(uint8_t armourRisk, uint8_t weaponRisk);
    // Opened from the bag by the upgrade material in that slot: no target.
    void open(uint8_t bagSlot);
    // A bag item dropped on the dialog becomes the target; the material is
    // the first bag slot that holds the stone it takes.
    void setUpgradeItem(uint8_t bagSlot);
    [[nodiscard]] bool attemptRunning() const { return !progressBar.hidden; }

    GameScreen* game;
    LabelGfx title;
    TextBlockGfx infoText;
    ButtonGfx actionButton;
    TextBlockGfx targetText;
    LabelGfx progressBar;
    Item2dGfx materialIcon;
    Item2dGfx targetIcon;
    uint64_t materialSlot = kNoSlot;
    uint64_t targetSlot = kNoSlot;
    uint64_t armourRiskLevel = 0;
    uint64_t weaponRiskLevel = 0;
    Timer attemptTimer;
    // Seconds an attempt takes; read at the first attempt and kept.
    std::optional<double> attemptSeconds;
    std::optional<Sound> attemptSound;

private:
    // Progress bar hidden and working sound stopped.
    void endAttempt();
    // The target takes the material: a weapon a Stone Of Blood, armour a
    // Stone Of Preservation.
    [[nodiscard]] static bool materialFits(const Item* target, const Item* material);
    [[nodiscard]] double readAttemptSeconds();
};
