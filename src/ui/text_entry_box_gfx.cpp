/*
 * Edits a single line of text. keyDown moves the cursor, grows or shrinks the inclusive selection
 * and deletes; charTyped inserts printable characters; refreshText builds what is shown. The
 * selection and the cursor share a rule: an index past the text's length means none. beginDraw
 * calls refreshText after LabelGfx's own work, so each draw shows the current text, bar and
 * highlight.
 */
#include "ui/text_entry_box_gfx.h"

#include <cmath>

#include "core/main_thread.h"
#include "gfx/input_listener.h"
#include "platform/window/virtual_keys.h"

namespace {
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 126;
}  // namespace

TextEntryBoxGfx::TextEntryBoxGfx(Camera* camera_, GlWindow* window_, int imageId_)
    : LabelGfx(camera_, window_, imageId_) {}

TextEntryBoxGfx::~TextEntryBoxGfx() = default;

bool TextEntryBoxGfx::hasSelection() const {
    // kNone is past any length, so clearing either end is enough to mean no selection.
    return selStart < editText.size() && selEnd < editText.size();
}

void TextEntryBoxGfx::clearSelection() {
    selStart = kNone;
    selEnd = kNone;
}

void TextEntryBoxGfx::eraseSelection() {
    if (selEnd >= selStart) {
        // The range is inclusive: erasing selection 2..4 removes three characters and leaves the
        // cursor at 2.
        editText.erase(selStart, selEnd - selStart + 1);
    }
    cursorPos = selStart;
    clearSelection();
}

void TextEntryBoxGfx::setText(const std::string& newText) {
    EQ_ASSERT_MAIN_THREAD();
    editText = newText;
    clearSelection();
    cursorPos = editText.size();
}

std::string TextEntryBoxGfx::getEnteredText() const {
    return editText;
}

int TextEntryBoxGfx::getObjId() const {
    return image.objId;
}

void TextEntryBoxGfx::keyDown(uint64_t key, KeyState& keys) {
    const bool shift = keys[vk::Shift];
    const uint64_t length = editText.size();
    if (keys[vk::Control] && !keys[vk::Menu] && key == vk::KeyA) {
        if (length > 0) {
            selStart = 0;
            // Ctrl+A on empty text leaves the selection as it was.
            selEnd = length - 1;
        }
        return;
    }
    if (key == vk::Left) {
        if (cursorPos == 0) {
            if (!shift) {
                clearSelection();
            }
            return;
        }
        const uint64_t p = --cursorPos;
        if (!shift) {
            clearSelection();
            return;
        }
        // On text "abcd" with the cursor at 3, Shift+Left selects 2..2; a second Shift+Left gives
        // p = 1, below the start, so the selection grows to 1..2.
        if (selStart > length) {
            selStart = p;
            selEnd = p;
        } else if (p < selStart) {
            --selStart;
        } else {
            --selEnd;
        }
        // An end that falls below the start means the cursor has walked back over the whole
        // selection, so the selection is dropped.
        if (selStart > selEnd) {
            clearSelection();
        }
        return;
    }
    if (key == vk::Right) {
        if (cursorPos >= length) {
            if (!shift) {
                clearSelection();
            }
            return;
        }
        const uint64_t c = cursorPos++;
        if (!shift) {
            clearSelection();
            return;
        }
        if (selStart > length) {
            selStart = c;
            selEnd = c;
        } else if (c > selEnd) {
            ++selEnd;
        } else {
            ++selStart;
        }
        if (selStart > selEnd) {
            clearSelection();
        }
        return;
    }
    // With a selection, only Backspace and Delete act, and both erase it; every other key is
    // dropped.
    if (hasSelection()) {
        if (key == vk::Back || key == vk::Delete) {
            eraseSelection();
        }
        return;
    }
    if (key == vk::Back) {
        if (length > 0 && cursorPos > 0 && cursorPos <= length) {
            editText.erase(cursorPos - 1, 1);
            --cursorPos;
        }
    } else if (key == vk::Delete) {
        if (length > 0 && cursorPos < length) {
            editText.erase(cursorPos, 1);
        }
    }
}

void TextEntryBoxGfx::charTyped(char c, KeyState& /*keys*/) {
    const auto byte = static_cast<unsigned char>(c);
    // Refused before anything changes: the carriage return that follows
    // Enter must not wipe the selection the user still sees.
    if (byte < kFirstPrintable || byte > kLastPrintable) {
        return;
    }
    if (hasSelection()) {
        eraseSelection();
    }
    // The limit is checked after the selection is erased, so typing over a selection at the limit
    // still replaces it.
    if (maxLength != 0 && editText.size() >= maxLength) {
        return;
    }
    // editText and cursorPos are public, so the cursor can sit past the end; it is pulled back
    // before inserting.
    if (cursorPos > editText.size()) {
        cursorPos = editText.size();
    }
    editText.insert(editText.begin() + static_cast<std::ptrdiff_t>(cursorPos), c);
    ++cursorPos;
}

std::string TextEntryBoxGfx::shownText() const {
    return editText;
}

void TextEntryBoxGfx::refreshText() {
    std::string shown = shownText();
    // floor(3t) is odd in every other third of a second: at t = 0.5, floor(1.5) = 1, so the bar
    // shows; at t = 0.2 it does not.
    const bool barPhase = static_cast<int64_t>(std::floor(3.0 * blinkTimer.getSeconds())) % 2 == 1;
    if (focused && !hasSelection() && barPhase) {
        const size_t at = cursorPos < shown.size() ? cursorPos : shown.size();
        shown = shown.substr(0, at) + '|' + shown.substr(at);
    }
    text->setText(shown);
    // The highlight gets the raw indexes, kNone included when nothing is selected.
    text->setHighlight(selStart, selEnd);
}

void TextEntryBoxGfx::beginDraw() {
    LabelGfx::beginDraw();
    refreshText();
}
