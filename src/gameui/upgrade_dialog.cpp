/*
 * Drives an item-upgrade dialog that pairs a target item with its upgrade stone, both read from
 * the player's bag by slot number. open() and setUpgradeItem() only record slots, and update()
 * turns them into icons, texts and the action button each frame. A click starts an attempt by
 * restarting the timer, playing the working sound and showing an empty progress bar. The bar's
 * visibility is the attempt flag (attemptRunning), so every path that hides it ends the attempt.
 * Once the timer passes attemptSeconds, update() rechecks the pair, sends requestUpgrade and hides
 * the dialog.
 */
#include "gameui/upgrade_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/config_mgr.h"
#include "gameui/manu_dialog.h"
#include "gfx/camera.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kLabelImage = 319;
constexpr int kTextImage = 362;
constexpr int kButtonImage = 354;
constexpr int kProgressImage = 349;
constexpr int32_t kWorkingSound = 395;
// Item ids of the two materials; they are compared with getItemId and used to build a throwaway
// Item just for its name.
constexpr int32_t kStoneOfBlood = 160;
constexpr int32_t kStoneOfPreservation = 161;
// Used when the configured time is not a positive number of seconds.
constexpr double kDefaultAttemptSeconds = 5.0;

// The target's icon keeps clear of its description below (whose top is 0.13
// of the dialog's height under the icon's centre) and of the frame: in a
// short window its full half-side would cover the item's name.
constexpr double kTargetRoomX = 0.18;
constexpr double kTargetRoomY = 0.13;

// Shared styling for infoText and targetText, so both blocks look alike.
void styleTextBlock(TextBlockGfx& block) {
    block.setColor(0.2, 0.2, 0.2, 0.2);
    block.text->setColor(0.3, 0.0, 0.0, 1.0);
    block.setHAlign(1);
    block.setVAlign(0);
    block.setTextSize(0.03);
}

}  // namespace

UpgradeDialog::UpgradeDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      title(camera_, window_, kLabelImage),
      infoText(camera_, window_, kTextImage),
      actionButton(camera_, window_, kButtonImage),
      targetText(camera_, window_, kTextImage),
      progressBar(camera_, window_, kProgressImage) {
    // Each widget becomes a child of the dialog; onChildClicked compares the clicked child against
    // &actionButton, so the button has to be among them.
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{&title, &infoText, &actionButton,
                                                             &targetText, &progressBar}) {
        addChild(widget);
    }
    title.setText("Upgrade");
    title.setColor(0.0, 0.0, 0.0, 0.0);
    title.text->setColor(0.3, 0.0, 0.0, 1.0);
    title.setHAlign(1);
    title.setVAlign(1);
    setChildRect(&title, 0.107f, 0.922f, 0.914f, 0.991f);
    styleTextBlock(infoText);
    setChildRect(&infoText, 0.07f, 0.1f, 0.5f, 0.7f);
    actionButton.setText("Upgrade");
    actionButton.setColor(0.6, 0.0, 0.0, 1.0);
    actionButton.text->setColor(0.3, 0.0, 0.0, 1.0);
    actionButton.setHAlign(1);
    actionButton.setVAlign(1);
    setChildRect(&actionButton, 0.81f, 0.06f, 0.92f, 0.13f);
    styleTextBlock(targetText);
    setChildRect(&targetText, 0.55f, 0.15f, 0.914f, 0.63f);
    progressBar.setText("Attempting to upgrade...");
    progressBar.setColor(0.6, 0.6, 1.6, 1.0);
    progressBar.text->setColor(0.1, 0.1, 0.1, 1.0);
    progressBar.setHAlign(1);
    progressBar.setVAlign(1);
    setChildRect(&progressBar, 0.0f, 0.005f, 0.85f, 0.07f);
    // The hidden progress bar makes attemptRunning() false from the start.
    progressBar.hide();
    // The base hide is enough here, because the bar is already hidden and no sound exists yet for
    // endAttempt to stop.
    DialogGfx::hide();
}

UpgradeDialog::~UpgradeDialog() = default;

void UpgradeDialog::initialize() {
    materialIcon.initialize();
    targetIcon.initialize();
    // The sound is built only once, so repeated initialize calls keep the same one.
    if (!attemptSound) {
        attemptSound.emplace(kWorkingSound, true);
    }
    DialogGfx::initialize();
}

void UpgradeDialog::draw() {
    DialogGfx::draw();
    // The icons are not children, so they need their own hidden check; they are drawn after the
    // base so they sit on top of the frame.
    if (!hidden) {
        materialIcon.draw();
        targetIcon.draw();
    }
}

void UpgradeDialog::hide() {
    // The attempt ends before hiding, so a closed dialog never keeps a playing sound or a visible
    // bar, which would leave attemptRunning true.
    endAttempt();
    DialogGfx::hide();
}

// The timer is left alone; hiding the bar alone is what makes attemptRunning false.
void UpgradeDialog::endAttempt() {
    if (attemptSound) {
        attemptSound->stop();
    }
    progressBar.hide();
}

void UpgradeDialog::reset() {
    // Both slots are cleared, so the next update finds no items and shows the drag-and-drop
    // prompt.
    materialSlot = kNoSlot;
    targetSlot = kNoSlot;
    hide();
}

void UpgradeDialog::setRiskLevels(uint8_t armourRisk, uint8_t weaponRisk) {
    armourRiskLevel = armourRisk;
    weaponRiskLevel = weaponRisk;
}

// An earlier attempt is dropped without a request; the bag slot that opened the dialog becomes the
// material.
void UpgradeDialog::open(uint8_t bagSlot) {
    endAttempt();
    show();
    materialSlot = bagSlot;
    targetSlot = kNoSlot;
}

// Example: dropping armour picks stone 161, and the lowest bag slot holding it becomes the
// material. If no slot holds it, materialSlot stays kNoSlot and update shows the "needed to
// upgrade armor" text. A target that is neither armour nor weapon returns with no material at all.
void UpgradeDialog::setUpgradeItem(uint8_t bagSlot) {
    endAttempt();
    targetSlot = bagSlot;
    materialSlot = kNoSlot;
    const Player& player = game->player;
    const Item* target = player.getBagItem(targetSlot);
    int32_t stone = 0;
    if (dynamic_cast<const Armor*>(target) != nullptr) {
        stone = kStoneOfPreservation;
    } else if (dynamic_cast<const Weapon*>(target) != nullptr) {
        stone = kStoneOfBlood;
    }
    if (stone == 0) {
        return;
    }
    for (uint64_t slot = 0; slot < kBagSize; ++slot) {
        const Item* held = player.getBagItem(slot);
        if (held != nullptr && held->getItemId() == stone) {
            materialSlot = slot;
            return;
        }
    }
}

bool UpgradeDialog::materialFits(const Item* target, const Item* material) {
    if (target == nullptr || material == nullptr) {
        return false;
    }
    if (dynamic_cast<const Weapon*>(target) != nullptr) {
        return material->getItemId() == kStoneOfBlood;
    }
    if (dynamic_cast<const Armor*>(target) != nullptr) {
        return material->getItemId() == kStoneOfPreservation;
    }
    return false;
}

double UpgradeDialog::readAttemptSeconds() {
    // Rejecting NaN, infinity, zero and negative values means a configured 0 gives a 5 second
    // attempt, not an instant one.
    const double seconds = ConfigMgr::getInstance()->getFloat(ConfigKey::CLIENT_ITEM_UPGRADE_TIME);
    if (std::isfinite(seconds) && seconds > 0.0) {
        return seconds;
    }
    return kDefaultAttemptSeconds;
}

void UpgradeDialog::onChildClicked(LabelGfx* child) {
    if (child != &actionButton) {
        return;
    }
    // The same button both starts and cancels; a cancel sends no request.
    if (attemptRunning()) {
        endAttempt();
        return;
    }
    // The timer restarts before the bar shows, so update measures elapsed time from this click.
    attemptTimer.restart();
    // A dialog that was never built with GL has no sound yet.
    if (!attemptSound) {
        attemptSound.emplace(kWorkingSound, true);
    }
    attemptSound->play(false, 1.0f);
    // A crop width of 0 starts the bar empty; update widens it as time passes.
    progressBar.setImageCropRect(0.0f, 0.0f, 0.0f, 1.0f);
    progressBar.show();
}

void UpgradeDialog::update() {
    const Player& player = game->player;
    const Item* material = player.getBagItem(materialSlot);
    const Item* target = player.getBagItem(targetSlot);

    materialIcon.clear();
    if (material != nullptr) {
        // The material icon has a fixed half-side, while the target's is fitted to the room left
        // by the kTarget constants.
        addDialogIcon(materialIcon, *this, 0.28, 0.80, 0.035, *material);
    }
    targetIcon.clear();
    if (target != nullptr) {
        addDialogIcon(targetIcon, *this, 0.732, 0.76,
                      fittedHalfSide(*this, 0.055, kTargetRoomX, kTargetRoomY), *target);
        targetText.setText(target->getDescription());
        const auto* armour = dynamic_cast<const Armor*>(target);
        const auto* weapon = dynamic_cast<const Weapon*>(target);
        std::string info;
        if (material != nullptr) {
            info = "Uses " + material->getName() + " to attempt upgrade." +
                   " Every upgrade has a chance to fail";
            // Example: with weaponRiskLevel 5, a weapon at level 5 or more gets the warning. Until
            // setRiskLevels is called both levels are 0, so every fitting upgrade shows it.
            const bool risky = (armour != nullptr && armour->getUpgradeLevel() >= armourRiskLevel) ||
                               (weapon != nullptr && weapon->getUpgradeLevel() >= weaponRiskLevel);
            if (risky) {
                info += "\n";
                info += "\n**************************";
                info += "\nIf this upgrade fails, it could lose an upgrade!";
                info += "\n**************************";
            }
        } else if (armour != nullptr) {
            // A temporary Item is built only to get the stone's display name.
            info = Item(kStoneOfPreservation).getName() + " needed to upgrade armor";
        } else if (weapon != nullptr) {
            info = Item(kStoneOfBlood).getName() + " needed to upgrade weapons";
        } else {
            info = "Only weapons and armor can be upgraded";
        }
        infoText.setText(info);
    } else {
        targetText.setText("Drag & Drop a weapon or armor to upgrade");
        infoText.setText("");
    }

    // The button is shown only for a pair that fits, so an attempt can start only from one.
    if (!attemptRunning()) {
        actionButton.setText("Upgrade");
        if (materialFits(target, material)) {
            actionButton.show();
        } else {
            actionButton.hide();
        }
        return;
    }

    // The time is read once, at the first running frame, and kept for the dialog's life, so later
    // config changes do not affect it.
    if (!attemptSeconds) {
        attemptSeconds = readAttemptSeconds();
    }
    actionButton.setText("Cancel");
    actionButton.show();
    const double elapsed = attemptTimer.getSeconds();
    // Example: with a 5 second attempt and 2 seconds elapsed, the bar is cropped to 0.4 of its
    // width.
    if (elapsed < *attemptSeconds) {
        progressBar.setImageCropRect(0.0f, 0.0f, static_cast<float>(elapsed / *attemptSeconds),
                                     1.0f);
        return;
    }
    // The slots as the bag holds them now: a target moved, or a stone used
    // up or moved during the attempt, must not be sent in its place.
    if (materialFits(target, material)) {
        game->requestUpgrade(static_cast<uint8_t>(targetSlot));
    }
    // The dialog hides whether or not the request went out, so each attempt ends here exactly
    // once.
    hide();
}
