/*
 * Places and draws the 3D cursor model under the pointer during the overlay pass. placeCursor
 * casts a ray from the camera's near plane through the pointer and puts the model one unit along
 * it. It moves the cursor light, when there is one, toward the eye, and builds the model's
 * rotation from three fixed turns plus an optional spin timed by spinTimer. drawOverlay first lets
 * each sub-screen draw its overlay. Then, only on a screen that owns the window work, it places
 * the cursor and draws it when shown and initialized, so this cursor lands over the sub-screens'
 * overlays.
 */
#include <cmath>
#include <numbers>

#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/light_mgr.h"
#include "ui/screen.h"

namespace {
// The rotation of angle theta (radians) about a unit axis, from its quaternion.
Matrix4x4 rotationAbout(const Vec3d& axis, double theta) {
    // The half-angle sine and cosine give the unit quaternion (x, y, z, w); the axis must be unit
    // length for the matrix to be a pure rotation.
    const double s = std::sin(theta / 2.0);
    const double x = axis.x * s;
    const double y = axis.y * s;
    const double z = axis.z * s;
    const double w = std::cos(theta / 2.0);
    const double rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                               {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                               {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    Matrix4x4 m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Stored column-major: element (r, c) goes to c*4 + r, so rows[0][1] lands at index 4;
            // the fourth row and column stay as the default-constructed m has them.
            m.values[c * 4 + r] = rows[r][c];
        }
    }
    return m;
}

constexpr double kCursorTiltDeg = 135.0;
constexpr double kCursorLeanDeg = -20.0;
// The light sits half a unit from the cursor toward the eye.
constexpr double kLightBack = 0.5;
}  // namespace

void Screen::placeCursor() {
    const MouseState& mouse = window->mouse;
    const Vec3d nearPoint = camera->nearPlanePoint(mouse.x, mouse.y);
    const Vec3d farPoint = camera->farPlanePoint(mouse.x, mouse.y);
    // One unit from the near-plane point along the pointer ray, so the cursor keeps a fixed
    // distance in front of the near plane wherever the pointer is.
    const Vec3d p = nearPoint + (farPoint - nearPoint).normalized();
    const Vec3d f = camera->target - camera->eye;
    const Vec3d r = f.cross(camera->up);
    // r is the camera's right vector, and r × f gives back an up vector made exactly perpendicular
    // to the view direction.
    const Vec3d u = r.cross(f).normalized();
    const Vec3d toCursor = (p - camera->eye).normalized();
    if (cursorLight != nullptr) {
        cursorLight->position = p - toCursor * kLightBack;
    }
    const Matrix4x4 r1 = rotationAbout(u, camera->yaw);
    const Matrix4x4 r2 = rotationAbout(f.normalized(), kCursorTiltDeg * std::numbers::pi / 180.0);
    const Vec3d a3 = f.cross(camera->up).normalized().normalizedCross(toCursor).normalized();
    const Matrix4x4 r3 = rotationAbout(a3, kCursorLeanDeg * std::numbers::pi / 180.0);
    Matrix4x4 m = r3 * r2 * r1;
    if (spinPeriod > 0.0) {
        double t = spinTimer.getSeconds();
        // With a period of 2 s and 5.5 s elapsed, the timer is set back to 1.5 s, so the spin
        // angle becomes 2π·1.5/2 = 1.5π.
        if (t > spinPeriod) {
            spinTimer.setSeconds(std::fmod(t, spinPeriod));
            t = spinTimer.getSeconds();
        }
        m = m * rotationAbout(u, 2.0 * std::numbers::pi * t / spinPeriod);
    }
    cursorModel.rotation = m;
    cursorModel.setPosition(p);
    cursorModel.up = u;
}

void Screen::drawOverlay() {
    for (Screen* sub : subScreens) {
        sub->drawOverlay();
    }
    // A nested screen leaves the cursor and its light to the outer screen, but its sub-screens
    // still draw their overlays.
    if (!ownsWindowWork) {
        return;
    }
    placeCursor();
    if (cursorShown && cursorModel.isInitialized()) {
        cursorModel.draw();
    }
}
