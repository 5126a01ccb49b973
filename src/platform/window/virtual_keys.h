#pragma once

#include <cstdint>

// Windows virtual-key codes: the key codes of the whole client (input
// operations, KeyState, the hot keys stored in the configuration).
namespace vk {
constexpr uint32_t Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D;
constexpr uint32_t Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14;
constexpr uint32_t Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23,
                   Home = 0x24;
constexpr uint32_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr uint32_t Select = 0x29, Execute = 0x2B, Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E,
                   Help = 0x2F;
constexpr uint32_t Key0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr uint32_t KeyA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr uint32_t LWin = 0x5B, RWin = 0x5C, Apps = 0x5D, Sleep = 0x5F;
constexpr uint32_t Numpad0 = 0x60;  // 0x60..0x69
constexpr uint32_t Multiply = 0x6A, Add = 0x6B, Separator = 0x6C, Subtract = 0x6D,
                   Decimal = 0x6E, Divide = 0x6F;
constexpr uint32_t F1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr uint32_t F4 = 0x73, F10 = 0x79;
constexpr uint32_t NumLock = 0x90, Scroll = 0x91;
constexpr uint32_t BrowserBack = 0xA6, BrowserForward = 0xA7, BrowserRefresh = 0xA8,
                   BrowserStop = 0xA9, BrowserSearch = 0xAA, BrowserFavorites = 0xAB,
                   BrowserHome = 0xAC;
constexpr uint32_t VolumeMute = 0xAD, VolumeDown = 0xAE, VolumeUp = 0xAF;
constexpr uint32_t MediaNext = 0xB0, MediaPrev = 0xB1, MediaStop = 0xB2, MediaPlayPause = 0xB3;
constexpr uint32_t LaunchMail = 0xB4, LaunchMediaSelect = 0xB5, LaunchApp1 = 0xB6,
                   LaunchApp2 = 0xB7;
constexpr uint32_t Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD,
                   OemPeriod = 0xBE, Oem2 = 0xBF, Oem3 = 0xC0;
constexpr uint32_t Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE, Oem102 = 0xE2;
constexpr uint32_t Crsel = 0xF7, Exsel = 0xF8;
}  // namespace vk

// The virtual-key code of a key given by its SDL key code and scan code
// (both as the plain integers SDL uses), or 0 for a key without one. The
// number row falls back to its scan code, so layouts that put symbols there
// still give '0'..'9' as Windows does.
[[nodiscard]] uint32_t virtualKeyFromSdl(int32_t sdlKeycode, int32_t sdlScancode);

// The SDL key code that gives the virtual-key code (the first one in the
// table), or 0 when none does; used to inject key events.
[[nodiscard]] int32_t sdlKeycodeFromVirtualKey(uint32_t virtualKey);
