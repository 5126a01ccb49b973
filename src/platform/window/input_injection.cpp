/*
 * Builds SDL events by hand and pushes them onto SDL's event queue, so they come back through the
 * same polling and EventTranslator path as real input. Each event is zeroed before its fields are
 * set and is stamped with the open window's id, which is 0 when none is open. Key events also
 * carry the modifier mask accumulated by earlier injected downs and ups, which persists across
 * calls until resetModifiers() clears it.
 */
#include "platform/window/input_injection.h"

#include <SDL.h>

#include <cstring>

#include "platform/window/event_translator.h"
#include "platform/window/virtual_keys.h"

namespace {

// Modifier mask shared by all key() calls; only the left Ctrl, Shift and Alt bits are ever set.
uint16_t heldMods = 0;

uint32_t focusedWindowId() { return platformWindowId(); }

void pushWindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
    SDL_Event e;
    // Zeroing leaves every unset field, such as the timestamp, at 0.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<uint8_t>(id);
    e.window.windowID = focusedWindowId();
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
}

uint16_t modFor(uint32_t virtualKey) {
    switch (virtualKey) {
        case vk::Control:
            return KMOD_LCTRL;
        case vk::Shift:
            return KMOD_LSHIFT;
        case vk::Menu:
            return KMOD_LALT;
        default:
            return 0;
    }
}

}  // namespace

namespace input_injection {

void key(uint32_t virtualKey, bool down, bool repeat) {
    const SDL_Keycode sym = sdlKeycodeFromVirtualKey(virtualKey);
    if (down) {
        // Updated before the event is built, so a Ctrl down already carries KMOD_LCTRL in its own
        // mod field.
        heldMods |= modFor(virtualKey);
    } else {
        heldMods &= static_cast<uint16_t>(~modFor(virtualKey));
    }
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.windowID = focusedWindowId();
    e.key.keysym.sym = sym;
    // The scancode is derived from the keycode, which gives the translator the scancode byte it
    // packs into lParam.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = heldMods;
    SDL_PushEvent(&e);
}

void text(const std::string& utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = focusedWindowId();
    // The copy stops one byte short of the buffer, and the earlier memset guarantees the
    // terminator; longer text is cut off.
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

void mouseMove(int clientX, int clientY) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = focusedWindowId();
    e.motion.x = clientX;
    e.motion.y = clientY;
    SDL_PushEvent(&e);
}

void mouseButton(int button, bool down, int clicks, int clientX, int clientY) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = focusedWindowId();
    e.button.button = static_cast<uint8_t>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Truncated to a byte; the translator treats even counts of 2 or more as double clicks.
    e.button.clicks = static_cast<uint8_t>(clicks);
    e.button.x = clientX;
    e.button.y = clientY;
    SDL_PushEvent(&e);
}

void wheel(float notches) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = focusedWindowId();
    // The integer field truncates toward zero, while the translator reads only preciseY, so
    // fractional notches still arrive.
    e.wheel.y = static_cast<int32_t>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

void mouseLeave() { pushWindowEvent(SDL_WINDOWEVENT_LEAVE); }

void closeRequest() { pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }

void minimised(bool isMinimised) {
    pushWindowEvent(isMinimised ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

void focus(bool gained) {
    pushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void resetModifiers() { heldMods = 0; }

}  // namespace input_injection
