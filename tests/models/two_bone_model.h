#pragma once

#include <cmath>
#include <memory>
#include <numbers>

#include "models/animation.h"
#include "models/bone.h"
#include "models/bone_evaluation.h"
#include "models/bone_mesh.h"
#include "models/skeletal_model.h"
#include "models/skeleton.h"

// A bar of two unit boxes standing on the origin: the lower one on bone id 0
// (key 1, at the origin), the upper one on bone id 1 (key 2, at (0, 1, 0)),
// skinned. Animation i (for i < animationCount) turns the upper bone about z
// from 0 degrees at time 0 to 90 degrees at time 1 + i, so the upper box
// swings over to the -x side; durations are 1, 2, 3 ...
inline void addBox(float* v, uint64_t& n, double x0, double y0, double x1, double y1, double z) {
    const double corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        v[n * 3] = static_cast<float>(c[0]);
        v[n * 3 + 1] = static_cast<float>(c[1]);
        v[n * 3 + 2] = static_cast<float>(z);
        ++n;
    }
}

inline std::unique_ptr<SkeletalModel> makeTwoBoneModel(int animationCount,
                                                       bool development = true) {
    auto model = std::make_unique<SkeletalModel>(development);
    Skeleton& skeleton = model->getSkeleton();
    Bone* lower = skeleton.addBone(nullptr);
    lower->boneId = 0;
    lower->channelKey = 1;
    Bone* upper = skeleton.addBone(lower);
    upper->boneId = 1;
    upper->channelKey = 2;
    upper->localMatrix = translationMatrix(Vec3d(0, 1, 0));

    BoneMesh* mesh = model->createBoneMesh();
    const uint64_t count = 12;
    float* v = mesh->allocateVertices(count);
    uint64_t n = 0;
    addBox(v, n, -0.2, 0.0, 0.2, 1.0, 0.0);
    addBox(v, n, -0.2, 1.0, 0.2, 2.0, 0.0);
    float* normals = mesh->allocateNormals(count);
    float* uv = mesh->allocateTexCoords(count);
    uint32_t* idx = mesh->allocateIndices(count);
    int32_t* ids = mesh->allocateBoneIds(count * 4);
    float* weights = mesh->allocateBoneWeights(count * 4);
    for (uint64_t i = 0; i < count; ++i) {
        normals[i * 3] = 0;
        normals[i * 3 + 1] = 0;
        normals[i * 3 + 2] = 1;
        uv[i * 2] = 0.5f;
        uv[i * 2 + 1] = 0.5f;
        idx[i] = static_cast<uint32_t>(i);
        for (int k = 0; k < 4; ++k) {
            ids[i * 4 + k] = k == 0 ? (i < 6 ? 0 : 1) : 0;
            weights[i * 4 + k] = k == 0 ? 1.0f : 0.0f;
        }
    }
    mesh->setOffsetMatrix(0, Matrix4x4());
    mesh->setOffsetMatrix(1, translationMatrix(Vec3d(0, -1, 0)));
    skeleton.addSkinnedMesh(0);

    for (int a = 0; a < animationCount; ++a) {
        Animation* animation = model->addAnimation();
        animation->setName("bend" + std::to_string(a));
        animation->addPositionKey(2, 0.0, Vec3d(0, 1, 0));
        animation->addRotationKey(2, 0.0, Quaternion());
        const double half = std::numbers::pi / 4;  // half of 90 degrees
        animation->addRotationKey(2, 1.0 + a, Quaternion(std::cos(half), 0, 0, std::sin(half)));
    }
    return model;
}
