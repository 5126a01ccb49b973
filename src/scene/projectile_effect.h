#pragma once

#include <cstdint>

#include "core/matrix4x4.h"
#include "core/vec3d.h"
#include "models/model_access.h"
#include "scene/base/timed_effect.h"

class ShaderMgr;

// A model carried from a start point to an end point at a fixed speed,
// spinning about an axis on the way: thrown and shot objects, and the base of
// the bolts and fireballs, which add a trail and an impact. The flight time is
// |to - from| / speed clamped to 0.1..30 s (30 also for a zero speed or a
// time that is not a number); nothing happens on arrival in this class.
class ProjectileEffect : public TimedEffect {
public:
    static constexpr double kMinFlight = 0.1;
    static constexpr double kMaxFlight = 30.0;

    // speed: units per second; spinDegrees: degrees per second about the
    // axis (stored normalised); the model handle is copied.
    ProjectileEffect(Timer* timer, double speed, const Vec3d& from, const Vec3d& to,
                     double spinDegrees, const ModelAccess& model, const Vec3d& spinAxis);

    // position = from + travel x progress (not clamped); the rotation is
    // rebuilt from the age, angle = age x spin rate about the axis.
    double update() override;
    void initialize() override;
    // Translation to the position, then the rotation, then the model; the
    // same in both passes.
    void draw() override;
    // Stored as given: a zero axis gives the identity rotation.
    virtual void setSpinAxis(const Vec3d& axis) { spinAxis = axis; }

    // The flight time for a distance and speed, with the clamps above.
    [[nodiscard]] static double flightTime(double distance, double speed);

    [[nodiscard]] const Vec3d& getFrom() const { return from; }
    [[nodiscard]] const Vec3d& getTravel() const { return travel; }
    [[nodiscard]] Vec3d getTo() const { return from + travel; }
    [[nodiscard]] const Vec3d& getCurrentPosition() const { return position; }
    [[nodiscard]] const Vec3d& getSpinAxis() const { return spinAxis; }
    [[nodiscard]] double getSpinRate() const { return spinRate; }
    [[nodiscard]] const Matrix4x4& getRotation() const { return rotation; }
    [[nodiscard]] ModelAccess& getModel() { return model; }

    // The rotation by angle (radians) about the axis, through the unit
    // quaternion (cos(a/2), axis sin(a/2)); the axis is normalised first.
    [[nodiscard]] static Matrix4x4 axisRotation(const Vec3d& axis, double angle);

protected:
    // Turns the model's long axis (+Y) onto the flight and spins it about
    // the flight: the arrow forms of the bolts.
    void pointAlongFlight();

    ModelAccess model;
    ShaderMgr* shaderMgr;
    Vec3d from;
    Vec3d travel;
    Vec3d position;
    Vec3d spinAxis;
    double spinRate;
    Matrix4x4 rotation;
};
