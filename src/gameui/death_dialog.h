#pragma once

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"

class GameScreen;

// Shown while the player is dead: "Recall" at once and, once another player
// has revived the character, "Revive" as well. Every click sends its
// request again; neither hides the dialog, which the interface shows and
// hides by the player's dead state. Main thread.
class DeathDialog : public DialogGfx {
public:
    DeathDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~DeathDialog() override;
    void onChildClicked(LabelGfx* child) override;

    using DialogGfx::show;
    // Sets the died (false) or revived (true) texts and buttons; leaves the
    // dialog's own visibility as it is.
    void show(bool revived);

    GameScreen* game;
    TextBlockGfx message;
    ButtonGfx recallButton;
    ButtonGfx reviveButton;
};
