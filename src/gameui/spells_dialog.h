#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"

class GameScreen;
class GameUiScreen;

// The spell book: one circle of twelve spell ids a page, listing the spells
// the player knows and has the INT for, with their mana costs after the
// wielded wand's saving and the chance of casting in that circle. A click on
// a row casts the spell; a row dragged onto one of the interface's ALT
// shortcut buttons binds it there. Main thread only.
class SpellsDialog : public DialogGfx {
public:
    static constexpr size_t kRows = 12;
    static constexpr int kCircles = 10;

    SpellsDialog(GameScreen* gameScreen, GameUiScreen* uiScreen, Camera* camera, GlWindow* window);
    ~SpellsDialog() override;

    // GL: the dialog, its children and the drag icon's image.
    void initialize() override;
    // Drops a drag; the page stays where it was.
    void show() override;
    // The mana column's lines follow the rows' height on the screen.
    void setRect(float newX0, float newY0, float newX1, float newY1) override;
    // A left press on a row starts dragging its spell.
    bool mouseDown(MouseState& mouse) override;
    // A left release while dragging offers the spell to the shortcut under
    // the cursor; the click itself still reaches the rows.
    bool mouseUp(MouseState& mouse) override;
    bool mouseMove(MouseState& mouse) override;
    // Turns the page by the notches, within circles 1..10; always used.
    bool mouseWheel(MouseState& mouse, int notches) override;
    void onChildClicked(LabelGfx* child) override;

    // Rebuilds the page of the current circle.
    void refresh();
    // Shows circle 1..10; redraws only when it changes. Other values are
    // ignored.
    void setCircle(int newCircle);
    // Drops a drag, returns to circle 1 and refreshes.
    void resetCircle();
    // The frame step while the book is shown: the wand's saving (0..1), then
    // a rebuild, so costs, chance and hover follow the player.
    void update(double newManaSaving);
    // A spell icon is being dragged out of the book.
    [[nodiscard]] bool isDraggingSpell() const;
    // The dragged spell's icon, placed and drawn by the interface's overlay.
    [[nodiscard]] LabelGfx* dragIcon();

    GameScreen* game;
    GameUiScreen* ui;
    // The page shown, 1..10.
    int circle = 1;
    TextBlockGfx titleBlock;
    std::array<std::unique_ptr<ButtonGfx>, kRows> rowButtons;
    std::array<std::unique_ptr<LabelGfx>, kRows> rowIcons;
    // The spell of each filled row; stale in hidden rows.
    std::array<int32_t, kRows> rowSpells{};
    TextBlockGfx manaColumn;
    std::array<std::unique_ptr<ButtonGfx>, kCircles> circleTabs;
    // Fraction of the mana the wielded wand saves, as of the last update.
    double manaSaving = 0.0;
    std::optional<int32_t> draggedSpell;
    LabelGfx dragIconLabel;

private:
    // The first shown row whose name or icon is under the cursor.
    [[nodiscard]] std::optional<size_t> rowUnderCursor() const;
    void colourRows();
    void colourTabs();
};
