/*
 * Test screen that writes each input and frame call as a short text line and reports every input
 * as handled. Tests use it to check which calls a dispatcher made and in what order.
 */
#pragma once

#include <string>
#include <vector>

#include "gfx/screen.h"

// A screen that writes every call it receives into a log, one short line
// per call ("keyDown 70", "mouseUp L", "wheel -2", "char -23", "update").
class RecordingScreen : public ScreenBase {
public:
    bool mouseDown(MouseState& m) override { return note("mouseDown " + buttons(m)); }
    bool mouseUp(MouseState& m) override { return note("mouseUp " + buttons(m)); }
    bool mouseWheel(MouseState& /*m*/, int notches) override {
        return note("wheel " + std::to_string(notches));
    }
    bool mouseMove(MouseState& m) override {
        return note("move " + std::to_string(m.x) + "," + std::to_string(m.y));
    }
    bool doubleClick(MouseState& /*m*/) override { return note("doubleClick"); }
    bool keyDown(uint64_t vk, KeyState& keys) override {
        // Adds (not held) when the key table does not show vk as pressed at the time of the call.
        return note("keyDown " + std::to_string(vk) + (keys[vk] ? "" : " (not held)"));
    }
    bool keyUp(uint64_t vk, KeyState& /*keys*/) override {
        return note("keyUp " + std::to_string(vk));
    }
    bool charTyped(char c, KeyState& /*keys*/) override {
        // Printed as an int, so a char above 127 appears negative where char is signed.
        return note("char " + std::to_string(static_cast<int>(c)));
    }
    void update() override { note("update"); }
    void draw() override { note("draw"); }
    void drawOverlay() override { note("overlay"); }
    void onEnter() override { note("enter"); }
    void onLeave() override { note("leave"); }
    // Button clicks and Enter are not logged, and onEnterPressed reports Enter as not handled.
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }

    // Lines that are not frame calls (update, draw, overlay).
    [[nodiscard]] std::vector<std::string> inputLog() const {
        // Keeps enter and leave along with the input lines, and drops only the three frame calls.
        std::vector<std::string> out;
        for (const std::string& s : log) {
            if (s != "update" && s != "draw" && s != "overlay") {
                out.push_back(s);
            }
        }
        return out;
    }
    [[nodiscard]] int count(const std::string& line) const {
        int n = 0;
        for (const std::string& s : log) {
            n += s == line ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> log;

private:
    // Returns true, so every logged input event is reported as consumed.
    bool note(const std::string& line) {
        log.push_back(line);
        return true;
    }
    static std::string buttons(const MouseState& m) {
        // Joins the held buttons in the order L, R, M (for example LR), or gives an empty string
        // when none is held.
        return std::string(m.leftDown ? "L" : "") + (m.rightDown ? "R" : "") +
               (m.middleDown ? "M" : "");
    }
};
