#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class SpellsDialog : public DialogGfx {
public:
    SpellsDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~SpellsDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void show() override;
    // Shows circle 1..10; redraws only when it changes.
    void setCircle(int circle);
    // Drops a drag, returns to circle 1 and refreshes.
    void resetCircle();
    void update(float manaSaving);
    // A spell icon is being dragged out of the book.
    [[nodiscard]] bool isDraggingSpell() const;
    // The dragged spell's icon, placed and drawn by the interface's overlay.
    [[nodiscard]] LabelGfx* dragIcon();
};
