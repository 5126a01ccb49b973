/*
 * Checks virtualKeyFromSdl, which turns an SDL keycode and scancode into a numeric key code, and
 * sdlKeycodeFromVirtualKey, its reverse for injecting keys. Each table row runs twice. The first
 * run goes forward. The second goes through the reverse and forward again, so every mapped code
 * must survive the round trip. A row with code 0 has no mapping and skips the round trip.
 */
#include "platform/window/virtual_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One key: SDL keycode and scancode in, expected code out; both are given because some rows depend
// on the scancode.
struct KeyCase {
    const char* name;
    SDL_Keycode sdl;
    SDL_Scancode scan;
    uint32_t vk;
};

// Left and right Shift, Ctrl and Alt share one code each, and keypad Enter shares Return's. On
// number-row keys the scancode decides, so SDLK_AMPERSAND on SDL_SCANCODE_1 gives the same code as
// digit 1.
const std::vector<KeyCase> kKeyCases = {
    {"letterA", SDLK_a, SDL_SCANCODE_A, 0x41},
    {"letterZ", SDLK_z, SDL_SCANCODE_Z, 0x5A},
    {"digit0", SDLK_0, SDL_SCANCODE_0, 0x30},
    {"digit9", SDLK_9, SDL_SCANCODE_9, 0x39},
    {"f1", SDLK_F1, SDL_SCANCODE_F1, 0x70},
    {"f10", SDLK_F10, SDL_SCANCODE_F10, 0x79},
    {"f12", SDLK_F12, SDL_SCANCODE_F12, 0x7B},
    {"f13", SDLK_F13, SDL_SCANCODE_F13, 0x7C},
    {"f24", SDLK_F24, SDL_SCANCODE_F24, 0x87},
    {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
    {"tab", SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
    {"enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
    {"keypadEnterIsReturn", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
    {"leftShift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
    {"rightShift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
    {"leftCtrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x11},
    {"rightCtrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
    {"leftAlt", SDLK_LALT, SDL_SCANCODE_LALT, 0x12},
    {"rightAlt", SDLK_RALT, SDL_SCANCODE_RALT, 0x12},
    {"pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0x13},
    {"capsLock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0x14},
    {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
    {"pageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
    {"pageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
    {"end", SDLK_END, SDL_SCANCODE_END, 0x23},
    {"home", SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
    {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
    {"up", SDLK_UP, SDL_SCANCODE_UP, 0x26},
    {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
    {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
    {"printScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0x2D},
    {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
    {"leftWindows", SDLK_LGUI, SDL_SCANCODE_LGUI, 0x5B},
    {"rightWindows", SDLK_RGUI, SDL_SCANCODE_RGUI, 0x5C},
    {"menu", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0x5D},
    {"keypad0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
    {"keypad9", SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
    {"keypadMultiply", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {"keypadPlus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
    {"keypadMinus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
    {"keypadPeriod", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
    {"keypadDivide", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {"numLock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {"scrollLock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0x91},
    {"semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
    {"equals", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0xBB},
    {"comma", SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
    {"minus", SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
    {"period", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
    {"slash", SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
    {"backquote", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
    {"leftBracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {"backslash", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC},
    {"rightBracket", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {"quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
    {"lessOnIsoKeyboards", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {"volumeUp", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0xAF},
    {"mediaPlay", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0xB3},
    // A layout with a symbol on the number row still gives the digit.
    {"symbolOnNumberRow", SDLK_AMPERSAND, SDL_SCANCODE_1, 0x31},
    {"symbolOnZero", SDLK_AT, SDL_SCANCODE_0, 0x30},
    {"unknownKey", SDLK_MODE, SDL_SCANCODE_MODE, 0},
};

class SdlToVirtualKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlToVirtualKey, givesTheWindowsCode) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(virtualKeyFromSdl(c.sdl, c.scan), c.vk);
}

TEST_P(SdlToVirtualKey, injectionKeyGivesTheSameCodeBack) {
    const KeyCase& c = GetParam();
    if (c.vk == 0) {
        GTEST_SKIP() << "no virtual key";
    }
    // The reverse must give a non-zero keycode for every mapped code. Feeding it back with its
    // layout scancode must return that code, even where several SDL keys share it.
    const int32_t sdl = sdlKeycodeFromVirtualKey(c.vk);
    ASSERT_NE(sdl, 0);
    EXPECT_EQ(virtualKeyFromSdl(sdl, SDL_GetScancodeFromKey(sdl)), c.vk);
}

INSTANTIATE_TEST_SUITE_P(Window, SdlToVirtualKey, ::testing::ValuesIn(kKeyCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SdlToVirtualKeyTable, everyLetterAndFunctionKeyIsMapped) {
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k) {
        // The scancode is 0 here, so letters map from the keycode alone as one run: SDLK_a + n
        // gives 0x41 + n, for example z at n 25 gives 0x5A.
        EXPECT_EQ(virtualKeyFromSdl(k, 0), 0x41u + static_cast<uint32_t>(k - SDLK_a));
    }
    for (int i = 0; i < 12; ++i) {
        // F1 to F12 are stepped by adding i to SDLK_F1, and each must give 0x70 + i, so F10 at i 9
        // gives 0x79.
        EXPECT_EQ(virtualKeyFromSdl(SDLK_F1 + i, 0), 0x70u + static_cast<uint32_t>(i));
    }
}

}  // namespace
