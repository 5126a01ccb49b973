#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui/text_block_gfx.h"
#include "world/item.h"
#include "world/item_icon.h"

class AesTradeStatusMsg;
class GameScreen;
class GameUiScreen;

// An item exchange between two players as the server sees it: both names,
// the items each side put in, who accepted. The server owns the trade; the
// dialog shows its statuses and sends the player's accept or cancel, and
// only the server's final status closes it.
class TradeDialog : public DialogGfx {
public:
    static constexpr size_t kRows = 10;
    // hoveredRow of a right row: its row number plus this.
    static constexpr int64_t kRightRowBase = 10;

    TradeDialog(GameScreen* gameScreen, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~TradeDialog() override;
    void onChildClicked(LabelGfx* child) override;

    // The message pump's status, through the interface.
    void setTradeStatus(const AesTradeStatusMsg& status) { applyStatus(status); }
    // A final status closes the dialog with its text and sound; any other
    // shows both sides' items and acceptance.
    void applyStatus(const AesTradeStatusMsg& status);
    // Asks the server to cancel; the dialog stays until its final status.
    void hide() override;
    // Closes without asking the server: for a world the trade did not
    // survive (entering it or leaving it), where no final status will come.
    void closeLocally();
    // Rows, the hovered item's icon and description.
    void refresh();

    // The hovered row follows the pointer over the rows and stays off them.
    bool mouseMove(MouseState& mouse) override;
    // Scrolls the side of the dialog the pointer is over.
    bool mouseWheel(MouseState& mouse, int notches) override;
    void initialize() override;
    void draw() override;

    GameScreen* game;
    GameUiScreen* ui;
    // -1 none, 0..9 a left row, 10..19 a right row.
    int64_t hoveredRow = -1;
    std::vector<std::unique_ptr<Item>> leftItems;
    std::vector<std::unique_ptr<Item>> rightItems;
    LabelGfx leftTitle;
    LabelGfx rightTitle;
    ButtonGfx acceptButton;
    ButtonGfx cancelButton;
    std::array<std::unique_ptr<LabelGfx>, kRows> leftRows;
    std::array<std::unique_ptr<LabelGfx>, kRows> rightRows;
    Item2dGfx iconDrawer;
    TextBlockGfx descriptionBox;
    SliderEndGfx leftSlider;
    SliderEndGfx rightSlider;

private:
    // One side's rows from its list and slider; the hovered item or null.
    const Item* refreshSide(const std::vector<std::unique_ptr<Item>>& items, SliderEndGfx& slider,
                            std::array<std::unique_ptr<LabelGfx>, kRows>& rows,
                            int64_t firstRowNumber);
    void placeIcon(const Item& item);
};
