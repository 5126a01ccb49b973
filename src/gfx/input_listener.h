#pragma once

#include <cstddef>
#include <cstdint>

#include "core/vec3d.h"

// The window's picture of the pointer, handed to every mouse operation.
// Positions change only with pointer moves (and warps): a button operation
// sees the position of the last move.
struct MouseState {
    // World point under the pointer, from the picking read-back.
    Vec3d worldPoint;
    // Viewport pixels from the camera viewport's left / top edge.
    int x = 0;
    int y = 0;
    bool leftDown = false;
    // Never set by the window.
    bool middleDown = false;
    bool rightDown = false;
    // Client-area pixels from the left / top.
    int clientX = 0;
    int clientY = 0;
};

// Key-down flags indexed by Windows virtual-key code (0 to 255).
struct KeyState {
    bool down[256] = {};
    [[nodiscard]] bool& operator[](size_t vk) { return down[vk & 0xFF]; }
    [[nodiscard]] bool operator[](size_t vk) const { return down[vk & 0xFF]; }
};

// Receiver of window input. Each operation returns true when it used the
// event; the window ignores the result. Key codes are virtual-key codes.
class InputListener {
public:
    virtual bool mouseDown(MouseState& mouse) = 0;
    virtual bool mouseUp(MouseState& mouse) = 0;
    virtual bool mouseWheel(MouseState& mouse, int notches) = 0;
    virtual bool mouseMove(MouseState& mouse) = 0;
    virtual bool doubleClick(MouseState& mouse) = 0;
    virtual bool keyDown(uint64_t vk, KeyState& keys) = 0;
    virtual bool keyUp(uint64_t /*vk*/, KeyState& /*keys*/) { return false; }
    virtual bool charTyped(char c, KeyState& keys) = 0;
    virtual ~InputListener() = default;
};
