#pragma once

#include <ostream>

// A 4-vector of doubles; only printed.
class Vec4d {
public:
    Vec4d() = default;
    Vec4d(double a, double b, double c, double d) : values{a, b, c, d} {}

    // "[a, b, c, d]" in the stream's current number format.
    std::ostream& print(std::ostream& out) const;

    double values[4] = {0.0, 0.0, 0.0, 0.0};
};
