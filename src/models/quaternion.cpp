/*
 * Implements the quaternion arithmetic declared in the header: the Hamilton product, the
 * four-component distance and length, and in-place normalisation, all in double precision.
 */
#include "models/quaternion.h"

#include <cmath>
#include <iostream>

Quaternion Quaternion::operator*(const Quaternion& r) const {
    return {w * r.w - x * r.x - y * r.y - z * r.z, w * r.x + x * r.w + y * r.z - z * r.y,
            w * r.y - x * r.z + y * r.w + z * r.x, w * r.z + x * r.y - y * r.x + z * r.w};
}

double Quaternion::distance(const Quaternion& other) const {
    const double dw = w - other.w;
    const double dx = x - other.x;
    const double dy = y - other.y;
    const double dz = z - other.z;
    return std::sqrt(dw * dw + dx * dx + dy * dy + dz * dz);
}

double Quaternion::magnitude() const {
    return std::sqrt(w * w + x * x + y * y + z * z);
}

void Quaternion::normalize() {
    const double m = magnitude();
    // The 1e-5 floor stops a near-zero quaternion from being divided into huge or infinite values;
    // it is reported and kept instead.
    if (m > 1e-5) {
        w /= m;
        x /= m;
        y /= m;
        z /= m;
    } else {
        std::cerr << "Quaternion err: magnitude of " << m << std::endl;
    }
}
