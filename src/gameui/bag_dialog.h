#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"
#include "world/item.h"
#include "world/item_icon.h"

class GameScreen;
class GameUiScreen;
struct MouseState;

// Where one bag slot's icon lies in the bag dialog: its centre as fractions
// of the dialog (x from the left, y from the bottom), and its place in the
// stacking order (0..49, 49 in front), which is also the number of the icon
// widget that shows the slot.
struct BagIconPosition {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t order = 0;
    bool operator==(const BagIconPosition&) const = default;
};

// One record per bag slot, in slot order.
using BagLayout = std::array<BagIconPosition, 50>;

// The ".bagcfg" bytes: 50 records of x and y (little-endian floats) and the
// order byte, in slot order. A layout comes back only when there are exactly
// 450 bytes, the orders are a permutation of 0..49 and every coordinate is
// finite; coordinates are then clamped into 0..1. Otherwise one line on
// standard error names the first fault and nothing comes back: applying a
// partial file could leave two slots on one icon widget.
[[nodiscard]] std::optional<BagLayout> readBagConfig(std::string_view bytes,
                                                     const std::string& path);
[[nodiscard]] std::string writeBagConfig(const BagLayout& layout);

// The player's 50 bag slots as icons placed freely inside the dialog and
// overlapping like things in a real bag; the last one touched lies on top.
// Icons are picked up and dropped in the bag (SHIFT stacks every item of the
// kind, CTRL staggers them), on the character dialog (equip) or anywhere
// else (GameUiScreen::dropBagItem); double clicks use or equip. It sends
// nothing itself: every effect goes through the game screen's requests.
// Main thread only.
class BagDialog : public DialogGfx {
public:
    static constexpr uint64_t kSlots = 50;
    // A slot number naming no slot.
    static constexpr uint8_t kNone = 50;

    BagDialog(GameScreen* gameScreen, GameUiScreen* uiScreen, Camera* camera, GlWindow* window);
    ~BagDialog() override;

    void initialize() override;
    void draw() override;
    // Plays the bag's sound.
    void hide() override;
    // Ends a drag, plays the bag's sound and collapses the help block.
    void show() override;
    bool mouseDown(MouseState& mouse) override;
    bool mouseUp(MouseState& mouse) override;
    bool mouseMove(MouseState& mouse) override;
    bool doubleClick(MouseState& mouse) override;
    void onChildClicked(LabelGfx* child) override;

    // Every frame, from the interface's update.
    void update();
    // Copies the player's bag again, places newly arrived items on the grid
    // in front and rebuilds the labels and icons.
    void refresh();
    // The slot goes on top of all others; the orders stay a permutation.
    void moveToFront(uint64_t slot);
    // Each slot in ascending order: the highest ends on top.
    void moveToFront(const std::vector<uint64_t>& slots);
    void setHelpExpanded(bool expanded);
    void drawDraggedItem();
    // Ends a drag; the positions from the character's file when it holds a
    // sound layout; the next update copies the bag afresh.
    void loadBagConfig();
    void saveBagConfig();
    // An item the character dialog unequipped onto the bag: its icon's
    // centre goes under the cursor (unclamped). Equipment slots 1..8.
    void placeEquippedItemAt(uint32_t equipSlot, const MouseState& mouse);
    // The slot's default grid place.
    void placeOnGrid(uint64_t slot);

    // An item waits for a point or bag-slot target.
    [[nodiscard]] bool isHoldingItem() const { return pointTargetSlot < 50 || itemTargetSlot < 50; }
    void releaseHeldItem() {
        pointTargetSlot = 50;
        itemTargetSlot = 50;
    }
    // The bag slot shown by a picked icon widget, or none.
    [[nodiscard]] std::optional<uint64_t> slotUnderCursor(int id) const;
    [[nodiscard]] TextBlockGfx& iconOf(uint64_t slot) { return *icons[positions[slot].order]; }

    GameScreen* game;
    GameUiScreen* ui;
    LabelGfx countLabel;
    LabelGfx weightLabel;
    TextBlockGfx helpBlock;
    Item2dGfx dragDrawer;
    // The bag slot being dragged, -1 for none.
    int64_t draggedSlot = -1;
    TextBlockGfx descriptionBox;
    // Widget k is the k-th child, so widget 49 is drawn on top.
    std::array<std::unique_ptr<TextBlockGfx>, kSlots> icons;
    BagLayout positions{};
    std::array<std::unique_ptr<Item>, kSlots> copies;
    // The player's equipment entries at the last refresh (50: none).
    std::array<uint8_t, 8> equippedSlots{kNone, kNone, kNone, kNone,
                                         kNone, kNone, kNone, kNone};
    // The slot whose queued use the game screen has not yet sent.
    uint8_t pendingUseSlot = kNone;
    // The bag slot whose item waits for a point, and the one whose item
    // waits for a bag item as target; 50 for none.
    uint8_t pointTargetSlot = 50;
    uint8_t itemTargetSlot = 50;
    bool copied = false;
    // Cursor minus the grabbed icon's centre, window pixels (y downward).
    double grabOffsetX = 0.0;
    double grabOffsetY = 0.0;
    std::array<double, 4> helpRect{};
    uint64_t gridColumns = 10;
    double gridMinX = 0.0;
    double gridMinY = 0.0;
    double gridStepX = 0.0;
    double gridStepY = 0.0;
    bool multiEquip = false;
    uint64_t multiEquipLastSlot = kNone;
    uint64_t multiEquipCount = 0;

private:
    // Records the slot as the interface's last equipped item (the F2
    // binding reads it) and asks the game screen to equip it.
    bool equipFromBag(uint64_t slot);
    [[nodiscard]] static bool isWearable(const Item* item);
};
