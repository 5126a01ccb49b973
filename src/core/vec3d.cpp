/*
 * Implements Vec3d's in-place arithmetic, cross products, lengths, distances, angles and text
 * output. Normalisation and angles return the input or 0 for zero lengths instead of dividing by
 * zero.
 */
#include "core/vec3d.h"

#include <cmath>
#include <cstdio>

void Vec3d::operator+=(const Vec3d& b) {
    x += b.x;
    y += b.y;
    z += b.z;
}

void Vec3d::operator-=(const Vec3d& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
}

// Component by component, not a dot or cross product: (1, 2, 3) *= (2, 2, 2) gives (2, 4, 6).
void Vec3d::operator*=(const Vec3d& b) {
    x *= b.x;
    y *= b.y;
    z *= b.z;
}

Vec3d Vec3d::cross(const Vec3d& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
}

Vec3d Vec3d::normalizedCross(const Vec3d& b) const {
    const Vec3d c = cross(b);
    const double len = c.length();
    return len > 0.0 ? c / len : c;
}

double Vec3d::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

Vec3d Vec3d::normalized() const {
    const double len = length();
    return len > 0.0 ? *this / len : *this;
}

double Vec3d::distance(const Vec3d& b) const {
    // Equal points give 0 here even when infinite; subtracting two equal infinities would give
    // NaN.
    if (*this == b) {
        return 0.0;
    }
    const double dx = x - b.x;
    const double dy = y - b.y;
    const double dz = z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Vec3d::projectionLength(const Vec3d& b) const {
    return dot(b) / b.length();
}

double Vec3d::angleTo(const Vec3d& b) const {
    const double la = length();
    const double lb = b.length();
    if (la == 0.0 || lb == 0.0) {
        return 0.0;
    }
    return std::acos(dot(b) / la / lb);
}

std::ostream& Vec3d::print(std::ostream& out) const {
    out << "[" << x << ", " << y << ", " << z << "]";
    return out;
}

std::string Vec3d::toString() const {
    // Room for three of the longest %f outputs: the largest doubles print with 309 integer digits
    // plus six decimals.
    char text[1100];
    std::snprintf(text, sizeof text, "[%f, %f, %f]", x, y, z);
    return text;
}
