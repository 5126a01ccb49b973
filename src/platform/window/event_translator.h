#pragma once

#include <deque>

#include "platform/window/window_message.h"

union SDL_Event;

// SDL id of the open application window (0 when none is open).
[[nodiscard]] uint32_t platformWindowId();

// Turns SDL events into the window messages Windows would have sent for the
// same input, keeping the key state that GetKeyState-style queries read.
class EventTranslator {
public:
    // Appends the messages of one event to out (none for events that have
    // no counterpart).
    void translate(const SDL_Event& event, std::deque<WindowMessage>& out);
    // The key is held as far as the translated events tell.
    [[nodiscard]] bool keyHeld(uint32_t virtualKey) const;
    void reset();

private:
    void key(const SDL_Event& event, bool down, std::deque<WindowMessage>& out);
    void text(const char* utf8, std::deque<WindowMessage>& out);

    bool held[256] = {};
};
