/*
 * Prints the four components of a Vec4d as a bracketed list.
 */
#include "core/vec4d.h"

std::ostream& Vec4d::print(std::ostream& out) const {
    out << "[" << values[0] << ", " << values[1] << ", " << values[2] << ", " << values[3] << "]";
    return out;
}
