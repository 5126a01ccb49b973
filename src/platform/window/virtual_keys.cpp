/*
 * Translates key codes between SDL and the Windows virtual-key set, in both directions. Contiguous
 * runs (letters, digits, F1 to F24, keypad digits) are mapped by offset arithmetic, and every
 * other key goes through a linear search of kKeyTable. Going from SDL, a key found nowhere falls
 * back to its scan code when it sits on the number row. Going back, a virtual-key code listed more
 * than once yields the SDL key of its first table entry. Both directions return 0 when nothing
 * matches.
 */
#include "platform/window/virtual_keys.h"

#include <SDL.h>

#include <array>
#include <utility>

namespace {

// One table entry; several entries may share a virtual-key code, but the reverse lookup only ever
// finds the first of them.
struct KeyPair {
    SDL_Keycode sdl;
    uint32_t vk;
};

// Keys whose code does not follow from a range below. Both left and right
// modifiers give the generic code, as Windows reports them in key messages;
// the keypad Enter is Return there as well.
constexpr KeyPair kKeyTable[] = {
    {SDLK_BACKSPACE, vk::Back},
    {SDLK_TAB, vk::Tab},
    {SDLK_CLEAR, vk::Clear},
    {SDLK_KP_CLEAR, vk::Clear},
    {SDLK_RETURN, vk::Return},
    {SDLK_RETURN2, vk::Return},
    {SDLK_KP_ENTER, vk::Return},
    {SDLK_LSHIFT, vk::Shift},
    {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},
    {SDLK_RCTRL, vk::Control},
    {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},
    {SDLK_PAUSE, vk::Pause},
    {SDLK_CAPSLOCK, vk::Capital},
    {SDLK_ESCAPE, vk::Escape},
    {SDLK_SPACE, vk::Space},
    {SDLK_PAGEUP, vk::Prior},
    {SDLK_PAGEDOWN, vk::Next},
    {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},
    {SDLK_LEFT, vk::Left},
    {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},
    {SDLK_DOWN, vk::Down},
    {SDLK_SELECT, vk::Select},
    {SDLK_EXECUTE, vk::Execute},
    {SDLK_PRINTSCREEN, vk::Snapshot},
    {SDLK_INSERT, vk::Insert},
    {SDLK_DELETE, vk::Delete},
    {SDLK_HELP, vk::Help},
    {SDLK_LGUI, vk::LWin},
    {SDLK_RGUI, vk::RWin},
    {SDLK_APPLICATION, vk::Apps},
    {SDLK_MENU, vk::Apps},
    {SDLK_SLEEP, vk::Sleep},
    {SDLK_KP_MULTIPLY, vk::Multiply},
    {SDLK_KP_PLUS, vk::Add},
    {SDLK_SEPARATOR, vk::Separator},
    {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_KP_PERIOD, vk::Decimal},
    {SDLK_KP_DECIMAL, vk::Decimal},
    {SDLK_KP_DIVIDE, vk::Divide},
    {SDLK_NUMLOCKCLEAR, vk::NumLock},
    {SDLK_SCROLLLOCK, vk::Scroll},
    {SDLK_AC_BACK, vk::BrowserBack},
    {SDLK_AC_FORWARD, vk::BrowserForward},
    {SDLK_AC_REFRESH, vk::BrowserRefresh},
    {SDLK_AC_STOP, vk::BrowserStop},
    {SDLK_AC_SEARCH, vk::BrowserSearch},
    {SDLK_AC_BOOKMARKS, vk::BrowserFavorites},
    {SDLK_AC_HOME, vk::BrowserHome},
    {SDLK_MUTE, vk::VolumeMute},
    {SDLK_AUDIOMUTE, vk::VolumeMute},
    {SDLK_VOLUMEDOWN, vk::VolumeDown},
    {SDLK_VOLUMEUP, vk::VolumeUp},
    {SDLK_AUDIONEXT, vk::MediaNext},
    {SDLK_AUDIOPREV, vk::MediaPrev},
    {SDLK_AUDIOSTOP, vk::MediaStop},
    {SDLK_AUDIOPLAY, vk::MediaPlayPause},
    {SDLK_MAIL, vk::LaunchMail},
    {SDLK_MEDIASELECT, vk::LaunchMediaSelect},
    {SDLK_COMPUTER, vk::LaunchApp1},
    {SDLK_CALCULATOR, vk::LaunchApp2},
    {SDLK_SEMICOLON, vk::Oem1},
    {SDLK_EQUALS, vk::OemPlus},
    {SDLK_PLUS, vk::OemPlus},
    {SDLK_COMMA, vk::OemComma},
    {SDLK_MINUS, vk::OemMinus},
    {SDLK_PERIOD, vk::OemPeriod},
    {SDLK_SLASH, vk::Oem2},
    {SDLK_BACKQUOTE, vk::Oem3},
    {SDLK_LEFTBRACKET, vk::Oem4},
    {SDLK_BACKSLASH, vk::Oem5},
    {SDLK_RIGHTBRACKET, vk::Oem6},
    {SDLK_QUOTE, vk::Oem7},
    {SDLK_LESS, vk::Oem102},
    {SDLK_CRSEL, vk::Crsel},
    {SDLK_EXSEL, vk::Exsel},
};

}  // namespace

uint32_t virtualKeyFromSdl(int32_t sdlKeycode, int32_t sdlScancode) {
    const SDL_Keycode k = sdlKeycode;
    // SDL letter codes are the lowercase ASCII letters, so SDLK_c is SDLK_a + 2 and gives KeyA + 2
    // = 0x43, the code for 'C'.
    if (k >= SDLK_a && k <= SDLK_z) {
        return vk::KeyA + static_cast<uint32_t>(k - SDLK_a);
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return vk::Key0 + static_cast<uint32_t>(k - SDLK_0);
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        return vk::F1 + static_cast<uint32_t>(k - SDLK_F1);
    }
    // SDL does not place F13 right after F12, so this run has its own offset: SDLK_F13 gives 0x70
    // + 12 = 0x7C and SDLK_F24 gives 0x87.
    if (k >= SDLK_F13 && k <= SDLK_F24) {
        return vk::F1 + 12 + static_cast<uint32_t>(k - SDLK_F13);
    }
    // Keypad 1 to 9 are contiguous in SDL but keypad 0 comes after them, hence its own case below;
    // SDLK_KP_3 gives 0x60 + 1 + 2 = 0x63.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
        return vk::Numpad0 + 1 + static_cast<uint32_t>(k - SDLK_KP_1);
    }
    if (k == SDLK_KP_0) {
        return vk::Numpad0;
    }
    for (const KeyPair& p : kKeyTable) {
        if (p.sdl == k) {
            return p.vk;
        }
    }
    // Layouts with symbols on the number row still give the digit's code.
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9) {
        // Only reached when the key code matched nothing above, so a number-row key whose code is
        // in the table keeps the table value; SDL_SCANCODE_2 gives 0x30 + 1 + 1 = 0x32.
        return vk::Key0 + 1 + static_cast<uint32_t>(sdlScancode - SDL_SCANCODE_1);
    }
    if (sdlScancode == SDL_SCANCODE_0) {
        return vk::Key0;
    }
    return 0;
}

int32_t sdlKeycodeFromVirtualKey(uint32_t virtualKey) {
    // Letters come back as SDL's lowercase codes.
    if (virtualKey >= vk::KeyA && virtualKey <= vk::KeyA + 25) {
        return SDLK_a + static_cast<int32_t>(virtualKey - vk::KeyA);
    }
    if (virtualKey >= vk::Key0 && virtualKey <= vk::Key0 + 9) {
        return SDLK_0 + static_cast<int32_t>(virtualKey - vk::Key0);
    }
    if (virtualKey >= vk::F1 && virtualKey < vk::F1 + 12) {
        return SDLK_F1 + static_cast<int32_t>(virtualKey - vk::F1);
    }
    // 0x7C to 0x87 map onto SDLK_F13 onward, offset from F13 rather than from F12.
    if (virtualKey >= vk::F1 + 12 && virtualKey < vk::F1 + 24) {
        return SDLK_F13 + static_cast<int32_t>(virtualKey - vk::F1 - 12);
    }
    if (virtualKey == vk::Numpad0) {
        return SDLK_KP_0;
    }
    if (virtualKey > vk::Numpad0 && virtualKey <= vk::Numpad0 + 9) {
        return SDLK_KP_1 + static_cast<int32_t>(virtualKey - vk::Numpad0 - 1);
    }
    // The first match wins: Return gives SDLK_RETURN, Shift gives SDLK_LSHIFT, Control gives
    // SDLK_LCTRL, Menu gives SDLK_LALT and Apps gives SDLK_APPLICATION.
    for (const KeyPair& p : kKeyTable) {
        if (p.vk == virtualKey) {
            return p.sdl;
        }
    }
    return 0;
}
