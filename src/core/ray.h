#pragma once

#include <ostream>

#include "core/vec3d.h"

// A half line: origin and direction (not necessarily of unit length).
class Ray {
public:
    Ray() = default;
    Ray(const Vec3d& origin, const Vec3d& direction) : P0(origin), Dir(direction) {}

    // "P0[x, y, z]Dir[x, y, z]", no line end.
    std::ostream& print(std::ostream& out) const;

    Vec3d P0;
    Vec3d Dir;
};
