#pragma once

#include <ostream>

#include "core/vec3d.h"

// A 4 x 4 matrix of doubles in column-major order (as OpenGL takes it):
// element (row r, column c) is values[c * 4 + r], also reachable row by row
// as *cells[r * 4 + c]. cells always points into the object's own values.
class Matrix4x4 {
public:
    // The identity.
    Matrix4x4();
    Matrix4x4(const Matrix4x4& other);
    // Copies the values; cells stay pointing at this object's own values.
    Matrix4x4& operator=(const Matrix4x4& other);
    ~Matrix4x4() = default;

    // this x other: applied to a column vector, other acts first.
    [[nodiscard]] Matrix4x4 operator*(const Matrix4x4& other) const;
    // Row by row, elements separated by two tabs, each row ended by a line
    // end, and one empty line after the matrix.
    std::ostream& print(std::ostream& out) const;

    double values[16];
    double* cells[16];

private:
    void linkCells();
};

// The rotation turning the direction of from onto the direction of to.
// Parallel, opposite or zero vectors give the identity.
[[nodiscard]] Matrix4x4 rotationBetween(const Vec3d& from, const Vec3d& to);
// The rotation turning +Y onto the direction of v (v non-zero); v along +Y or
// -Y gives the identity.
[[nodiscard]] Matrix4x4 rotationFromYAxis(const Vec3d& v);
