/*
 * Prints a ray's origin and direction components one after the other.
 */
#include "core/ray.h"

std::ostream& Ray::print(std::ostream& out) const {
    out << "P0[" << P0.x << ", " << P0.y << ", " << P0.z << "]";
    out << "Dir[" << Dir.x << ", " << Dir.y << ", " << Dir.z << "]";
    return out;
}
