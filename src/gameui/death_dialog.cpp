/*
 * Builds the death prompt from a red message above two styled buttons, Recall on the right and
 * Revive on the left, and passes each click straight to the game session.
 */
#include "gameui/death_dialog.h"

#include "gameui/dialog_style.h"
#include "session/game_screen.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;

}  // namespace

DeathDialog::DeathDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      message(camera_, window_, kLabelImage),
      recallButton(camera_, window_, kButtonImage),
      reviveButton(camera_, window_, kButtonImage) {
    addChild(&message);
    addChild(&recallButton);
    addChild(&reviveButton);
    setChildRect(&message, 0.1f, 0.4f, 0.9f, 0.9f);
    setChildRect(&recallButton, 0.7f, 0.05f, 0.84f, 0.15f);
    setChildRect(&reviveButton, 0.2f, 0.05f, 0.34f, 0.15f);
    message.setColor(0, 0, 0, 0);
    message.text->setColor(1, 0.2, 0.2, 1);
    message.setTextSize(0.025);
    message.setHAlign(1);
    message.setVAlign(0);
    styleDialogButton(recallButton, "Recall");
    styleDialogButton(reviveButton, "Revive");
    // Starts with the death text and Revive hidden; this sets the contents only, not whether the
    // dialog is shown.
    show(false);
}

DeathDialog::~DeathDialog() = default;

void DeathDialog::show(bool revived) {
    // Recall stays visible in both states; only the message and the Revive button change.
    if (revived) {
        message.setText("You have been revived!\nYou can choose to revive in place or recall");
        reviveButton.show();
    } else {
        message.setText("You have died!");
        reviveButton.hide();
    }
}

void DeathDialog::onChildClicked(LabelGfx* child) {
    if (child == &recallButton) {
        game->recallFromDeath();
    } else if (child == &reviveButton) {
        game->revive(true);
    }
}
