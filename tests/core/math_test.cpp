/*
 * Tests the vector, plane, ray and 4x4 matrix types: componentwise arithmetic and degenerate
 * inputs, printed forms, planes built from three points, ray intersection, the matrix's row-wise
 * cell pointers over column-major values, products and rotations. The helpers at the top feed
 * every matrix check through apply, which reads a matrix only through its cells, so one wrong
 * pointer shows up as a wrong transformed point. expectNear compares points to 1e-9, and
 * isIdentity compares raw values against the identity within kEps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "core/matrix4x4.h"
#include "core/plane.h"
#include "core/ray.h"
#include "core/vec3d.h"
#include "core/vec4d.h"

namespace {

// Tight tolerance for whole-matrix identity checks and single rotation cells; point comparisons
// use the looser 1e-9 in expectNear.
constexpr double kEps = 1e-12;

// Multiplies the matrix by the point with w = 1 and keeps only the first three rows, so there is
// no perspective divide.
Vec3d apply(const Matrix4x4& m, const Vec3d& p) {
    const double in[4] = {p.x, p.y, p.z, 1.0};
    double out[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // cells[r * 4 + c] is row r, column c; with in[3] = 1 the column-3 translation is
            // added, e.g. values[12] = 10 adds 10 to x.
            out[r] += *m.cells[r * 4 + c] * in[c];
        }
    }
    return {out[0], out[1], out[2]};
}

void expectNear(const Vec3d& a, const Vec3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

bool isIdentity(const Matrix4x4& m) {
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal in both row- and column-major order, so this
        // check holds either way.
        if (std::fabs(m.values[i] - ((i % 5 == 0) ? 1.0 : 0.0)) > kEps) {
            return false;
        }
    }
    return true;
}

TEST(Vec3d, arithmeticIsComponentwise) {
    const Vec3d a(1, 2, 3);
    const Vec3d b(4, -5, 6);
    EXPECT_EQ(a + b, Vec3d(5, -3, 9));
    EXPECT_EQ(a - b, Vec3d(-3, 7, -3));
    EXPECT_EQ(a * 2.0, Vec3d(2, 4, 6));
    EXPECT_EQ(a / 2.0, Vec3d(0.5, 1, 1.5));
    EXPECT_DOUBLE_EQ(a.dot(b), 4 - 10 + 18);
    // The expected cross product works out to (27, 6, -13).
    EXPECT_EQ(a.cross(b), Vec3d(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    Vec3d c(1, 1, 1);
    c *= Vec3d(2, 3, 4);
    EXPECT_EQ(c, Vec3d(2, 3, 4));
    c += a;
    EXPECT_EQ(c, Vec3d(3, 5, 7));
    c -= a;
    EXPECT_EQ(c, Vec3d(2, 3, 4));
    EXPECT_TRUE(c != a);
}

TEST(Vec3d, degenerateCasesStayFinite) {
    const Vec3d zero;
    EXPECT_EQ(zero.normalized(), zero);
    // Parallel vectors give a zero cross product, and normalizing that yields zero rather than
    // NaN.
    EXPECT_EQ(Vec3d(1, 2, 3).normalizedCross(Vec3d(2, 4, 6)), zero);
    EXPECT_EQ(Vec3d(0, 3, 4).normalized(), Vec3d(0, 0.6, 0.8));
    EXPECT_DOUBLE_EQ(zero.angleTo(Vec3d(1, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(Vec3d(1, 0, 0).angleTo(zero), 0.0);
    EXPECT_DOUBLE_EQ(Vec3d(1, 0, 0).angleTo(Vec3d(0, 1, 0)), std::numbers::pi / 2);
    const Vec3d p(0.1, 0.2, 0.3);
    EXPECT_EQ(p.distance(p), 0.0);
    EXPECT_DOUBLE_EQ(Vec3d(0, 0, 0).distance(Vec3d(3, 4, 0)), 5.0);
    // (3, 4, 0) projected onto (0, 2, 0) gives 4, not 8, so the length of the second vector does
    // not scale the result.
    EXPECT_DOUBLE_EQ(Vec3d(3, 4, 0).projectionLength(Vec3d(0, 2, 0)), 4.0);
    EXPECT_DOUBLE_EQ(Vec3d(3, 4, 0).length(), 5.0);
}

TEST(Vec3d, negatedZeroIsNegativeZeroAndStillEqual) {
    const Vec3d n = Vec3d().negated();
    // Negating zero sets every sign bit, yet == still compares by double value: -0 equals 0, and
    // NaN never equals itself.
    EXPECT_TRUE(std::signbit(n.x) && std::signbit(n.y) && std::signbit(n.z));
    EXPECT_EQ(n, Vec3d());
    EXPECT_FALSE(Vec3d(NAN, 0, 0) == Vec3d(NAN, 0, 0));
}

TEST(Vec3d, printsAndFormats) {
    std::ostringstream out;
    Vec3d(1, 2.5, -3).print(out);
    EXPECT_EQ(out.str(), "[1, 2.5, -3]");
    // print uses the stream's default formatting, while toString always writes six decimals.
    EXPECT_EQ(Vec3d(1, 2.5, -3).toString(), "[1.000000, 2.500000, -3.000000]");
    std::ostringstream four;
    Vec4d(1, 2, 3, 4.5).print(four);
    EXPECT_EQ(four.str(), "[1, 2, 3, 4.5]");
    std::ostringstream ray;
    Ray(Vec3d(1, 2, 3), Vec3d(0, 0, -1)).print(ray);
    EXPECT_EQ(ray.str(), "P0[1, 2, 3]Dir[0, 0, -1]");
    std::ostringstream plane;
    Plane(Vec3d(0, 1, 0), 2.5).print(plane);
    EXPECT_EQ(plane.str(), "normal[0, 1, 0] d:2.5");
}

TEST(Plane, throughThreePointsFollowsTheirWinding) {
    const Plane def;
    // The default plane's normal is not unit length.
    EXPECT_EQ(def.normal, Vec3d(1, 1, 1));
    EXPECT_EQ(def.d, 0.0);
    const Plane ccw(Vec3d(0, 0, 0), Vec3d(1, 0, 0), Vec3d(0, 1, 0));
    EXPECT_EQ(ccw.normal, Vec3d(0, 0, 1));
    EXPECT_EQ(ccw.d, 0.0);
    const Plane cw(Vec3d(0, 0, 0), Vec3d(0, 1, 0), Vec3d(1, 0, 0));
    EXPECT_EQ(cw.normal, Vec3d(0, 0, -1));
    const Plane raised(Vec3d(0, 2, 0), Vec3d(0, 2, 1), Vec3d(1, 2, 0));
    EXPECT_EQ(raised.normal, Vec3d(0, 1, 0));
    // For the plane y = 2 with normal (0, 1, 0), d is 2, so points p on the plane satisfy normal·p
    // = d.
    EXPECT_EQ(raised.d, 2.0);
}

TEST(Plane, intersectsRaysIncludingBehindTheOrigin) {
    const Plane ground(Vec3d(0, 1, 0), 0.0);
    expectNear(ground.intersect(Ray(Vec3d(1, 5, 2), Vec3d(0, -1, 0))), Vec3d(1, 0, 2));
    // From (0, 4, 0) along (1, -2, 0), y reaches 0 at t = 2, giving (2, 0, 0).
    expectNear(ground.intersect(Ray(Vec3d(0, 4, 0), Vec3d(1, -2, 0))), Vec3d(2, 0, 0));
    // A ray pointing away from the plane still hits it at t = -5: the whole line is intersected.
    expectNear(ground.intersect(Ray(Vec3d(1, 5, 2), Vec3d(0, 1, 0))), Vec3d(1, 0, 2));
    // A ray parallel to the plane gives the zero vector, both above it and lying in it.
    EXPECT_EQ(ground.intersect(Ray(Vec3d(0, 5, 0), Vec3d(1, 0, 0))), Vec3d());
    EXPECT_EQ(ground.intersect(Ray(Vec3d(3, 0, 3), Vec3d(1, 0, 0))), Vec3d());
}

TEST(Matrix4x4, cellsReadRowsOfColumnMajorValues) {
    Matrix4x4 m;
    // Values are column-major, so cells[r * 4 + c] points at values[c * 4 + r].
    m.values[12] = 7.0;  // translation x: row 0, column 3
    EXPECT_EQ(*m.cells[3], 7.0);
    EXPECT_EQ(m.cells[1 * 4 + 2], &m.values[2 * 4 + 1]);
}

TEST(Matrix4x4, copiesOwnTheirValues) {
    Matrix4x4 a;
    a.values[5] = 3.0;
    Matrix4x4 b;
    // Assigned and copied matrices must repoint their cells into their own values; the loop below
    // checks every pointer stays inside the copy's array.
    b = a;
    const Matrix4x4 c(a);
    a.values[5] = 9.0;
    EXPECT_EQ(*b.cells[5], 3.0);
    EXPECT_EQ(*c.cells[5], 3.0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_GE(b.cells[i], &b.values[0]);
        EXPECT_LE(b.cells[i], &b.values[15]);
        EXPECT_GE(c.cells[i], &c.values[0]);
        EXPECT_LE(c.cells[i], &c.values[15]);
    }
}

TEST(Matrix4x4, productAppliesTheRightOperandFirst) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) {
        m.values[i] = i * 1.5 - 4;
    }
    const Matrix4x4 identity;
    const Matrix4x4 left = identity * m;
    const Matrix4x4 right = m * identity;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(left.values[i], m.values[i]);
        EXPECT_EQ(right.values[i], m.values[i]);
    }
    Matrix4x4 move;
    move.values[12] = 10.0;
    const Matrix4x4 turn = rotationBetween(Vec3d(1, 0, 0), Vec3d(0, 1, 0));
    // move * turn applies turn first: (1, 0, 0) goes to (0, 1, 0), then gains 10 in x; turn * move
    // gives (11, 0, 0), then turns to (0, 11, 0).
    expectNear(apply(move * turn, Vec3d(1, 0, 0)), Vec3d(10, 1, 0));
    expectNear(apply(turn * move, Vec3d(1, 0, 0)), Vec3d(0, 11, 0));
}

TEST(Matrix4x4, printsRowsWithTwoTabsAndAnEmptyLine) {
    std::ostringstream out;
    Matrix4x4().print(out);
    EXPECT_EQ(out.str(),
              "1\t\t0\t\t0\t\t0\n0\t\t1\t\t0\t\t0\n0\t\t0\t\t1\t\t0\n0\t\t0\t\t0\t\t1\n\n");
}

TEST(Rotation, quarterTurnAboutZ) {
    const Matrix4x4 r = rotationBetween(Vec3d(1, 0, 0), Vec3d(0, 1, 0));
    // A quarter turn about z has sin = 1 at row 1, column 0 and -1 at row 0, column 1.
    EXPECT_NEAR(*r.cells[1 * 4 + 0], 1.0, kEps);
    EXPECT_NEAR(*r.cells[0 * 4 + 1], -1.0, kEps);
    expectNear(apply(r, Vec3d(1, 0, 0)), Vec3d(0, 1, 0));
}

TEST(Rotation, betweenVectorsOfAnyLength) {
    // The target's length is ignored: (0, 2, 2) acts as (√0.5, √0.5) in y and z.
    const Matrix4x4 r = rotationBetween(Vec3d(0, 1, 0), Vec3d(0, 2, 2));
    expectNear(apply(r, Vec3d(0, 1, 0)), Vec3d(0, std::sqrt(0.5), std::sqrt(0.5)));
    const Matrix4x4 general = rotationBetween(Vec3d(1, 2, 3), Vec3d(-2, 0.5, 1));
    expectNear(apply(general, Vec3d(1, 2, 3).normalized()), Vec3d(-2, 0.5, 1).normalized());
}

TEST(Rotation, parallelOppositeAndZeroGiveTheIdentity) {
    const Vec3d v(1, 2, 3);
    EXPECT_TRUE(isIdentity(rotationBetween(v, v)));
    EXPECT_TRUE(isIdentity(rotationBetween(v, v * 4.0)));
    // Opposite vectors have no single turning axis, and the zero target has no direction; both
    // give the identity.
    EXPECT_TRUE(isIdentity(rotationBetween(v, v.negated())));
    EXPECT_TRUE(isIdentity(rotationBetween(v, Vec3d())));
}

TEST(Rotation, fromYAxis) {
    expectNear(apply(rotationFromYAxis(Vec3d(0, 0, 1)), Vec3d(0, 1, 0)), Vec3d(0, 0, 1));
    expectNear(apply(rotationFromYAxis(Vec3d(3, 0, 0)), Vec3d(0, 1, 0)), Vec3d(1, 0, 0));
    expectNear(apply(rotationFromYAxis(Vec3d(1, 1, 1)), Vec3d(0, 1, 0)),
               Vec3d(1, 1, 1).normalized());
    // A target along the y axis, in either direction and of any length, gives the identity.
    EXPECT_TRUE(isIdentity(rotationFromYAxis(Vec3d(0, 5, 0))));
    EXPECT_TRUE(isIdentity(rotationFromYAxis(Vec3d(0, -2, 0))));
}

}  // namespace
