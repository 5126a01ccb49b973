/*
 * Builds and runs the hot-key rebinding dialog: the constructor lays out 22 binding buttons with
 * captions in three columns, plus a title, a help line and a reset button. captureButton is the
 * one piece of shared state. onChildClicked arms a binding button, and keyDown writes the typed
 * key into the owner's hotkeys at that button's index and saves. endCapture clears the armed
 * button from show, mouseDown, keyDown and onChildClicked. refresh fits the caption text to the
 * window's shape and pulses the armed button. It rewrites button names and help text only when
 * they differ. The reset button needs two clicks in a row, tracked through its own caption.
 */
#include "gameui/hotkey_dialog.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gameui/game_ui_screen.h"
#include "gameui/hotkey_table.h"
#include "gfx/camera.h"
#include "gfx/font.h"
#include "gfx/input_listener.h"
#include "platform/window/virtual_keys.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;
constexpr double kTextSize = 0.045;

const std::string kResetAll = "Reset All";
const std::string kConfirmResetAll = "Confirm Reset All";

// Bindings 1-7, 8-14 and 15-22 stand in three columns.
constexpr size_t kColumnStarts[3] = {0, 7, 14};
// Left and right edges of each column's captions, as fractions of the dialog's width; the matching
// kButtonX entry places the button just right of its caption.
constexpr float kColumnX[3][2] = {{0.063f, 0.24f}, {0.34f, 0.517f}, {0.637f, 0.814f}};
constexpr float kButtonX[3][2] = {{0.245f, 0.345f}, {0.522f, 0.622f}, {0.819f, 0.919f}};
// Rows from the top: lower and upper edge.
constexpr float kRowY[8][2] = {
    {0.84487f, 0.8912f},  {0.78853f, 0.83486f}, {0.7322f, 0.77853f},  {0.67586f, 0.72219f},
    {0.61953f, 0.66585f}, {0.56319f, 0.60952f}, {0.50686f, 0.55318f}, {0.45053f, 0.49685f},
};

// Maps a binding index to its column by the starts above: 6 is column 0, 7 is column 1, and 14 and
// up is column 2. The third column therefore holds indices 14 to 21 and uses all eight rows of
// kRowY.
size_t columnOf(size_t binding) {
    return binding < kColumnStarts[1] ? 0 : binding < kColumnStarts[2] ? 1 : 2;
}

}  // namespace

HotkeyDialog::HotkeyDialog(GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      owner(ui),
      title(camera_, window_, kLabelImage),
      helpLine(camera_, window_, kLabelImage),
      resetButton(camera_, window_, kButtonImage) {
    for (auto& caption : captions) {
        caption = std::make_unique<TextBlockGfx>(camera_, window_, kLabelImage);
    }
    for (auto& button : bindingButtons) {
        button = std::make_unique<ButtonGfx>(camera_, window_, kButtonImage);
    }

    addChild(&title);
    addChild(&helpLine);
    for (auto& caption : captions) {
        addChild(caption.get());
    }
    addChild(&resetButton);
    for (auto& button : bindingButtons) {
        addChild(button.get());
    }

    setChildRect(&title, 0.107f, 0.922f, 0.914f, 0.991f);
    setChildRect(&helpLine, 0.063f, 0.054f, 0.7f, 0.3f);
    // The row is the index within its column: binding 16 is column 2, row 2, so its button spans
    // kButtonX[2] and kRowY[2]. Captions take their text from hotkeyBindings by the same index, so
    // that table needs at least 22 entries.
    for (size_t i = 0; i < bindingButtons.size(); ++i) {
        const size_t column = columnOf(i);
        const size_t row = i - kColumnStarts[column];
        setChildRect(bindingButtons[i].get(), kButtonX[column][0], kRowY[row][0],
                     kButtonX[column][1], kRowY[row][1]);
        setChildRect(captions[i].get(), kColumnX[column][0], kRowY[row][0], kColumnX[column][1],
                     kRowY[row][1]);
        captions[i]->setText(hotkeyBindings[i].caption);
    }
    setChildRect(&resetButton, 0.72f, 0.054f, 0.92f, 0.154f);

    title.setText("Hot Keys");
    resetButton.setText(kResetAll);
    // Title and help line get a background with alpha 0 and black text.
    for (LabelGfx* label : {static_cast<LabelGfx*>(&title), static_cast<LabelGfx*>(&helpLine)}) {
        label->setColor(1, 1, 1, 0);
        label->text->setColor(0, 0, 0, 1);
        label->setHAlign(1);
        label->setVAlign(1);
    }
    helpLine.setTextSize(kTextSize);
    for (auto& caption : captions) {
        caption->setColor(1, 1, 1, 0);
        caption->text->setColor(0, 0, 0, 1);
        caption->setTextSize(kTextSize);
        // Flush against the button beside it, level with its key name.
        caption->setHAlign(0);
        caption->setVAlign(1);
    }
    resetButton.setColor(buttonColor[0], buttonColor[1], buttonColor[2], 1);
    resetButton.text->setColor(0.2, 0.05, 0.05, 1);
    for (auto& button : bindingButtons) {
        button->setColor(buttonColor[0], buttonColor[1], buttonColor[2], 1);
        button->text->setColor(0.8, 0.1, 0.1, 1);
        button->setHAlign(1);
        button->setVAlign(1);
    }
}

HotkeyDialog::~HotkeyDialog() = default;

void HotkeyDialog::endCapture() {
    // Restores the idle tint because refresh leaves the armed button at whatever pulse colour it
    // last drew; with nothing armed no tint changes.
    if (captureButton != nullptr) {
        captureButton->setColor(buttonColor[0], buttonColor[1], buttonColor[2], 1);
    }
    captureButton = nullptr;
}

void HotkeyDialog::show() {
    resetButton.setText(kResetAll);
    endCapture();
    DialogGfx::show();
}

void HotkeyDialog::fitCaptions() {
    // All captions share one font, read from the first. With no camera or no font, the captions
    // keep their current size.
    const Font* font = captions[0]->text->font;
    if (camera == nullptr || font == nullptr) {
        return;
    }
    const Camera::ViewRect view = camera->viewRectBeyondNear();
    const double viewW = (view.bottomRight - view.bottomLeft).length();
    const double viewH = (view.topLeft - view.bottomLeft).length();
    // A zero or NaN view size would make the ratio below meaningless, so the sizes are left alone.
    if (!(viewW > 0.0) || !(viewH > 0.0)) {
        return;
    }
    // Sizes are fractions of the window's height, widths of its width: a wide
    // window leaves room to spare, a tall one squeezes the columns.
    double size = kTextSize;
    for (const auto& caption : captions) {
        const double cells = font->lineWidth(caption->getText(), 0);
        const double roomW = (caption->getX1() - caption->getX0()) * viewW / viewH;
        if (cells > 0.0) {
            size = std::min(size, roomW / cells);
        }
        // A line taller than its row would be dropped whole.
        size = std::min(size, static_cast<double>(caption->getY1() - caption->getY0()));
    }
    // Rounding must not push the longest caption onto a second line.
    size *= 0.98;
    for (auto& caption : captions) {
        // setTextSize is called only for captions whose size actually changed.
        if (caption->text->relativeSize != size) {
            caption->setTextSize(size);
        }
    }
}

void HotkeyDialog::refresh() {
    if (hidden) {
        return;
    }
    fitCaptions();
    for (size_t i = 0; i < bindingButtons.size(); ++i) {
        // Names come from the owner's current bindings on each call, so a reset or a capture shows
        // on the next refresh.
        const std::string name = GameUiScreen::keyName(owner->hotkeys[i]);
        if (bindingButtons[i]->getText() != name) {
            bindingButtons[i]->setText(name);
        }
    }
    const std::string help =
        captureButton != nullptr ? "Replace hot key by typing desired key" : "Click to change a hot key";
    if (helpLine.getText() != help) {
        helpLine.setText(help);
    }
    if (captureButton != nullptr) {
        // The armed button shows no name while it waits; its key name returns on the first refresh
        // after endCapture.
        captureButton->setText("");
        // Once a second from black to twice the idle brightness and back.
        const double pulse = std::cos(2.0 * std::numbers::pi * pulseClock.getSeconds()) + 1.0;
        captureButton->setColor(buttonColor[0] * pulse, buttonColor[1] * pulse,
                                buttonColor[2] * pulse, 1);
    }
}

bool HotkeyDialog::isBindable(uint64_t key) {
    // Accepts Tab, Return, the run from Space to Down, Insert, Delete, digits, capital letters,
    // F1, and F1+4 through F1+11. The three codes right after F1 are refused.
    return key == vk::Tab || key == vk::Return || (key >= vk::Space && key <= vk::Down) ||
           key == vk::Insert || key == vk::Delete || (key >= '0' && key <= '9') ||
           (key >= 'A' && key <= 'Z') || key == vk::F1 || (key >= vk::F1 + 4 && key <= vk::F1 + 11);
}

void HotkeyDialog::keyDown(uint64_t key, KeyState& keys) {
    // Keys reach this method whether or not a button is armed. An unbindable key leaves an armed
    // button still waiting.
    if (captureButton == nullptr || !isBindable(key)) {
        return;
    }
    // ALT is never recorded: a key typed with it is stored as the plain key.
    const bool ctrlMark = keys[vk::Control] && !keys[vk::Menu];
    for (size_t i = 0; i < bindingButtons.size(); ++i) {
        if (bindingButtons[i].get() == captureButton) {
            // The Ctrl flag is OR-ed into the key code, so a key and its Ctrl form are distinct
            // bindings. Every capture is saved at once.
            owner->hotkeys[i] = key | (ctrlMark ? kCtrlMark : 0);
            owner->saveHotkeys();
            break;
        }
    }
    // Ends the capture even if no button matched the armed pointer.
    endCapture();
}

bool HotkeyDialog::mouseDown(MouseState& mouse) {
    const int id = pickedId();
    // A press on the dialog's own background, or one outside it, ends the capture and cancels a
    // pending reset. A press on a child leaves both for onChildClicked.
    if (id == objId || !isPicked(id)) {
        endCapture();
        resetButton.setText(kResetAll);
    }
    return DialogGfx::mouseDown(mouse);
}

void HotkeyDialog::onChildClicked(LabelGfx* child) {
    if (child == &resetButton) {
        // The caption doubles as state. The first click switches it to the confirm text; the
        // second restores the defaults, saves and switches it back.
        if (resetButton.getText() == kResetAll) {
            resetButton.setText(kConfirmResetAll);
        } else {
            owner->resetHotkeys();
            owner->saveHotkeys();
            resetButton.setText(kResetAll);
        }
    } else {
        // A click on any other child cancels a pending confirmation.
        resetButton.setText(kResetAll);
    }
    // Ending first returns a previously armed button to its idle tint. Clicking the armed button
    // again ends the capture and re-arms it.
    endCapture();
    for (auto& button : bindingButtons) {
        if (button.get() == child) {
            captureButton = button.get();
        }
    }
}
