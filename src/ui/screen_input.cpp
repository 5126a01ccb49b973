/*
 * Routes mouse and keyboard input for a screen and keeps the focus over its buttons and text
 * boxes. While sub-screens exist, presses, releases, key-downs and typed characters go only to the
 * top one, but wheel, move and double-click still go to this screen's visible dialogs. Focus is a
 * pair of values: focusIndex into focusOrder and the widget's focused mark, which clearFocusMark
 * and setFocus keep in step. Mouse-up, Enter and Space click widgets through onButtonClicked after
 * playing the click sound.
 */
#include "gfx/gl_window.h"
#include "platform/window/virtual_keys.h"
#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/label_gfx.h"
#include "ui/screen.h"

namespace {

bool canTakeFocus(const LabelGfx* w) {
    return !w->hidden && w->enabled;
}
}  // namespace

LabelGfx* Screen::focusedWidget() const {
    // Any index at or past the end, kNoFocus included, reads as no focus.
    return focusIndex < focusOrder.size() ? focusOrder[focusIndex] : nullptr;
}

void Screen::clearFocusMark() {
    if (LabelGfx* w = focusedWidget()) {
        w->focused = false;
    }
}

void Screen::setFocus(LabelGfx* widget) {
    clearFocusMark();
    // Set before the search so that a widget missing from focusOrder leaves nothing focused.
    focusIndex = kNoFocus;
    for (size_t i = 0; i < focusOrder.size(); ++i) {
        if (focusOrder[i] == widget) {
            focusIndex = i;
            widget->focused = true;
            return;
        }
    }
}

bool Screen::mouseDown(MouseState& mouse) {
    if (!subScreens.empty()) {
        return subScreens.back()->mouseDown(mouse);
    }
    bool used = false;
    // Raising reorders widgets only, never dialogs, so this walk is stable.
    for (DialogEntry& entry : dialogs) {
        // Every visible dialog that takes the press is raised, so one press may raise several.
        if (!entry.dialog->hidden && entry.dialog->mouseDown(mouse)) {
            raiseDialog(entry.dialog);
            used = true;
        }
    }
    return used;
}

bool Screen::mouseUp(MouseState& mouse) {
    if (!subScreens.empty()) {
        return subScreens.back()->mouseUp(mouse);
    }
    // Every visible dialog ends its press; the last one alone decides.
    bool lastResult = false;
    for (DialogEntry& entry : dialogs) {
        if (!entry.dialog->hidden) {
            lastResult = entry.dialog->mouseUp(mouse);
        }
    }
    if (lastResult) {
        return true;
    }
    if (focusOrder.empty()) {
        return false;
    }
    clearFocusMark();
    // The picked id is read once and compared with every widget in the walk.
    const int picked = pickedId();
    for (size_t i = 0; i < focusOrder.size(); ++i) {
        LabelGfx* w = focusOrder[i];
        // Hidden widgets are skipped; the first visible widget the pointer picks ends the walk,
        // and a disabled one ends it without a click.
        if (w->hidden || !w->isPicked(picked)) {
            continue;
        }
        if (!w->enabled) {
            return false;
        }
        playClick();
        // focusIndex moves even with focus navigation off; only the focus mark depends on it.
        focusIndex = i;
        if (focusNavigation) {
            w->focused = true;
        }
        onButtonClicked(w);
        return true;
    }
    return false;
}

// Wheel, motion and double-click reach only dialogs, never widgets, and they are not routed to
// sub-screens.
bool Screen::mouseWheel(MouseState& mouse, int notches) {
    bool used = false;
    const int picked = pickedId();
    for (DialogEntry& entry : dialogs) {
        if (!entry.dialog->hidden && entry.dialog->isPicked(picked) &&
            entry.dialog->mouseWheel(mouse, notches)) {
            used = true;
        }
    }
    return used;
}

bool Screen::mouseMove(MouseState& mouse) {
    bool used = false;
    for (DialogEntry& entry : dialogs) {
        if (!entry.dialog->hidden && entry.dialog->mouseMove(mouse)) {
            used = true;
        }
    }
    return used;
}

bool Screen::doubleClick(MouseState& mouse) {
    bool used = false;
    for (DialogEntry& entry : dialogs) {
        if (!entry.dialog->hidden && entry.dialog->doubleClick(mouse)) {
            used = true;
        }
    }
    return used;
}

bool Screen::keyDown(uint64_t key, KeyState& keys) {
    if (!subScreens.empty()) {
        return subScreens.back()->keyDown(key, keys);
    }
    if (focusOrder.empty()) {
        return false;
    }
    LabelGfx* w = focusedWidget();
    bool result = false;
    // Keys reach the widget only while its focus mark is set, so a focusIndex set by a click with
    // navigation off forwards nothing.
    if (w != nullptr && w->focused) {
        w->keyDown(key, keys);
        result = true;
    }
    // dynamic_cast of a null pointer yields null, so with no focus Return falls through to
    // onEnterPressed.
    auto* button = dynamic_cast<ButtonGfx*>(w);
    if (key == vk::Return) {
        if (button != nullptr) {
            playClick();
            onButtonClicked(button);
        } else if (onEnterPressed()) {
            playClick();
        }
        // Return and Space are always consumed, even when nothing is clicked.
        return true;
    }
    if (key == vk::Space) {
        if (button != nullptr) {
            playClick();
            onButtonClicked(button);
        }
        return true;
    }
    if (key == vk::Tab) {
        if (!focusNavigation) {
            return result;
        }
        clearFocusMark();
        const size_t n = focusOrder.size();
        const bool backward = keys[vk::Shift];
        // From no focus the walk starts just outside the list.
        size_t index = focusIndex < n ? focusIndex : (backward ? 0 : n - 1);
        const size_t start = focusIndex;
        bool found = false;
        for (size_t step = 0; step < n; ++step) {
            // With n = 4 and focus at 3, Tab goes to 0 and Shift+Tab to 2; from no focus, Tab
            // starts at 3 and steps to 0, while Shift+Tab starts at 0 and steps to 3.
            index = backward ? (index + n - 1) % n : (index + 1) % n;
            if (canTakeFocus(focusOrder[index])) {
                found = true;
                break;
            }
        }
        // When every widget is hidden or disabled, the old index is restored and its widget gets
        // the mark back, even if it can no longer take focus.
        focusIndex = found ? index : start;
        if (LabelGfx* next = focusedWidget()) {
            next->focused = true;
        }
        return true;
    }
    return result;
}

bool Screen::keyUp(uint64_t /*key*/, KeyState& /*keys*/) {
    // Key releases are never used.
    return false;
}

bool Screen::charTyped(char c, KeyState& keys) {
    if (!subScreens.empty()) {
        return subScreens.back()->charTyped(c, keys);
    }
    LabelGfx* w = focusedWidget();
    // Ctrl without Alt is treated as a shortcut rather than text, so the character is not used;
    // Ctrl together with Alt still types.
    if (w == nullptr || !w->focused || (keys[vk::Control] && !keys[vk::Menu])) {
        return false;
    }
    w->charTyped(c, keys);
    return true;
}
