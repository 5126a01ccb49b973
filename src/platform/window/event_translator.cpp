/*
 * Converts SDL keyboard, text, mouse, wheel and window events into Windows-style WindowMessage
 * records appended to the caller's deque, with translate() as the single entry point that
 * dispatches by event type. A 256-slot held-key array is updated by key() and decides system-key
 * routing, repeat flags and control characters; text() reads it to drop Alt-typed text. A key down
 * may produce a key message followed by a Char, while typed text becomes Char messages carrying
 * Windows-1252 bytes.
 */
#include "platform/window/event_translator.h"

#include <SDL.h>

#include <cmath>

#include "platform/window/virtual_keys.h"

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F (0 where the byte is unused).
constexpr uint32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a code point; '?' where it has none, as the
// system's conversion gives.
uint8_t cp1252FromCodePoint(uint32_t cp) {
    // ASCII and the Latin-1 range 0xA0..0xFF are the same in both encodings, so e.g. 0xE9 returns
    // 0xE9 unchanged.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<uint8_t>(cp);
    }
    // Other code points are searched in the table, and a hit's index gives the byte 0x80 + i.
    for (uint32_t i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp) {
            return static_cast<uint8_t>(0x80 + i);
        }
    }
    // A code point missing from both ranges, such as 0x4E2D, falls through to here.
    return '?';
}

WindowMessage message(WinMsg id, uint64_t wParam, int64_t lParam) {
    WindowMessage m;
    m.id = id;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// The active flag goes in the low word and the minimised flag in bit 16, so (false, true) gives
// 0x10000.
uint64_t activateParam(bool active, bool minimised) {
    return (active ? 1u : 0u) | (minimised ? (1u << 16) : 0u);
}

// Returns false when no window has this id, for example after it was destroyed.
bool windowMinimised(uint32_t windowId) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    return w != nullptr && (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) != 0;
}

}  // namespace

void EventTranslator::reset() {
    for (bool& h : held) {
        h = false;
    }
}

// The mask keeps every index inside the 256-entry array.
bool EventTranslator::keyHeld(uint32_t virtualKey) const { return held[virtualKey & 0xFF]; }

// Emits the key message first and then, for non-system downs, a Char for keys that produce no text
// input of their own.
void EventTranslator::key(const SDL_Event& event, bool down, std::deque<WindowMessage>& out) {
    const uint32_t code =
        virtualKeyFromSdl(event.key.keysym.sym, static_cast<int32_t>(event.key.keysym.scancode));
    if (code == 0) {
        return;
    }
    // A Ctrl down counts as Ctrl held for its own message, so pressing Ctrl while Alt is held does
    // not become a system key.
    const bool ctrl = held[vk::Control] || (down && code == vk::Control);
    const bool alt = held[vk::Menu];
    // Windows sends system-key messages for F10, for Alt itself and for keys
    // pressed while Alt is held, unless Ctrl is held as well (AltGr).
    const bool sys = (code == vk::F10 || code == vk::Menu || alt) && !ctrl;
    // Read before the update so a second down without an up is flagged as a repeat.
    const bool wasDown = held[code];
    held[code] = down;
    // Repeat count 1 in the low word and the scancode in bits 16..23.
    int64_t lParam = 1 | (static_cast<int64_t>(event.key.keysym.scancode & 0xFF) << 16);
    if (wasDown || event.key.repeat) {
        // Bit 30 marks that the key was already down.
        lParam |= int64_t{1} << 30;
    }
    if (!down) {
        // An up always sets bit 30 (previously down) and bit 31 (being released).
        lParam |= (int64_t{1} << 30) | (int64_t{1} << 31);
    }
    const WinMsg id =
        down ? (sys ? WinMsg::SysKeyDown : WinMsg::KeyDown) : (sys ? WinMsg::SysKeyUp : WinMsg::KeyUp);
    out.push_back(message(id, code, lParam));
    // System keys and releases get no Char; typed characters arrive separately through text().
    if (!down || sys) {
        return;
    }
    // The characters the system's key translation adds for keys that give
    // no text: control characters.
    int ch = -1;
    if (code == vk::Back) {
        ch = ctrl ? 127 : 8;
    } else if (code == vk::Tab && !ctrl) {
        ch = 9;
    } else if (code == vk::Return) {
        ch = ctrl ? 10 : 13;
    } else if (code == vk::Escape) {
        ch = 27;
    } else if (ctrl && !alt && code >= vk::KeyA && code <= vk::KeyA + 25) {
        // Ctrl+A..Z gives 1..26, so Ctrl+C gives 3. Alt is excluded so that AltGr combinations are
        // left to text input.
        ch = static_cast<int>(code - vk::KeyA) + 1;
    }
    if (ch >= 0) {
        // The Char reuses the key-down lParam.
        out.push_back(message(WinMsg::Char, static_cast<uint64_t>(ch), lParam));
    }
}

void EventTranslator::text(const char* utf8, std::deque<WindowMessage>& out) {
    // Alt with a key is a system character, which nothing handles.
    if (held[vk::Menu] && !held[vk::Control]) {
        return;
    }
    // Decodes UTF-8 by hand and emits one Char per code point.
    const auto* p = reinterpret_cast<const uint8_t*>(utf8);
    while (*p != 0) {
        uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            // A stray continuation byte or an invalid lead byte is skipped one byte at a time.
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test, so a truncated sequence stops at the end of
            // the string instead of reading past it.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (*p & 0x3F);
            // On failure p is not advanced, so the offending byte is decoded again as a new lead
            // byte.
            ++p;
        }
        // Control characters are dropped here because key() already emits Chars for Backspace,
        // Tab, Enter and Escape.
        if (!ok || cp < 0x20 || cp == 0x7F) {
            continue;
        }
        out.push_back(message(WinMsg::Char, cp1252FromCodePoint(cp), 1));
    }
}

void EventTranslator::translate(const SDL_Event& event, std::deque<WindowMessage>& out) {
    switch (event.type) {
        case SDL_KEYDOWN:
            key(event, true, out);
            break;
        case SDL_KEYUP:
            key(event, false, out);
            break;
        case SDL_TEXTINPUT:
            text(event.text.text, out);
            break;
        case SDL_MOUSEMOTION:
            out.push_back(message(WinMsg::MouseMove, 0, makeLParam(event.motion.x, event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Windows reports every second click of a series as a double click.
            const bool dbl = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
            const int64_t lParam = makeLParam(event.button.x, event.button.y);
            WinMsg id = WinMsg::None;
            if (event.button.button == SDL_BUTTON_LEFT) {
                id = down ? (dbl ? WinMsg::LButtonDblClk : WinMsg::LButtonDown) : WinMsg::LButtonUp;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                id = down ? (dbl ? WinMsg::RButtonDblClk : WinMsg::RButtonDown) : WinMsg::RButtonUp;
            } else if (event.button.button == SDL_BUTTON_MIDDLE) {
                id = down ? WinMsg::MButtonDown : WinMsg::MButtonUp;
            }
            if (id != WinMsg::None) {
                out.push_back(message(id, 0, lParam));
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Flipped wheels are negated so that positive always means away from the user.
            const float notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                      ? -event.wheel.preciseY
                                      : event.wheel.preciseY;
            // 120 units per notch, so 1.5 notches gives 180 and -0.25 gives -30.
            const long delta = std::lround(static_cast<double>(notches) * 120.0);
            if (delta != 0) {
                // Negative deltas are kept as their 16-bit two's complement (-120 becomes 0xFF88)
                // in the high word.
                const uint64_t word = static_cast<uint16_t>(static_cast<int16_t>(delta));
                out.push_back(message(WinMsg::MouseWheel, word << 16, 0));
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.push_back(message(WinMsg::Size, 0,
                                          makeLParam(event.window.data1, event.window.data2)));
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // A Size message with wParam 1 and no dimensions marks minimising, and
                    // deactivation follows it.
                    out.push_back(message(WinMsg::Size, 1, 0));
                    out.push_back(message(WinMsg::Activate, activateParam(false, true), 0));
                    break;
                case SDL_WINDOWEVENT_RESTORED: {
                    out.push_back(message(WinMsg::Activate, activateParam(true, false), 0));
                    // The restore event carries no size, so the current size is queried; no Size
                    // is sent if the window id is stale.
                    SDL_Window* w = SDL_GetWindowFromID(event.window.windowID);
                    if (w != nullptr) {
                        int cw = 0;
                        int ch = 0;
                        SDL_GetWindowSize(w, &cw, &ch);
                        out.push_back(message(WinMsg::Size, 0, makeLParam(cw, ch)));
                    }
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.push_back(message(WinMsg::Activate,
                                          activateParam(true, windowMinimised(event.window.windowID)),
                                          0));
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.push_back(message(WinMsg::Activate,
                                          activateParam(false, windowMinimised(event.window.windowID)),
                                          0));
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    out.push_back(message(WinMsg::Close, 0, 0));
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    out.push_back(message(WinMsg::MouseLeave, 0, 0));
                    break;
                default:
                    break;
            }
            break;
        case SDL_QUIT:
            // Quitting is reported the same way as a window close request.
            out.push_back(message(WinMsg::Close, 0, 0));
            break;
        default:
            break;
    }
}
