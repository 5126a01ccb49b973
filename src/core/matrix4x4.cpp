/*
 * Implements a column-major 4 x 4 matrix whose cells pointer table gives row-by-row access to the
 * object's own values, plus rotations built from an axis and an angle through a unit quaternion.
 * The constructors link cells to the new object's storage, and multiplication and printing go
 * through cells. The two rotation builders differ only in how they derive the axis and the angle.
 */
#include "core/matrix4x4.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The rotation of the unit quaternion for a unit axis and an angle; a zero
// axis gives the identity.
Matrix4x4 quaternionRotation(const Vec3d& axis, double theta) {
    // Half-angle sine and cosine make (x, y, z, w) a unit quaternion when the axis is unit; a zero
    // axis zeroes x, y and z, and the rows below reduce to the identity.
    const double s = std::sin(theta / 2.0);
    const double w = std::cos(theta / 2.0);
    const double x = axis.x * s;
    const double y = axis.y * s;
    const double z = axis.z * s;
    Matrix4x4 m;
    const double rows[3][3] = {
        {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w},
        {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w},
        {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y},
    };
    // Only the upper-left 3 x 3 is written; row 3 and column 3 keep the identity from the default
    // constructor.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            *m.cells[r * 4 + c] = rows[r][c];
        }
    }
    return m;
}

}  // namespace

Matrix4x4::Matrix4x4() : values{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {
    linkCells();
}

Matrix4x4::Matrix4x4(const Matrix4x4& other) {
    // A memberwise copy would point cells into other's values, so only values are copied and cells
    // relinked to this object.
    std::memcpy(values, other.values, sizeof values);
    linkCells();
}

Matrix4x4& Matrix4x4::operator=(const Matrix4x4& other) {
    if (&other != this) {
        std::memcpy(values, other.values, sizeof values);
    }
    return *this;
}

void Matrix4x4::linkCells() {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            cells[r * 4 + c] = &values[c * 4 + r];
        }
    }
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& other) const {
    Matrix4x4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            *result.cells[r * 4 + c] = ((*cells[r * 4 + 0] * *other.cells[0 * 4 + c] +
                                         *cells[r * 4 + 1] * *other.cells[1 * 4 + c]) +
                                        *cells[r * 4 + 2] * *other.cells[2 * 4 + c]) +
                                       *cells[r * 4 + 3] * *other.cells[3 * 4 + c];
        }
    }
    return result;
}

std::ostream& Matrix4x4::print(std::ostream& out) const {
    for (int r = 0; r < 4; ++r) {
        out << *cells[r * 4 + 0] << "\t\t" << *cells[r * 4 + 1] << "\t\t" << *cells[r * 4 + 2]
            << "\t\t" << *cells[r * 4 + 3] << '\n';
    }
    out << '\n';
    return out;
}

Matrix4x4 rotationBetween(const Vec3d& from, const Vec3d& to) {
    const Vec3d c = from.cross(to);
    const double n = c.length();
    const Vec3d axis = n > 0.0 ? c / n : c;
    const double dt = from.dot(to);
    // Near-perpendicular vectors take exactly pi/2; otherwise atan2(|from x to|, from . to) gives
    // the angle: (1,0,0) to (0,1,0) turns pi/2 about +Z.
    const double theta = std::fabs(dt) < 1e-7 ? std::numbers::pi / 2.0 : std::atan2(n, dt);
    return quaternionRotation(axis, theta);
}

Matrix4x4 rotationFromYAxis(const Vec3d& v) {
    const double theta = std::acos(v.y / v.length());
    // c is +Y cross v, the axis that turns +Y toward v: v = (1,0,0) gives axis (0,0,-1) with theta
    // pi/2.
    const Vec3d c(v.z, 0.0, -v.x);
    const double n = c.length();
    const Vec3d axis = n > 0.0 ? c / n : Vec3d();
    return quaternionRotation(axis, theta);
}
