#pragma once

#include <ostream>
#include <string>

// A 3-vector of doubles: positions, directions and colours of the 3D work.
// Plain value; written to a BinaryData as one 24-byte block (z, y, x).
class Vec3d {
public:
    Vec3d() = default;
    Vec3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // Exact component comparison: NaN is never equal, 0 equals -0.
    [[nodiscard]] bool operator==(const Vec3d& b) const { return x == b.x && y == b.y && z == b.z; }
    [[nodiscard]] bool operator!=(const Vec3d& b) const { return !(*this == b); }
    [[nodiscard]] Vec3d operator+(const Vec3d& b) const { return {x + b.x, y + b.y, z + b.z}; }
    void operator+=(const Vec3d& b);
    [[nodiscard]] Vec3d operator-(const Vec3d& b) const { return {x - b.x, y - b.y, z - b.z}; }
    void operator-=(const Vec3d& b);
    [[nodiscard]] Vec3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // Component by component.
    void operator*=(const Vec3d& b);
    // A zero s is not guarded.
    [[nodiscard]] Vec3d operator/(double s) const { return {x / s, y / s, z / s}; }

    // Each sign flipped: 0 becomes -0.
    [[nodiscard]] Vec3d negated() const { return {-x, -y, -z}; }
    [[nodiscard]] double dot(const Vec3d& b) const { return x * b.x + y * b.y + z * b.z; }
    [[nodiscard]] Vec3d cross(const Vec3d& b) const;
    // The cross product at unit length; unchanged when its length is 0.
    [[nodiscard]] Vec3d normalizedCross(const Vec3d& b) const;
    [[nodiscard]] double length() const;
    // Unit length; the zero vector stays zero.
    [[nodiscard]] Vec3d normalized() const;
    // Exactly 0 for equal points.
    [[nodiscard]] double distance(const Vec3d& b) const;
    // Signed length of this projected on b; a zero b is not guarded.
    [[nodiscard]] double projectionLength(const Vec3d& b) const;
    // Angle in radians; 0 when either length is 0.
    [[nodiscard]] double angleTo(const Vec3d& b) const;

    // "[x, y, z]" in the stream's current number format.
    std::ostream& print(std::ostream& out) const;
    // "[x, y, z]" with six decimals each.
    [[nodiscard]] std::string toString() const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

static_assert(sizeof(Vec3d) == 24, "Vec3d is serialised as one 24-byte block");
