#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui/text_block_gfx.h"

class GameScreen;
class GameUiScreen;
struct MouseState;

// The chat history window: the last lines of every incoming chat, newest at
// the bottom, scrolled back by its bar and resized by "+" and "-"; a help
// icon in its corner opens a panel of the chat prefixes while the pointer
// rests on it. Main thread only; nothing of it is written to disk.
class ChatDialog : public DialogGfx {
public:
    ChatDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~ChatDialog() override;

    // Shows the dialog with the help folded back into its icon.
    void show() override;
    // Opens the help while no button is held and the icon is under the
    // pointer, then drags as every dialog does.
    bool mouseMove(MouseState& mouse) override;
    void onChildClicked(LabelGfx* child) override;

    // Appends one coloured line; past the capacity the oldest line goes.
    void addLine(const std::string& line);
    void clearHistory();
    // Rebuilds the shown window of the history when a line came or the bar
    // moved since the last rebuild; nothing while hidden.
    void refresh();
    // True turns the help icon into the help panel, false back.
    void showHelp(bool open);

    // The most lines the history keeps: MAX_MSG_HISTORY, read at first use.
    [[nodiscard]] uint64_t historyCapacity();
    [[nodiscard]] double historyTextSize() const;

    GameScreen* game;
    GameUiScreen* ui;
    TextBlockGfx helpIcon;
    // Oldest first.
    std::deque<std::string> history;
    bool rebuildNeeded = false;
    double lastPosition = -1.0;
    double smallestTextSize = 0.02;
    double largestTextSize = 0.06;
    // The help icon's rectangle in the dialog: a square in the top right
    // corner for the window's shape at construction.
    double helpX0 = 0.9;
    double helpY0 = 0.95;
    double helpX1 = 0.95;
    double helpY1 = 1.0;
    TextBlockGfx historyText;
    SliderEndGfx scrollBar;
    LabelGfx sizeLabel;
    ButtonGfx plusButton;
    ButtonGfx minusButton;

private:
    // 0 until read; a negative setting gives the key's default.
    bool capacityRead = false;
    uint64_t capacity = 500;
};
