#pragma once

#include <ostream>

#include "core/ray.h"
#include "core/vec3d.h"

// The points p with dot(normal, p) = d. The normal is never normalised here.
class Plane {
public:
    // Normal (1, 1, 1), d 0.
    Plane() = default;
    Plane(const Vec3d& normal_, double d_) : normal(normal_), d(d_) {}
    // Through o, p, q: counter-clockwise seen from the side the normal
    // points to; normal = (p - o) x (q - o), not normalised.
    Plane(const Vec3d& o, const Vec3d& p, const Vec3d& q);

    void setNormal(const Vec3d& n) { normal = n; }
    void setD(double value) { d = value; }
    // Where the ray's line meets the plane, behind the origin included;
    // (0, 0, 0) when the ray is parallel to it.
    [[nodiscard]] Vec3d intersect(const Ray& r) const;
    // "normal[x, y, z] d:d", no line end.
    std::ostream& print(std::ostream& out) const;

    Vec3d normal{1.0, 1.0, 1.0};
    double d = 0.0;
};
