/*
 * Moves a model in a straight line from a start point to an end point over a clamped flight time,
 * spinning it about an axis on the way. The constructor derives the duration from distance and
 * speed before any member is set. Each update recomputes the position and the rotation matrix from
 * the effect's progress and age. draw then applies both inside a pushed matrix, so update must run
 * first for the current state to be shown.
 */
#include "scene/projectile_effect.h"

#include <cmath>

#include "gfx/shader_mgr.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

}  // namespace

double ProjectileEffect::flightTime(double distance, double speed) {
    const double t = distance / speed;
    // The negated test also sends NaN to the maximum: a zero speed gives inf, or NaN for zero
    // distance, and both become 30. Distance 12 at speed 4 gives 3 s; distance 0.1 at speed 10
    // gives 0.01 and rises to 0.1.
    if (!(t < kMaxFlight)) {
        return kMaxFlight;
    }
    return t <= kMinFlight ? kMinFlight : t;
}

ProjectileEffect::ProjectileEffect(Timer* clock, double flightSpeed, const Vec3d& start,
                                   const Vec3d& to, double spinDegrees, const ModelAccess& handle,
                                   const Vec3d& axis)
    : TimedEffect(clock, flightTime((to - start).length(), flightSpeed)),
      model(handle, -1),
      shaderMgr(ShaderMgr::instance()),
      from(start),
      travel(to - start),
      position(start),
      spinAxis(axis.normalized()),
      spinRate(spinDegrees * kDegreesToRadians) {}

Matrix4x4 ProjectileEffect::axisRotation(const Vec3d& axis, double angle) {
    const Vec3d a = axis.normalized();
    // Uses half-angle sine and cosine because a unit quaternion encodes a rotation by angle as
    // cos(angle/2) and axis times sin(angle/2).
    const double w = std::cos(angle / 2.0);
    const double s = std::sin(angle / 2.0);
    const double x = a.x * s;
    const double y = a.y * s;
    const double z = a.z * s;
    Matrix4x4 m;
    *m.cells[0] = 1.0 - 2.0 * (y * y + z * z);
    *m.cells[1] = 2.0 * (x * y - w * z);
    *m.cells[2] = 2.0 * (x * z + w * y);
    *m.cells[4] = 2.0 * (x * y + w * z);
    *m.cells[5] = 1.0 - 2.0 * (x * x + z * z);
    *m.cells[6] = 2.0 * (y * z - w * x);
    *m.cells[8] = 2.0 * (x * z - w * y);
    *m.cells[9] = 2.0 * (y * z + w * x);
    *m.cells[10] = 1.0 - 2.0 * (x * x + y * y);
    return m;
}

double ProjectileEffect::update() {
    lastUpdateTime = now();
    // Example: from (0,0,0), travel (10,0,0) and progress 0.5 place the model at (5,0,0).
    position = from + travel * getProgress();
    // The angle is rebuilt from the age rather than accumulated, so uneven frame times never drift
    // it. At 90 degrees per second the rate is about 1.5708 rad/s, so age 2 gives pi.
    rotation = axisRotation(spinAxis, getAge() * spinRate);
    return lastUpdateTime;
}

void ProjectileEffect::initialize() {
    model.initialize();
}

void ProjectileEffect::draw() {
    // The push and pop keep this translation and rotation from reaching anything drawn afterwards.
    shaderMgr->pushMatrix();
    shaderMgr->translate(position.x, position.y, position.z);
    shaderMgr->multMatrix(rotation);
    model.draw();
    shaderMgr->popMatrix();
}

void ProjectileEffect::pointAlongFlight() {
    const Vec3d direction = travel.normalized();
    setSpinAxis(direction);
    model.setScale(0.1, 0.3, 0.1);
    model.rotation = rotationBetween(Vec3d(0, 1, 0), direction);
}
