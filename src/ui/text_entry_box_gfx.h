#pragma once

#include <cstdint>
#include <string>

#include "core/timer.h"
#include "ui/label_gfx.h"

// A single-line text input: its own edit text, a cursor between characters,
// an inclusive selection and an optional maximum length, edited by the keys
// and characters its screen routes to it while it has the focus mark. Shows
// the text with a blinking bar at the cursor and the selection highlighted.
class TextEntryBoxGfx : public LabelGfx {
public:
    static constexpr uint64_t kNone = UINT64_MAX;

    TextEntryBoxGfx(Camera* camera, GlWindow* window, int imageId);
    ~TextEntryBoxGfx() override;

    // LabelGfx's placement, blending and ids, then refreshText.
    void beginDraw() override;
    // Replaces the edit text; no selection, the cursor at the end.
    void setText(const std::string& newText) override;
    // Ctrl+A, Left and Right (with Shift to select), Backspace and Delete.
    void keyDown(uint64_t key, KeyState& keys) override;
    // Inserts a printable ASCII character (32..126) at the cursor, replacing
    // the selection; a refused character changes nothing.
    void charTyped(char c, KeyState& keys) override;
    [[nodiscard]] int getObjId() const override;
    // The text entered (a password in clear).
    [[nodiscard]] virtual std::string getEnteredText() const;

    // Gives the text the shown string (with the bar while focused and
    // nothing is selected, in blink phase) and the highlight range. No GL call.
    virtual void refreshText();

    // Both indexes below the length of editText.
    [[nodiscard]] bool hasSelection() const;

    std::string editText;
    // Runs from construction; the bar shows in every other third of a second.
    Timer blinkTimer;
    // First and last selected character (inclusive); kNone when nothing is selected.
    uint64_t selStart = kNone;
    uint64_t selEnd = kNone;
    // 0 .. length of editText.
    uint64_t cursorPos = 0;
    // 0 = no limit.
    uint64_t maxLength = 0;

protected:
    // The string shown for the text, without the bar.
    [[nodiscard]] virtual std::string shownText() const;

private:
    void clearSelection();
    void eraseSelection();
};
