/*
 * Accumulates flat-shaded solids as an unindexed triangle list and turns it into an indexed mesh.
 * box, cylinder and sphere emit faces through quad and triangle, which compute one face normal and
 * append corners through vertex into parallel arrays tagged with the current bone. The flip flag
 * swaps corner order so a solid built downwards still faces outward. fill welds identical corners,
 * copies the distinct ones into the mesh and writes one index per original corner; the BoneMesh
 * overload adds four bone slots per distinct corner.
 */
#include "shape_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "models/bone_mesh.h"
#include "models/mesh.h"

// Each call appends one entry to positions, normals and bones and two to uvs, so vertex i's
// texture coordinates sit at uvs[2i] and uvs[2i+1].
void ShapeBuilder::vertex(const Vec3d& p, const Vec3d& n, double u, double v) {
    positions.push_back(p);
    normals.push_back(n);
    // Every vertex samples the middle of the texture: the shapes take their
    // colour from the model colour over a pale, even texel.
    (void)u;
    (void)v;
    uvs.push_back(0.5f);
    uvs.push_back(0.5f);
    bones.push_back(bone);
}

void ShapeBuilder::triangle(const Vec3d& a, const Vec3d& bIn, const Vec3d& cIn) {
    // Front faces wind counter-clockwise seen from outside.
    const Vec3d& b = flip ? cIn : bIn;
    const Vec3d& c = flip ? bIn : cIn;
    // One normal per face, from the edge cross product taken after any swap, so flipping reverses
    // the normal along with the winding.
    const Vec3d n = (b - a).normalizedCross(c - a);
    vertex(a, n, 0.1, 0.1);
    vertex(b, n, 0.9, 0.1);
    vertex(c, n, 0.5, 0.9);
}

void ShapeBuilder::quad(const Vec3d& a, const Vec3d& bIn, const Vec3d& c, const Vec3d& dIn) {
    const Vec3d& b = flip ? dIn : bIn;
    const Vec3d& d = flip ? bIn : dIn;
    const Vec3d n = (b - a).normalizedCross(c - a);
    vertex(a, n, 0, 0);
    vertex(b, n, 1, 0);
    vertex(c, n, 1, 1);
    vertex(a, n, 0, 0);
    vertex(c, n, 1, 1);
    vertex(d, n, 0, 1);
}

void ShapeBuilder::box(const Vec3d& lo, const Vec3d& hi) {
    const Vec3d p000(lo.x, lo.y, lo.z), p100(hi.x, lo.y, lo.z), p010(lo.x, hi.y, lo.z),
        p110(hi.x, hi.y, lo.z);
    const Vec3d p001(lo.x, lo.y, hi.z), p101(hi.x, lo.y, hi.z), p011(lo.x, hi.y, hi.z),
        p111(hi.x, hi.y, hi.z);
    // Each face lists corners so its first two edges cross outward; for +z, the +x edge crossed
    // with the (+x, +y) edge gives +z.
    quad(p001, p101, p111, p011);  // +z
    quad(p100, p000, p010, p110);  // -z
    quad(p101, p100, p110, p111);  // +x
    quad(p000, p001, p011, p010);  // -x
    quad(p011, p111, p110, p010);  // +y
    quad(p000, p100, p101, p001);  // -y
}

void ShapeBuilder::cylinder(const Vec3d& c, double r0, double r1, double height, int sides) {
    const bool wasFlipped = flip;
    // A negative height puts the top below the base and turns every face inside out; flipping the
    // winding keeps faces outward until the saved flag is put back at the end.
    if (height < 0) {
        flip = !flip;
    }
    const double step = 2 * std::numbers::pi / sides;
    const Vec3d top = c + Vec3d(0, height, 0);
    for (int i = 0; i < sides; ++i) {
        const double a0 = i * step;
        const double a1 = (i + 1) * step;
        // Angles advance towards -z so the side quads, base fan and top fan all face outward
        // without flip; at angle 0 the side normal is +x.
        const Vec3d d0(std::cos(a0), 0, -std::sin(a0));
        const Vec3d d1(std::cos(a1), 0, -std::sin(a1));
        const Vec3d b0 = c + d0 * r0;
        const Vec3d b1 = c + d1 * r0;
        const Vec3d t0 = top + d0 * r1;
        const Vec3d t1 = top + d1 * r1;
        // With a top radius the sides are quads and the top gets a fan cap; a zero top radius
        // collapses each side to a triangle meeting at the apex and needs no cap.
        if (r1 > 0) {
            quad(b0, b1, t1, t0);
            triangle(top, t0, t1);
        } else {
            triangle(b0, b1, top);
        }
        triangle(c, b1, b0);
    }
    flip = wasFlipped;
}

void ShapeBuilder::sphere(const Vec3d& c, double rx, double ry, double rz, int rings,
                          int segments) {
    auto point = [&](int ring, int seg) {
        const double theta = std::numbers::pi * ring / rings;
        const double phi = 2 * std::numbers::pi * seg / segments;
        return c + Vec3d(rx * std::sin(theta) * std::cos(phi), ry * std::cos(theta),
                         -rz * std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const Vec3d a = point(r, s);
            const Vec3d b = point(r + 1, s);
            const Vec3d d = point(r, s + 1);
            const Vec3d e = point(r + 1, s + 1);
            // Ring 0 starts at the top pole, where a and d coincide, and the last ring ends at the
            // bottom pole, where b and e coincide; the degenerate triangle is skipped there.
            if (r != 0) {
                triangle(a, b, d);
            }
            if (r != rings - 1) {
                triangle(d, b, e);
            }
        }
    }
}

ShapeBuilder::Welded ShapeBuilder::weld() const {
    // Corners that agree in everything the mesh stores become one vertex:
    // a quad's two triangles share two corners and a cap's fan its centre,
    // so the renderer transforms and skins each corner once. The triangles,
    // their order and what each corner holds stay as they were.
    using Key = std::tuple<std::array<float, 8>, int32_t>;
    std::map<Key, uint32_t> seen;
    Welded welded;
    welded.indices.reserve(positions.size());
    for (uint64_t i = 0; i < positions.size(); ++i) {
        const Key key{{static_cast<float>(positions[i].x), static_cast<float>(positions[i].y),
                       static_cast<float>(positions[i].z), static_cast<float>(normals[i].x),
                       static_cast<float>(normals[i].y), static_cast<float>(normals[i].z),
                       uvs[i * 2], uvs[i * 2 + 1]},
                      bones[i]};
        // try_emplace inserts only for a new key, giving it the next distinct index; a quad's
        // corners a, b, c, a, c, d yield four corners and indices 0, 1, 2, 0, 2, 3.
        const auto [at, added] =
            seen.try_emplace(key, static_cast<uint32_t>(welded.corners.size()));
        if (added) {
            welded.corners.push_back(i);
        }
        welded.indices.push_back(at->second);
    }
    return welded;
}

void ShapeBuilder::fill(Mesh& mesh, int32_t imageId) const {
    fill(mesh, weld(), imageId);
}

void ShapeBuilder::fill(Mesh& mesh, const Welded& welded, int32_t imageId) const {
    const uint64_t n = welded.corners.size();
    float* v = mesh.allocateVertices(n);
    float* nn = mesh.allocateNormals(n);
    float* t = mesh.allocateTexCoords(n);
    for (uint64_t k = 0; k < n; ++k) {
        const uint64_t i = welded.corners[k];
        v[k * 3] = static_cast<float>(positions[i].x);
        v[k * 3 + 1] = static_cast<float>(positions[i].y);
        v[k * 3 + 2] = static_cast<float>(positions[i].z);
        nn[k * 3] = static_cast<float>(normals[i].x);
        nn[k * 3 + 1] = static_cast<float>(normals[i].y);
        nn[k * 3 + 2] = static_cast<float>(normals[i].z);
        t[k * 2] = uvs[i * 2];
        t[k * 2 + 1] = uvs[i * 2 + 1];
    }
    uint32_t* idx = mesh.allocateIndices(welded.indices.size());
    std::copy(welded.indices.begin(), welded.indices.end(), idx);
    mesh.setImage(imageId);
}

void ShapeBuilder::fill(BoneMesh& mesh, int32_t imageId) const {
    const Welded welded = weld();
    // Both passes use the same weld, so bone slot k belongs to distinct corner k; the bone is part
    // of the weld key, so corners on different bones are never merged.
    fill(static_cast<Mesh&>(mesh), welded, imageId);
    const uint64_t n = welded.corners.size();
    int32_t* ids = mesh.allocateBoneIds(n * 4);
    float* weights = mesh.allocateBoneWeights(n * 4);
    for (uint64_t k = 0; k < n; ++k) {
        ids[k * 4] = bones[welded.corners[k]];
        weights[k * 4] = 1.0f;
        for (int j = 1; j < 4; ++j) {
            ids[k * 4 + j] = 0;
            weights[k * 4 + j] = 0.0f;
        }
    }
}
