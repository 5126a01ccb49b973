#pragma once

#include <cstdint>

// Identifiers of the window messages the message queue yields. The numbers
// are those of the Windows messages they stand in for, so code written
// against the Windows message set (and logs of it) reads the same.
enum class WinMsg : uint32_t {
    None = 0,
    Size = 5,            // lParam: client width (low 16 bits), height (high 16 bits)
    Activate = 6,        // wParam: low word 0 inactive / 1 active, high word 1 while minimised
    Close = 16,
    Quit = 18,           // ends the run loop; never dispatched
    KeyDown = 256,       // wParam: virtual-key code
    KeyUp = 257,         // wParam: virtual-key code
    Char = 258,          // wParam: character byte in Windows-1252
    SysKeyDown = 260,    // wParam: virtual-key code (Alt held, Alt itself or F10)
    SysKeyUp = 261,      // wParam: virtual-key code
    SysCommand = 274,    // wParam: system command
    MouseMove = 512,     // lParam: client x (signed low 16 bits), y (signed high 16 bits)
    LButtonDown = 513,
    LButtonUp = 514,
    LButtonDblClk = 515,
    RButtonDown = 516,
    RButtonUp = 517,
    RButtonDblClk = 518,
    MButtonDown = 519,
    MButtonUp = 520,
    MouseWheel = 522,    // wParam high 16 bits: signed delta, 120 per notch
    MouseLeave = 675,
};

// One message of the window's queue, packed as the Windows message it
// stands in for.
struct WindowMessage {
    WinMsg id = WinMsg::None;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// System commands carried by WinMsg::SysCommand.
constexpr uint64_t kScScreenSave = 0xF140;
constexpr uint64_t kScMonitorPower = 0xF170;

// Field helpers of the packed parameters.
inline uint16_t loWord(uint64_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline uint16_t hiWord(uint64_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline int32_t signedLoWord(int64_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int32_t signedHiWord(int64_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }
inline int64_t makeLParam(int32_t lo, int32_t hi) {
    return static_cast<int64_t>((static_cast<uint32_t>(lo) & 0xFFFF) |
                                ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
