#pragma once

#include "core/plane.h"
#include "core/vec3d.h"

class Timer;

// The orbit camera: an eye on a sphere around a target given by yaw, pitch
// and distance, a viewport with aspect limits, the perspective frustum
// (corners and bounding planes) and a timed sideways shake. update()
// recomputes everything and hands the camera to the shader manager.
// Angles are radians; operations ending in Deg take or give degrees.
// Main thread only.
class Camera {
public:
    static constexpr double kMaxPitch = 1.5690509975429023;  // 89.9 degrees
    static constexpr double kMinDistance = 0.5;
    static constexpr double kMaxDistance = 1000.0;

    // clock: the frame clock, read only by the shake; not owned.
    Camera(Timer* clock, double yawDeg, double pitchDeg, double distance);

    // The window's camera, with which texts placed in the world are drawn:
    // set by GlWindow's constructor (tests set their own); null before.
    [[nodiscard]] static Camera* windowCamera() { return windowCameraPtr; }
    static void setWindowCamera(Camera* camera) { windowCameraPtr = camera; }

    // Eye, far distance, corners and planes; then ShaderMgr::setCamera.
    void update();
    void setYaw(double radians);
    void setPitch(double radians);
    void setDistance(double d);
    void addYawDeg(double degrees);
    void addPitchDeg(double degrees);
    void addDistance(double d);
    [[nodiscard]] double getYawDeg() const;
    [[nodiscard]] double getPitchDeg() const;
    [[nodiscard]] double getDistance() const { return distance; }
    void setTarget(const Vec3d& p) { target = p; }
    void moveTarget(const Vec3d& v) { target += v; }
    // Sideways, to the right for positive x.
    void strafeTarget(double x);
    // Along the line of sight.
    void advanceTarget(double x);
    void raiseTarget(double x);
    // Distance, pitch and yaw from an eye position; an eye closer than 0.5
    // to the target prints "error setting eye " and changes nothing.
    void setEye(const Vec3d& e);
    // Stores the size within the aspect limits (0 becomes 1).
    void setViewport(int width, int height);
    // Points of the near/far rectangle under a viewport pixel.
    [[nodiscard]] Vec3d nearPlanePoint(int x, int y) const;            // y from the top
    [[nodiscard]] Vec3d nearPlanePointFromBottom(int x, int y) const;  // y from the bottom
    [[nodiscard]] Vec3d farPlanePoint(int x, int y) const;             // y from the top

    // The view rectangle one world unit beyond the near plane, each corner
    // along its frustum edge: where screen-anchored 2D drawing lies.
    struct ViewRect {
        Vec3d topLeft;
        Vec3d bottomLeft;
        Vec3d bottomRight;
        Vec3d topRight;
    };
    [[nodiscard]] ViewRect viewRectBeyondNear() const;
    // p with y on the top frustum plane (-7 when that plane is vertical).
    [[nodiscard]] Vec3d heightOnPlane(const Vec3d& p) const;
    // Starts a shake now; replaces a running one.
    void shake(double amplitude, double frequency, double duration);
    // GL scissor box from viewport fractions (from the bottom-left) plus a
    // pixel offset.
    void setScissor(double x0, double y0, double x1, double y1, int offsetX, int offsetY) const;

    static double wrapYaw(double angle);
    static double clampPitch(double angle);
    static double clampDistance(double d);

    Timer* clock;
    int viewportWidth = 1386;
    int viewportHeight = 780;
    double minAspect = 0.1;
    double maxAspect = 16.0 / 9.0;
    double zNear = 0.1;
    double zFar = 1000.0;
    double fovDeg = 45.0;
    Vec3d eye;
    Vec3d target;
    double yaw = 0.0;
    double pitch = 0.0;
    double distance = 0.0;
    Vec3d up{0.0, 1.0, 0.0};
    // top-left, bottom-left, bottom-right, top-right
    Vec3d nearCorners[4];
    // top-left, top-right, bottom-right, bottom-left
    Vec3d farCorners[4];
    // near, far, left, right, top, bottom; normals point into the frustum
    Plane planes[6];
    double shakeStart = 0.0;
    double shakeAmplitude = 0.0;
    double shakeFrequency = 0.0;
    double shakeDuration = 0.0;

private:
    static inline Camera* windowCameraPtr = nullptr;
};
