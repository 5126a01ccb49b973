#pragma once

// A rotation as a quaternion (w, x, y, z); rotation keys of animations and the
// per-frame bone pass share its normalisation rule.
struct Quaternion {
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Quaternion() = default;
    Quaternion(double w_, double x_, double y_, double z_) : w(w_), x(x_), y(y_), z(z_) {}

    // Hamilton product, this on the left.
    Quaternion operator*(const Quaternion& r) const;
    Quaternion negated() const { return {-w, -x, -y, -z}; }
    // Euclidean length of the four-component difference.
    double distance(const Quaternion& other) const;
    double magnitude() const;
    // Divides by the magnitude when it is above 1e-5; otherwise prints
    // "Quaternion err: magnitude of <m>" and leaves the values as they are.
    void normalize();
};
