/*
 * Derives a plane's normal and offset from three points, intersects rays with it and prints it.
 */
#include "core/plane.h"

Plane::Plane(const Vec3d& o, const Vec3d& p, const Vec3d& q)
    : normal((p - o).cross(q - o)), d(normal.dot(o)) {}

Vec3d Plane::intersect(const Ray& r) const {
    const double den = normal.dot(r.Dir);
    if (den == 0.0) {
        return {};
    }
    // Solves dot(normal, P0 + t*Dir) = d for t; a negative t lies behind P0.
    const double t = (d - normal.dot(r.P0)) / den;
    return r.P0 + r.Dir * t;
}

std::ostream& Plane::print(std::ostream& out) const {
    out << "normal"
        << "[" << normal.x << ", " << normal.y << ", " << normal.z << "]"
        << " d:" << d;
    return out;
}
