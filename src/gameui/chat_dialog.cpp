/*
 * Keeps the chat history in a deque and shows a window of it in a text block beside a vertical
 * scroll bar, with + and − buttons that change the text size and a help icon that turns into a
 * panel of chat prefixes. New lines and size changes only mark the history for rebuilding. refresh
 * then picks the visible lines from the bar position and the current text size and hands them to
 * the text block as one string. The history capacity is read from the configuration once and
 * cached.
 */
#include "gameui/chat_dialog.h"

#include <algorithm>
#include <cmath>

#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/input_listener.h"

namespace {

constexpr int kBackgroundImage = 297;
constexpr int kHelpIconImage = 492;
constexpr int kHelpPanelImage = 354;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;
constexpr double kInitialTextSize = 0.032;
// The thumb size an empty history shows.
constexpr double kEmptyThumbSize = 0.1;
// The text height, as a fraction of the dialog, the history lines share:
// 0.23 / size lines are handed to the text (one more than fit whole).
constexpr double kLinesHeight = 0.23;

const char* const kHelpText =
    "ENTER (default) to start chatting\n"
    "! before msg for global chat\n"
    "~ before msg for town chat\n"
    "@ before msg for guild chat\n"
    "$ before msg for party chat\n"
    "/to <player_name> to start whisper mode";

// Shows another image on a widget; before the widget is initialised only
// the id changes (initialize loads it then).
void changeImage(LabelGfx& widget, int imageId) {
    widget.imageId = imageId;
    if (widget.image.texture != 0) {
        widget.image.setTexture(imageId);
    }
}

}  // namespace

ChatDialog::ChatDialog(GameScreen* gameScreen, GameUiScreen* uiScreen, Camera* camera_,
                       GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(uiScreen),
      helpIcon(camera_, window_, kHelpIconImage),
      historyText(camera_, window_, kLabelImage),
      scrollBar(camera_, window_, true, 0.05),
      sizeLabel(camera_, window_, kLabelImage),
      plusButton(camera_, window_, kButtonImage),
      minusButton(camera_, window_, kButtonImage) {
    // A square icon: its height in the dialog follows the window's shape.
    const double width = camera_->viewportWidth;
    const double height = camera_->viewportHeight;
    // A zero viewport side falls back to a ratio of 1. Example: a 1600×900 viewport gives 1.778,
    // so helpY0 = 1 − 0.0889 ≈ 0.911 and the icon spans about 0.911 to 1.0 vertically.
    const double widthOverHeight = width > 0.0 && height > 0.0 ? width / height : 1.0;
    helpY0 = 1.0 - 0.05 * widthOverHeight;

    addChild(&historyText);
    addChild(&scrollBar);
    addChild(&sizeLabel);
    addChild(&plusButton);
    addChild(&minusButton);
    addChild(&helpIcon);

    setChildRect(&historyText, 0.04f, 0.08f, 0.954f, 0.848f);
    historyText.setColor(0, 0, 0, 0);
    historyText.text->setColor(1, 1, 1, 1);
    historyText.setHAlign(2);
    historyText.setVAlign(0);
    historyText.setKeepLastLines(true);
    historyText.setTextSize(kInitialTextSize);

    setChildRect(&scrollBar, 0.95f, 0.08f, 0.99f, 0.848f);
    scrollBar.image.setRotation(-1.5707963267948966);

    setChildRect(&sizeLabel, 0.11f, 0.85f, 0.18f, 0.99f);
    sizeLabel.setColor(0, 0, 0, 0);
    sizeLabel.text->setColor(0.4, 0, 0, 1);
    sizeLabel.setHAlign(1);
    sizeLabel.setVAlign(1);
    sizeLabel.setText("size");

    setChildRect(&plusButton, 0.19f, 0.87f, 0.24f, 0.99f);
    setChildRect(&minusButton, 0.05f, 0.87f, 0.1f, 0.99f);
    for (ButtonGfx* button : {&plusButton, &minusButton}) {
        button->setColor(0.42, 0.34, 0.24, 1);
        button->text->setColor(0.6, 0, 0, 1);
        button->setHAlign(1);
        button->setVAlign(1);
    }
    plusButton.setText("+");
    minusButton.setText("-");

    // Starts folded: the icon takes the small corner rectangle held in helpX0..helpY1 and shows no
    // text.
    showHelp(false);
}

ChatDialog::~ChatDialog() = default;

void ChatDialog::show() {
    showHelp(false);
    DialogGfx::show();
}

bool ChatDialog::mouseMove(MouseState& mouse) {
    // Any held button folds the help, so dragging the dialog across the icon never opens the
    // panel. Otherwise the panel stays open exactly while the picked object is the icon.
    if (mouse.leftDown || mouse.middleDown || mouse.rightDown) {
        showHelp(false);
    } else {
        showHelp(helpIcon.isPicked(pickedId()));
    }
    return DialogGfx::mouseMove(mouse);
}

void ChatDialog::onChildClicked(LabelGfx* child) {
    // Each click moves a tenth of the allowed range: (0.06 − 0.02) / 10 = 0.004. The initial 0.032
    // becomes 0.036 after one +, and the result is clamped to the bounds.
    const double step = (largestTextSize - smallestTextSize) / 10.0;
    const double size = historyTextSize();
    if (child == &plusButton) {
        if (size >= largestTextSize) {
            return;
        }
        historyText.setTextSize(std::min(size + step, largestTextSize));
    } else if (child == &minusButton) {
        if (size <= smallestTextSize) {
            return;
        }
        historyText.setTextSize(std::max(size - step, smallestTextSize));
    } else {
        return;
    }
    // A new size changes how many lines fit, so the visible window must be rebuilt. refresh does
    // nothing while the dialog is hidden, which leaves the flag set for a later call.
    rebuildNeeded = true;
    refresh();
}

uint64_t ChatDialog::historyCapacity() {
    // The setting is read only on the first call, so later changes to it are not seen. A negative
    // value falls back to the key's default string, parsed with std::stoi.
    if (!capacityRead) {
        ConfigMgr& config = *ConfigMgr::getInstance();
        const int32_t value = config.getInt(ConfigKey::MAX_MSG_HISTORY);
        capacity = static_cast<uint64_t>(
            value >= 0 ? value : std::stoi(config.getDefault(ConfigKey::MAX_MSG_HISTORY)));
        capacityRead = true;
    }
    return capacity;
}

double ChatDialog::historyTextSize() const {
    return historyText.text->relativeSize;
}

void ChatDialog::addLine(const std::string& line) {
    const uint64_t most = historyCapacity();
    history.push_back(line);
    // Example: with a capacity of 500 the 501st line pushes the oldest out; a capacity of 0 leaves
    // the history empty.
    while (history.size() > most) {
        history.pop_front();
    }
    rebuildNeeded = true;
}

void ChatDialog::clearHistory() {
    history.clear();
    historyText.setText("");
    rebuildNeeded = true;
}

void ChatDialog::refresh() {
    if (hidden) {
        return;
    }
    const double p = scrollBar.position;
    // lastPosition starts at −1, so the first call with any other bar position rebuilds even
    // without new lines.
    if (!rebuildNeeded && p == lastPosition) {
        return;
    }
    if (history.empty()) {
        historyText.setText("");
        scrollBar.thumbSize = kEmptyThumbSize;
    } else {
        const auto n = static_cast<int64_t>(history.size());
        // Position 0 shows the newest lines, above 0.99 the oldest from the
        // first one on.
        historyText.setKeepLastLines(p <= 0.99);
        // fit is truncated: at the initial size 0.032, 0.23 / 0.032 = 7.19 gives 7, and
        // first..last then spans fit + 1 = 8 lines.
        const auto fit = static_cast<int64_t>(kLinesHeight / historyTextSize());
        // Trace with 20 lines at size 0.032: position 0 gives last = 19 and first = 12, the newest
        // 8. Position 1 gives last = −1, raised to 7, with first = 0, the oldest 8. With only 3
        // lines, last is cut back to 2 and first is 0.
        auto last = static_cast<int64_t>((1.0 - p) * static_cast<double>(n) - 1.0);
        if (last < fit) {
            last = fit;
        }
        if (last > n - 1) {
            last = n - 1;
        }
        const int64_t first = std::max<int64_t>(last - fit, 0);
        std::string shown;
        for (int64_t i = first; i <= last; ++i) {
            shown += history[static_cast<size_t>(i)];
            shown += '\n';
        }
        historyText.setText(shown);
        rebuildNeeded = false;
        // The thumb shrinks as the history grows: 20 lines give 3 / 20 = 0.15.
        scrollBar.thumbSize = 3.0 / static_cast<double>(n);
    }
    scrollBar.placeThumb();
    lastPosition = p;
}

void ChatDialog::showHelp(bool open) {
    if (open) {
        // The open panel covers most of the dialog, 0.2 to 0.95 across and 0.2 up to the top,
        // lying over the history.
        setChildRect(&helpIcon, 0.2f, 0.2f, 0.95f, 1.0f);
        helpIcon.setColor(0.5, 0.5, 0.5, 0.8);
        helpIcon.text->setColor(0, 0, 0, 1);
        helpIcon.setHAlign(0);
        helpIcon.setVAlign(0);
        helpIcon.setTextSize(0.04);
        changeImage(helpIcon, kHelpPanelImage);
        helpIcon.setText(kHelpText);
    } else {
        setChildRect(&helpIcon, static_cast<float>(helpX0), static_cast<float>(helpY0),
                     static_cast<float>(helpX1), static_cast<float>(helpY1));
        helpIcon.setColor(1, 1, 1, 1);
        // The text is made fully transparent and emptied, so the folded icon shows only its image.
        helpIcon.text->setColor(0, 0, 0, 0);
        changeImage(helpIcon, kHelpIconImage);
        helpIcon.setText("");
    }
}
