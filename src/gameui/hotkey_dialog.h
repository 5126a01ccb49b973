#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/timer.h"
#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/label_gfx.h"
#include "ui/text_block_gfx.h"

class GameUiScreen;

// Rebinds the 22 hot keys: a button per binding shows its key; a click arms
// the button and the next acceptable key becomes the binding, saved at once.
// "Reset All", clicked twice, restores every default. Sends nothing to the
// server.
class HotkeyDialog : public DialogGfx {
public:
    HotkeyDialog(GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~HotkeyDialog() override;

    // Ends a capture and returns the reset button to "Reset All".
    void show() override;
    // Takes the key while a binding button waits for one.
    void keyDown(uint64_t key, KeyState& keys) override;
    // A press on the background or outside the dialog ends a capture.
    bool mouseDown(MouseState& mouse) override;
    void onChildClicked(LabelGfx* child) override;

    // Every frame: the buttons' key names and the capturing button's pulse;
    // nothing while hidden.
    void refresh();
    // One of its binding buttons waits for a key.
    [[nodiscard]] bool isCapturing() const { return captureButton != nullptr; }
    // Only these keys can be bound: F2, F3 and F4 are fixed shortcuts.
    [[nodiscard]] static bool isBindable(uint64_t key);

    // The tint of the reset button and of idle binding buttons.
    static constexpr float buttonColor[3] = {0.6f, 0.0f, 0.0f};

    GameUiScreen* owner;
    // Drives the pulse; runs from construction.
    Timer pulseClock;
    LabelGfx title;
    TextBlockGfx helpLine;
    // In binding order, each on its button's row and flush against it.
    std::array<std::unique_ptr<TextBlockGfx>, 22> captions;
    ButtonGfx resetButton;
    // The binding button waiting for a key; null when none is.
    ButtonGfx* captureButton = nullptr;
    // In binding order.
    std::array<std::unique_ptr<ButtonGfx>, 22> bindingButtons;

private:
    // Gives the capturing button its idle tint and ends the capture.
    void endCapture();
    // Shrinks the captions' text below its usual size where the longest
    // caption would not fit its column on one line at the window's shape.
    void fitCaptions();
};
