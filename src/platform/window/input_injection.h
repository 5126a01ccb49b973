#pragma once

#include <cstdint>
#include <string>

// Feeds synthetic system input events into the window's queue, as the
// windowing system would deliver them, so tests drive the whole path from
// system events to window messages. Main thread only.
namespace input_injection {
// A key by its virtual-key code; modifiers held by earlier injected downs
// (Ctrl, Shift, Alt) travel with it.
void key(uint32_t virtualKey, bool down, bool repeat = false);
// Typed text (UTF-8), as the text input of the system delivers it.
void text(const std::string& utf8);
// Pointer moved to a client-area position.
void mouseMove(int clientX, int clientY);
// Button 1 left, 2 middle, 3 right; clicks counts a double click as 2.
void mouseButton(int button, bool down, int clicks, int clientX, int clientY);
// Wheel turned by notches (fractions for high-resolution wheels).
void wheel(float notches);
// Pointer left the window / the window was asked to close / minimised or
// restored / gained or lost focus.
void mouseLeave();
void closeRequest();
void minimised(bool minimised);
void focus(bool gained);
// Forgets the modifiers held by earlier injected key downs.
void resetModifiers();
}  // namespace input_injection
