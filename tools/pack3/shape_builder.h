#pragma once

#include <cstdint>
#include <vector>

#include "core/vec3d.h"

class BoneMesh;
class Mesh;

// Collects flat-shaded triangles of simple solids (boxes, cylinders, cones,
// spheres), each vertex tied to one bone, and turns them into a Mesh or a
// skinned BoneMesh.
class ShapeBuilder {
public:
    // The bone id the next vertices are tied to (for skinned meshes).
    void setBone(int32_t boneId) { bone = boneId; }

    // An axis-aligned box between two corners.
    void box(const Vec3d& lo, const Vec3d& hi);
    // A frustum along +Y from base centre c: radius r0 at the bottom, r1 at
    // the top (0 makes a cone), with the given number of sides. A negative
    // height builds it hanging down from c.
    void cylinder(const Vec3d& c, double r0, double r1, double height, int sides);
    // A sphere scaled by (rx, ry, rz) around c.
    void sphere(const Vec3d& c, double rx, double ry, double rz, int rings, int segments);
    // A one-sided quad a, b, c, d (counter-clockwise seen from the front).
    void quad(const Vec3d& a, const Vec3d& b, const Vec3d& c, const Vec3d& d);
    void triangle(const Vec3d& a, const Vec3d& b, const Vec3d& c);

    [[nodiscard]] bool empty() const { return positions.empty(); }
    [[nodiscard]] uint64_t vertexCount() const { return positions.size(); }

    // Fills a plain mesh with the triangles and the texture image; corners
    // that agree in everything are stored once.
    void fill(Mesh& mesh, int32_t imageId) const;
    // Fills a skinned mesh; every vertex has weight 1 on its bone.
    void fill(BoneMesh& mesh, int32_t imageId) const;

private:
    // The distinct corners (each the index of its first appearance) and,
    // for every corner of every triangle in order, which distinct one it is.
    struct Welded {
        std::vector<uint64_t> corners;
        std::vector<uint32_t> indices;
    };
    [[nodiscard]] Welded weld() const;
    void fill(Mesh& mesh, const Welded& welded, int32_t imageId) const;
    void vertex(const Vec3d& p, const Vec3d& n, double u, double v);

    int32_t bone = 0;
    // Reverses the winding of the next faces (a solid built upside down).
    bool flip = false;
    std::vector<Vec3d> positions;
    std::vector<Vec3d> normals;
    std::vector<float> uvs;
    std::vector<int32_t> bones;
};
