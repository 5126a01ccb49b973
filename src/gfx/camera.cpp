/*
 * Keeps an orbit camera whose eye sits on a sphere around the target, placed by yaw, pitch and
 * distance. The setters wrap yaw and clamp pitch and distance. update() derives the eye from those
 * three values, adding any shake, and builds the far distance, the frustum corners and the six
 * planes from it. It then passes the camera to the shader manager. The pixel-to-world helpers and
 * viewRectBeyondNear read the corners, so they reflect the last update() call. setEye works the
 * other way, turning a position back into yaw, pitch and distance.
 */
#include "gfx/camera.h"

#include <cmath>
#include <iostream>

#include "core/timer.h"
#include "gfx/shader_mgr.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// 50 degrees: above it the far plane follows the eye instead of 1000.
constexpr double kSteepPitch = 0.8726646259971648;
// cos(kMaxPitch)
constexpr double kCosMaxPitch = 0.0017453283658982615;
}  // namespace

Camera::Camera(Timer* clock_, double yawDeg, double pitchDeg, double distance_) : clock(clock_) {
    // The fields start at zero, so adding applies the limits. Example: a pitch of 120 degrees
    // clamps to kMaxPitch, and a distance of 0 becomes 0.5.
    addYawDeg(yawDeg);
    addPitchDeg(pitchDeg);
    addDistance(distance_);
    update();
}

// Example: 7.0 becomes 7.0 - 2π ≈ 0.717, and -1.0 becomes -1.0 + 2π ≈ 5.283.
double Camera::wrapYaw(double angle) {
    if (angle >= kTwoPi) {
        angle -= kTwoPi * std::trunc(angle / kTwoPi);
    }
    if (angle < 0.0) {
        angle += kTwoPi * (std::trunc(-angle / kTwoPi) + 1.0);
    }
    return angle;
}

// Keeping the pitch within ±89.9 degrees stops the line of sight from becoming parallel to up,
// where the cross products in update() would vanish.
double Camera::clampPitch(double angle) {
    if (angle > kMaxPitch) {
        return kMaxPitch;
    }
    if (angle < -kMaxPitch) {
        return -kMaxPitch;
    }
    return angle;
}

double Camera::clampDistance(double d) {
    if (d < kMinDistance) {
        return kMinDistance;
    }
    if (d > kMaxDistance) {
        return kMaxDistance;
    }
    return d;
}

void Camera::setYaw(double radians) { yaw = wrapYaw(radians); }
void Camera::setPitch(double radians) { pitch = clampPitch(radians); }
void Camera::setDistance(double d) { distance = clampDistance(d); }
void Camera::addYawDeg(double degrees) { yaw = wrapYaw(yaw + degrees * kPi / 180.0); }
void Camera::addPitchDeg(double degrees) { pitch = clampPitch(pitch + degrees * kPi / 180.0); }
void Camera::addDistance(double d) { distance = clampDistance(distance + d); }
double Camera::getYawDeg() const { return 180.0 * yaw / kPi; }
double Camera::getPitchDeg() const { return 180.0 * pitch / kPi; }

// (target - eye) × up points to the viewer's right. Only the target moves; the eye follows at the
// next update().
void Camera::strafeTarget(double x) { target += (target - eye).cross(up).normalized() * x; }
void Camera::advanceTarget(double x) { target += (target - eye).normalized() * x; }
void Camera::raiseTarget(double x) { target += up * x; }

void Camera::update() {
    Vec3d t = target;
    if (shakeDuration > 0.0) {
        const double now = clock->getSeconds();
        // The shake runs while less than its duration has elapsed. After that the duration is
        // reset to 0, so later frames skip the clock.
        if (shakeDuration > now - shakeStart) {
            const Vec3d r0 = (target - eye).cross(up).normalized();
            // Example: amplitude 0.2 and frequency 2 swing the target ±0.2 along the right vector
            // twice a second.
            t = target + r0 * (shakeAmplitude *
                               std::sin(kTwoPi * shakeFrequency * (now - shakeStart)));
        } else {
            shakeDuration = 0.0;
        }
    }
    // Spherical placement: yaw 0 and pitch 0 put the eye at t + (0, 0, distance), and a positive
    // pitch raises it.
    eye = t + Vec3d(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                    std::cos(pitch) * std::cos(yaw)) *
                  distance;
    // In a steep view the far plane follows the eye. Example: a distance of 20 and a target y of 3
    // give zFar = 46.
    if (std::fabs(pitch) > kSteepPitch) {
        zFar = 2.0 * ((eye - target).length() + std::fabs(target.y));
    } else {
        zFar = 1000.0;
    }
    const Vec3d d = target - eye;
    const Vec3d f = d.normalized();
    const Vec3d r = d.cross(up).normalized();
    // d × up is the right vector, and crossing it with d again gives the up direction at right
    // angles to the line of sight.
    const Vec3d u = d.cross(up).cross(d).normalized();
    // h is the frustum height per unit of depth. At 45 degrees it is about 0.828, so the near
    // rectangle is about 0.083 high and, at the default 1386x780 viewport, about 0.147 wide.
    const double h = 2.0 * std::tan(fovDeg * kPi / 360.0);
    const double aspect = static_cast<double>(viewportWidth) / static_cast<double>(viewportHeight);
    const double hn = zNear * h;
    const double wn = hn * aspect;
    const double hf = zFar * h;
    const double wf = hf * aspect;
    const Vec3d cn = eye + f * zNear;
    // The near corners run down, right, then up from top-left, and the far corners run right,
    // down, then left, matching the orders stated on the fields.
    nearCorners[0] = cn + u * (hn / 2.0) - r * (wn / 2.0);
    nearCorners[1] = nearCorners[0] - u * hn;
    nearCorners[2] = nearCorners[1] + r * wn;
    nearCorners[3] = nearCorners[0] + r * wn;
    const Vec3d cf = eye + f * zFar;
    farCorners[0] = cf + u * (hf / 2.0) - r * (wf / 2.0);
    farCorners[1] = farCorners[0] + r * wf;
    farCorners[2] = farCorners[1] - u * hf;
    farCorners[3] = farCorners[0] - u * hf;
    const Vec3d& nTL = nearCorners[0];
    const Vec3d& nBL = nearCorners[1];
    const Vec3d& nBR = nearCorners[2];
    const Vec3d& fTL = farCorners[0];
    const Vec3d& fTR = farCorners[1];
    const Vec3d& fBR = farCorners[2];
    // Each plane is built from three corners of one face; the winding decides which side the
    // normal faces.
    planes[0] = Plane(nBR, nBL, nTL);
    planes[1] = Plane(fBR, fTR, fTL);
    planes[2] = Plane(fTL, nTL, nBL);
    planes[3] = Plane(fTR, fBR, nBR);
    planes[4] = Plane(nTL, fTL, fTR);
    planes[5] = Plane(nBL, nBR, fBR);
    // This runs last, so the shader manager sees this frame's eye and frustum.
    ShaderMgr::instance()->setCamera(*this);
}

void Camera::setEye(const Vec3d& e) {
    const double d = (target - e).length();
    // The negated test also rejects a NaN distance.
    if (!(d >= 0.5)) {
        std::cerr << "error setting eye " << d << std::endl;
        return;
    }
    distance = d;
    // s is sin(pitch), since update() places the eye at distance · sin(pitch) above the target.
    const double s = (e.y - target.y) / d;
    double c = 0.0;
    // Rounding can push s to ±1. Pitch then takes its limit, and kCosMaxPitch replaces a cosine
    // near zero as the divisor below.
    if (s >= 1.0 || s <= -1.0) {
        pitch = s > 0 ? kMaxPitch : -kMaxPitch;
        c = kCosMaxPitch;
    } else {
        const double p = std::asin(s);
        if (p > kMaxPitch || p < -kMaxPitch) {
            pitch = clampPitch(p);
            c = kCosMaxPitch;
        } else {
            pitch = p;
            c = std::cos(p);
        }
    }
    // x is sin(yaw). Example: an eye straight along +x from the target gives x = 1, so yaw is π/2.
    const double x = (e.x - target.x) / distance / c;
    if (x >= 1.0) {
        yaw = kPi / 2.0;
    } else if (x <= -1.0) {
        yaw = 3.0 * kPi / 2.0;
    } else {
        // asin covers the half where cos(yaw) > 0, which is the eye on the +z side. The other half
        // uses π - asin, and a negative result is wrapped into [0, 2π).
        yaw = e.z > target.z ? std::asin(x) : kPi - std::asin(x);
        if (yaw < 0.0) {
            yaw += kTwoPi;
        }
    }
    // The eye is stored as given; the frustum stays stale until the next update().
    eye = e;
}

void Camera::setViewport(int width, int height) {
    // Zero sizes become 1 so the aspect can be divided. Example: 2560x1080 exceeds 16:9, so the
    // width becomes 1920.
    viewportWidth = width == 0 ? 1 : width;
    viewportHeight = height == 0 ? 1 : height;
    const double a = static_cast<double>(viewportWidth) / static_cast<double>(viewportHeight);
    if (a > maxAspect) {
        viewportWidth = static_cast<int>(maxAspect * viewportHeight);
    } else if (a < minAspect) {
        viewportHeight = static_cast<int>(viewportWidth / minAspect);
    }
}

Vec3d Camera::nearPlanePointFromBottom(int x, int y) const {
    const Vec3d& bl = nearCorners[1];
    const Vec3d& br = nearCorners[2];
    const Vec3d& tl = nearCorners[0];
    // This interpolates from the bottom-left corner: (0, 0) gives that corner, and (width, height)
    // gives the top-right.
    return bl + (br - bl) * (static_cast<double>(x) / viewportWidth) +
           (tl - bl) * (static_cast<double>(y) / viewportHeight);
}

Vec3d Camera::nearPlanePoint(int x, int y) const {
    return nearPlanePointFromBottom(x, viewportHeight - y);
}

Camera::ViewRect Camera::viewRectBeyondNear() const {
    // Each corner moves one unit along its edge from near to far. The far index differs from the
    // near one because the two arrays list their corners in different orders.
    const auto beyond = [](const Vec3d& near, const Vec3d& far) {
        return near + (far - near).normalized();
    };
    ViewRect rect;
    rect.topLeft = beyond(nearCorners[0], farCorners[0]);
    rect.bottomLeft = beyond(nearCorners[1], farCorners[3]);
    rect.bottomRight = beyond(nearCorners[2], farCorners[2]);
    rect.topRight = beyond(nearCorners[3], farCorners[1]);
    return rect;
}

Vec3d Camera::farPlanePoint(int x, int y) const {
    const Vec3d& tl = farCorners[0];
    const Vec3d& br = farCorners[2];
    const Vec3d& bl = farCorners[3];
    // The y is flipped with viewportHeight - y, so y counts from the top as in nearPlanePoint.
    return bl + (br - bl) * (static_cast<double>(x) / viewportWidth) +
           (tl - bl) * (static_cast<double>(viewportHeight - y) / viewportHeight);
}

Vec3d Camera::heightOnPlane(const Vec3d& p) const {
    const Plane& top = planes[4];
    Vec3d r = p;
    if (top.normal.y == 0.0) {
        r.y = -7.0;
    } else {
        // This solves nx·x + ny·y + nz·z = d for y, keeping p's x and z.
        r.y = (top.d - p.x * top.normal.x - p.z * top.normal.z) / top.normal.y;
    }
    return r;
}

void Camera::shake(double amplitude, double frequency, double duration) {
    shakeStart = clock->getSeconds();
    shakeAmplitude = amplitude;
    shakeFrequency = frequency;
    shakeDuration = duration;
}

void Camera::setScissor(double x0, double y0, double x1, double y1, int offsetX,
                        int offsetY) const {
    // Example: x0 0.25 and x1 0.75 on a width of 1386 give left 346 and width 693.
    const int left = static_cast<int>(x0 * viewportWidth);
    const int bottom = static_cast<int>(y0 * viewportHeight);
    ShaderMgr::instance()->setScissor(offsetX + left, offsetY + bottom,
                                      static_cast<int>(x1 * viewportWidth - left),
                                      static_cast<int>(y1 * viewportHeight - bottom));
}
