#include "model_kinds.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include "gfx/image_table.h"
#include "models/animation.h"
#include "models/bone.h"
#include "models/bone_evaluation.h"
#include "models/bone_mesh.h"
#include "models/char_anim_type.h"
#include "models/mesh.h"
#include "models/model.h"
#include "models/skeletal_model.h"
#include "models/skeleton.h"
#include "shape_builder.h"

namespace {

using Colour = Model::Colour;

// True when s begins with p; substr stops at the end of s, so a prefix longer than s compares
// unequal and does not throw.
bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
// Every word match below uses this, so a word matches anywhere in the name, not only as a whole
// part.
bool contains(std::string_view s, std::string_view p) {
    return s.find(p) != std::string_view::npos;
}

// The texture of every generated mesh: an image whose middle is a pale,
// nearly white glow, so the model colour shows as it is. Shapes sample only
// that middle texel.
int32_t neutralImage() {
    // Tries the three names in this order of preference and returns the imageTable index of the
    // first one found, scanning all kImageCount entries for each name.
    for (const char* name : {"pfm.png", "Effect62.png", "magic_ball.png"}) {
        for (int i = 0; i < kImageCount; ++i) {
            if (imageTable[i].file == name) {
                return i;
            }
        }
    }
    // When none of the three is present, image 0 is used, whatever it holds.
    return 0;
}

// A stable colour per name, bright enough to read on a dark ground.
Colour hashedColour(const std::string& name, float value = 0.85f) {
    // Mixes each byte of the name in with an xor and a multiply, so equal names always give the
    // same colour and similar names usually differ.
    uint32_t h = 2166136261u;
    for (const char c : name) {
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    // h % 360 is a hue in degrees, and dividing by 60 gives a sector from 0 to 5 plus a fraction,
    // e.g. 90 gives 1.5. x is the ramp inside the sector: 1.5 gives 1 - |1.5 - 1| = 0.5.
    const double hue = (h % 360) / 60.0;
    const double x = 1 - std::fabs(std::fmod(hue, 2.0) - 1);
    const double sat = 0.55;
    std::array<double, 3> rgb{};
    // Each sector sets one channel full, one to x and one to zero, which walks round the colour
    // wheel; sector 5 lands in default.
    switch (static_cast<int>(hue)) {
        case 0:
            rgb = {1, x, 0};
            break;
        case 1:
            rgb = {x, 1, 0};
            break;
        case 2:
            rgb = {0, 1, x};
            break;
        case 3:
            rgb = {0, x, 1};
            break;
        case 4:
            rgb = {x, 0, 1};
            break;
        default:
            rgb = {1, 0, x};
            break;
    }
    Colour c{};
    // Blends toward white by sat: each channel is value * (0.45 + 0.55 * rgb), so no channel falls
    // below 0.45 * value. Hue 1.5 at value 0.85 gives about (0.62, 0.85, 0.38).
    for (int i = 0; i < 3; ++i) {
        c[static_cast<size_t>(i)] =
            static_cast<float>(value * (1 - sat + sat * rgb[static_cast<size_t>(i)]));
    }
    c[3] = 1.0f;
    return c;
}

// The number in a name such as "tree07" or "house3"; 1 when there is none.
int numberIn(const std::string& name) {
    // Reads only the first run of digits: "a1b2" gives 1 and "tree07" gives 7. "tree0" gives 0,
    // not 1, because a digit was seen.
    int n = 0;
    bool seen = false;
    for (const char c : name) {
        if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            seen = true;
        } else if (seen) {
            break;
        }
    }
    return seen ? n : 1;
}

// Fills a fresh Mesh from the builder with the given image and returns a new Model holding that
// mesh, with the flat colour set on it.
Model* plainModel(const ShapeBuilder& shape, int32_t image, const Colour& colour) {
    auto* mesh = new Mesh(true);
    shape.fill(*mesh, image);
    auto* model = new Model(mesh, true);
    model->setColour(colour);
    return model;
}

// Builds the rotation as a quaternion with the scalar part first. half is half the angle in
// radians, so 90 degrees about kX gives (0.707, 0.707, 0, 0). The axis is normalized first, so any
// nonzero length works.
Quaternion axisAngle(const Vec3d& axis, double degrees) {
    const double half = degrees * std::numbers::pi / 360.0;
    const Vec3d a = axis.normalized();
    return {std::cos(half), a.x * std::sin(half), a.y * std::sin(half), a.z * std::sin(half)};
}

const Vec3d kX(1, 0, 0);
const Vec3d kY(0, 1, 0);
const Vec3d kZ(0, 0, 1);

// --- skeletons --------------------------------------------------------------

struct BoneLayout {
    Vec3d joint;  // bind position in model space
    int parent;   // index of the parent layout, -1 for the root
    double turnZ = 0.0;  // degrees about z of the bone's own axes, at its joint
};

// Bones in layout order: bone key i + 1, bone id i, channel key i + 1.
void buildSkeleton(SkeletalModel& model, const std::vector<BoneLayout>& layouts) {
    // Parents must come before their children in layouts, because a parent is looked up in bones,
    // which holds only the bones made so far.
    Skeleton& skeleton = model.getSkeleton();
    std::vector<Bone*> bones;
    for (size_t i = 0; i < layouts.size(); ++i) {
        const BoneLayout& layout = layouts[i];
        Bone* parent = layout.parent >= 0 ? bones[static_cast<size_t>(layout.parent)] : nullptr;
        Bone* bone = skeleton.addBone(parent);
        // Ids and channel keys follow layout order, so addAnimation's key pose.bone + 1 reaches
        // the channel of layout entry pose.bone.
        bone->boneId = static_cast<int32_t>(i);
        bone->channelKey = static_cast<int64_t>(i + 1);
        // The local matrix moves the bone from its parent's joint to its own, then turns its axes
        // by turnZ about z (axis 2). For the weapon hand at s = 1 that is a move of (0, -0.55,
        // 0.05) from the right arm joint, then a 90 degree turn.
        const Vec3d parentJoint =
            layout.parent >= 0 ? layouts[static_cast<size_t>(layout.parent)].joint : Vec3d();
        bone->localMatrix = translationMatrix(layout.joint - parentJoint) *
                            axisRotationMatrix(2, layout.turnZ);
        bones.push_back(bone);
    }
}

// Offset of every bone: back from its bind place to the bone's own frame.
void setOffsets(BoneMesh& mesh, const std::vector<BoneLayout>& layouts) {
    // Each offset is only a move by minus the bind joint, so a bind-pose vertex is expressed from
    // its bone's joint. For the head at s = 1, a vertex at y 1.7 ends up at y 0.15.
    for (size_t i = 0; i < layouts.size(); ++i) {
        mesh.setOffsetMatrix(static_cast<int>(i), translationMatrix(layouts[i].joint.negated()));
    }
}

// One animation: per animated bone, rotations at the given times; every
// channel keeps the bone's bind offset as its position.
struct Pose {
    // An index into the layout list, not a key; addAnimation adds 1.
    int bone;
    Vec3d axis;
    std::vector<std::pair<double, double>> degreesAt;  // (time, degrees)
};

Animation* addAnimation(SkeletalModel& model, const std::vector<BoneLayout>& layouts, const char* name,
                        const std::vector<Pose>& poses, double duration) {
    // The mapTypes tables in this file number animations in the order these calls add them.
    Animation* animation = model.addAnimation();
    animation->setName(name);
    for (const Pose& pose : poses) {
        // The same key as buildSkeleton's channelKey for this bone.
        const auto key = static_cast<uint64_t>(pose.bone + 1);
        const BoneLayout& layout = layouts[static_cast<size_t>(pose.bone)];
        const Vec3d parentJoint =
            layout.parent >= 0 ? layouts[static_cast<size_t>(layout.parent)].joint : Vec3d();
        // A single position key at time 0 holds the bind offset from the parent joint, the same
        // move as the local matrix, so the bone stays in place and only rotates.
        animation->addPositionKey(key, 0.0, layout.joint - parentJoint);
        for (const auto& [time, degrees] : pose.degreesAt) {
            // Each key gives an absolute angle about the pose's axis. For example, walk's left leg
            // goes from 30 to -30 and back within one second.
            animation->addRotationKey(key, time, axisAngle(pose.axis, degrees));
        }
    }
    // The duration only grows: a getDuration below the requested value is raised to it, and a
    // longer one is kept.
    if (animation->getDuration() < duration) {
        animation->setDuration(duration);
    }
    return animation;
}

// indices[t] is the animation played for character animation type t, counted in add order.
void mapTypes(SkeletalModel& model, const std::array<uint16_t, kCharAnimTypeCount>& indices) {
    for (int t = 0; t < kCharAnimTypeCount; ++t) {
        model.setCharAnimIndex(t, indices[static_cast<size_t>(t)]);
    }
}

// --- humanoids ----------------------------------------------------------------

// Bones 9 and 31 carry the glows of the shield arm and the weapon hand; the
// others past the limbs are zero-length children of the hips.
enum HumanBone {
    kHips,
    kChest,
    kHead,
    kArmL,
    kArmR,
    kLegL,
    kLegR,
    // humanBones' resize fills the gaps before these two, so both indices stay valid in its 32
    // entries.
    kShieldArm = 9,
    kWeaponHand = 31,
};

// Joints for a figure of scale s with its feet at y 0; s = 1.8 puts the hips at 1.71.
std::vector<BoneLayout> humanBones(double s) {
    std::vector<BoneLayout> bones{
        {Vec3d(0, 0.95, 0) * s, -1},        {Vec3d(0, 1.3, 0) * s, kHips},
        {Vec3d(0, 1.55, 0) * s, kChest},    {Vec3d(0.26, 1.5, 0) * s, kChest},
        {Vec3d(-0.26, 1.5, 0) * s, kChest}, {Vec3d(0.1, 0.95, 0) * s, kHips},
        {Vec3d(-0.1, 0.95, 0) * s, kHips}};
    // Grows the list to 32 entries. Each added bone copies the hips joint with parent kHips and
    // turnZ 0, so it has neither length nor turn. The two hand bones are then overwritten.
    bones.resize(kWeaponHand + 1, BoneLayout{bones[kHips].joint, kHips});
    // At the hands, their x axes turned up along the arm (and the held
    // weapon's blade in the bind pose).
    bones[kShieldArm] = {Vec3d(0.26, 0.95, 0.05) * s, kArmL, 90.0};
    bones[kWeaponHand] = {Vec3d(-0.26, 0.95, 0.05) * s, kArmR, 90.0};
    return bones;
}

// The body in bind pose, every part on its bone. Wider shoulders for the
// male form, a narrower waist, wider hips and a skirt line for the female.
void humanBody(ShapeBuilder& b, double s, bool female, int detail) {
    // Detail above 1 gives 10 segments around round parts, else 6. All parts are placed in model
    // space in bind pose, and each setBone picks the bone for the shapes that follow it.
    const int seg = detail > 1 ? 10 : 6;
    b.setBone(kHips);
    b.box(Vec3d(-0.18, 0.82, -0.11) * s, Vec3d(0.18, 1.02, 0.11) * s);
    b.setBone(kChest);
    // The female torso is a cylinder in place of the male box, with two small spheres at chest
    // height.
    if (female) {
        b.cylinder(Vec3d(0, 0.98, 0) * s, 0.16 * s, 0.19 * s, 0.52 * s, seg);
        b.sphere(Vec3d(0.08, 1.33, 0.1) * s, 0.07 * s, 0.07 * s, 0.07 * s, 4, seg);
        b.sphere(Vec3d(-0.08, 1.33, 0.1) * s, 0.07 * s, 0.07 * s, 0.07 * s, 4, seg);
    } else {
        b.box(Vec3d(-0.24, 1.0, -0.13) * s, Vec3d(0.24, 1.52, 0.13) * s);
    }
    b.setBone(kHead);
    // The head sphere gets more rings at higher detail. The thin box below it is the neck, also on
    // the head bone.
    b.sphere(Vec3d(0, 1.7, 0) * s, 0.13 * s, 0.15 * s, 0.13 * s, detail > 1 ? 6 : 4, seg);
    b.box(Vec3d(-0.04, 1.5, -0.04) * s, Vec3d(0.04, 1.58, 0.04) * s);
    b.setBone(kArmL);
    b.box(Vec3d(0.2, 0.92, -0.06) * s, Vec3d(0.32, 1.52, 0.06) * s);
    b.setBone(kArmR);
    b.box(Vec3d(-0.32, 0.92, -0.06) * s, Vec3d(-0.2, 1.52, 0.06) * s);
    b.setBone(kLegL);
    // Each leg is a tall box plus a foot box that reaches forward to z 0.2.
    b.box(Vec3d(0.02, 0.0, -0.08) * s, Vec3d(0.18, 0.95, 0.08) * s);
    b.box(Vec3d(0.02, 0.0, -0.08) * s, Vec3d(0.18, 0.06, 0.2) * s);
    b.setBone(kLegR);
    b.box(Vec3d(-0.18, 0.0, -0.08) * s, Vec3d(-0.02, 0.95, 0.08) * s);
    b.box(Vec3d(-0.18, 0.0, -0.08) * s, Vec3d(-0.02, 0.06, 0.2) * s);
    // The skirt line is a wide cylinder on the hips bone, added after the legs.
    if (female) {
        b.setBone(kHips);
        b.cylinder(Vec3d(0, 0.6, 0) * s, 0.3 * s, 0.19 * s, 0.42 * s, seg);
    }
}

void humanAnimations(SkeletalModel& model, const std::vector<BoneLayout>& bones) {
    // Animation indices follow this add order: idle 0, walk 1, attack 2, die 3, cast 4, greet 5,
    // hit 6, pick up 7. In the table at the end, run reuses walk, fire arrow reuses attack, charge
    // and special reuse cast, and take damage plays hit.
    addAnimation(model, bones, "idle",
                 {{kChest, kY, {{0, -4}, {1, 4}, {2, -4}}}, {kHead, kX, {{0, 0}, {1, 6}, {2, 0}}}},
                 2.0);
    // The legs swing in opposite phase, and each arm moves against the leg on its side: at time 0
    // the left leg is at 30 and the left arm at -25.
    addAnimation(model, bones, "walk",
                 {{kLegL, kX, {{0, 30}, {0.5, -30}, {1, 30}}},
                  {kLegR, kX, {{0, -30}, {0.5, 30}, {1, -30}}},
                  {kArmL, kX, {{0, -25}, {0.5, 25}, {1, -25}}},
                  {kArmR, kX, {{0, 25}, {0.5, -25}, {1, 25}}}},
                 1.0);
    // The right arm winds back to -150 at 0.3, follows through to 20 at 0.6 and comes to rest,
    // while the chest twists about y.
    addAnimation(model, bones, "attack",
                 {{kArmR, kX, {{0, 0}, {0.3, -150}, {0.6, 20}, {0.9, 0}}},
                  {kChest, kY, {{0, 0}, {0.3, 20}, {0.9, 0}}}},
                 0.9);
    // Tipping the hips 88 degrees about x takes the whole body with it, since every other bone
    // hangs under the hips.
    addAnimation(model, bones, "die",
                 {{kHips, kX, {{0, 0}, {1.2, -88}}}, {kHead, kX, {{0, 0}, {1.2, 20}}}}, 1.2);
    // Both arms rise sideways about z, mirrored left to right.
    addAnimation(
        model, bones, "cast",
        {{kArmL, kZ, {{0, 0}, {0.5, 150}, {1, 0}}}, {kArmR, kZ, {{0, 0}, {0.5, -150}, {1, 0}}}},
        1.0);
    addAnimation(model, bones, "greet",
                 {{kArmR, kZ, {{0, 0}, {0.4, -160}, {0.7, -130}, {1.0, -160}, {1.4, 0}}}}, 1.4);
    addAnimation(model, bones, "hit", {{kChest, kX, {{0, 0}, {0.2, -20}, {0.5, 0}}}}, 0.5);
    addAnimation(
        model, bones, "pick up",
        {{kChest, kX, {{0, 0}, {0.4, 60}, {0.8, 0}}}, {kArmR, kX, {{0, 0}, {0.4, 40}, {0.8, 0}}}},
        0.8);
    // idle, idle, pick up, walk, walk, run, run, attack, fire arrow, charge,
    // cast, take damage, die, special, greet
    mapTypes(model, {0, 0, 7, 1, 1, 1, 1, 2, 2, 4, 4, 6, 3, 4, 5});
}

void humanAttachPoints(SkeletalModel& model, const std::vector<BoneLayout>& bones) {
    // 0 right hand, 1 left hand, 2 head, 3 back; the rest carry worn pieces
    // at the hips, in model space.
    const std::array<std::pair<int, Vec3d>, 4> hands{{{kArmR, Vec3d(0, -0.55, 0.05)},
                                                      {kArmL, Vec3d(0, -0.55, 0.05)},
                                                      {kHead, Vec3d(0, 0.1, 0)},
                                                      {kChest, Vec3d(0, 0, -0.15)}}};
    // The four named points sit on their bones at a fixed offset. The hand offsets equal the
    // weapon hand's offset from its arm joint at s = 1.
    for (int p = 0; p < 4; ++p) {
        model.setAttachBone(p, static_cast<uint16_t>(hands[static_cast<size_t>(p)].first));
        model.setAttachOffset(p, translationMatrix(hands[static_cast<size_t>(p)].second));
    }
    // The remaining points hang on the hips with a move by minus the hips joint, the same as the
    // hips offset matrix, so pieces modelled in bind space line up.
    for (int p = 4; p < SkeletalModel::kAttachPointCount; ++p) {
        model.setAttachBone(p, kHips);
        model.setAttachOffset(p, translationMatrix(bones[kHips].joint.negated()));
    }
}

Model* humanoid(const std::string& name, double s, bool female, int detail, const Colour& colour,
                int32_t image) {
    auto* model = new SkeletalModel(true);
    const std::vector<BoneLayout> bones = humanBones(s);
    buildSkeleton(*model, bones);
    ShapeBuilder body;
    humanBody(body, s, female, detail);
    // Any name containing these words gets a cone hat on the head bone, master_mage_orc included.
    if (contains(name, "wizard") || contains(name, "witch") || contains(name, "mage")) {
        body.setBone(kHead);
        body.cylinder(Vec3d(0, 1.8, 0) * s, 0.22 * s, 0.0, 0.4 * s, 8);
    }
    // The single bone mesh is registered as skinned mesh 0, and its offsets are set after it is
    // filled.
    BoneMesh* mesh = model->createBoneMesh();
    body.fill(*mesh, image);
    setOffsets(*mesh, bones);
    model->getSkeleton().addSkinnedMesh(0);
    humanAnimations(*model, bones);
    humanAttachPoints(*model, bones);
    model->setColour(colour);
    return model;
}

// --- four-legged creatures (rigid parts on their bones) -----------------------

enum BeastBone { kBody, kBeastHead, kLegFL, kLegFR, kLegBL, kLegBR, kTail };

Model* beast(const std::string& name, double s, const Colour& colour, int32_t image) {
    auto* model = new SkeletalModel(true);
    // Seven bones in BeastBone order: the body as root, the head forward at +z, a leg at each
    // corner and the tail behind.
    const std::vector<BoneLayout> bones{
        {Vec3d(0, 0.6, 0) * s, -1},          {Vec3d(0, 0.75, 0.5) * s, kBody},
        {Vec3d(0.2, 0.5, 0.35) * s, kBody},  {Vec3d(-0.2, 0.5, 0.35) * s, kBody},
        {Vec3d(0.2, 0.5, -0.35) * s, kBody}, {Vec3d(-0.2, 0.5, -0.35) * s, kBody},
        {Vec3d(0, 0.65, -0.5) * s, kBody}};
    buildSkeleton(*model, bones);
    // Each part in its bone's frame: drawn with the bone's world matrix.
    std::array<ShapeBuilder, 7> parts;
    // Each part is shaped around its own joint rather than in model space, because it is drawn in
    // its bone's frame; a leg box hangs 0.5 s down from its joint.
    parts[kBody].sphere(Vec3d(), 0.3 * s, 0.22 * s, 0.55 * s, 5, 8);
    parts[kBeastHead].sphere(Vec3d(0, 0.05, 0.12) * s, 0.16 * s, 0.15 * s, 0.2 * s, 4, 8);
    // A horn cone for unicorn and rudolph.
    if (contains(name, "unicorn") || contains(name, "rudolph")) {
        parts[kBeastHead].cylinder(Vec3d(0, 0.15, 0.2) * s, 0.04 * s, 0.0, 0.3 * s, 5);
    }
    for (int leg = kLegFL; leg <= kLegBR; ++leg) {
        parts[static_cast<size_t>(leg)].box(Vec3d(-0.06, -0.5, -0.06) * s,
                                            Vec3d(0.06, 0.05, 0.06) * s);
    }
    parts[kTail].cylinder(Vec3d(), 0.05 * s, 0.01 * s, 0.35 * s, 5);
    Skeleton& skeleton = model->getSkeleton();
    // Mesh i goes on bone key i + 1, which buildSkeleton gave to layout i, so the parts must keep
    // BeastBone order.
    for (size_t i = 0; i < parts.size(); ++i) {
        Mesh* mesh = model->createMesh();
        parts[i].fill(*mesh, image);
        skeleton.getBone(i + 1)->addMeshIndex(i);
    }
    addAnimation(
        *model, bones, "idle",
        {{kTail, kZ, {{0, -20}, {0.75, 20}, {1.5, -20}}}, {kBeastHead, kY, {{0, -8}, {1.5, 8}}}},
        1.5);
    // A trot: front-left and back-right swing together, the other diagonal swings in opposite
    // phase, and a full cycle takes 0.8 seconds.
    addAnimation(*model, bones, "walk",
                 {{kLegFL, kX, {{0, 30}, {0.4, -30}, {0.8, 30}}},
                  {kLegBR, kX, {{0, 30}, {0.4, -30}, {0.8, 30}}},
                  {kLegFR, kX, {{0, -30}, {0.4, 30}, {0.8, -30}}},
                  {kLegBL, kX, {{0, -30}, {0.4, 30}, {0.8, -30}}}},
                 0.8);
    addAnimation(*model, bones, "attack",
                 {{kBeastHead, kX, {{0, 0}, {0.25, 35}, {0.5, -10}, {0.7, 0}}}}, 0.7);
    addAnimation(*model, bones, "die", {{kBody, kZ, {{0, 0}, {1.0, 90}}}}, 1.0);
    // With idle 0, walk 1, attack 2 and die 3, run plays walk, every combat type and special play
    // attack, and pick up and greet play idle.
    mapTypes(*model, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 2, 0});
    // Beasts set only attach point 2, the head point in humanAttachPoints' numbering.
    model->setAttachBone(2, kBeastHead);
    model->setColour(colour);
    return model;
}

// --- worms and other upright trunks ----------------------------------------------

Model* worm(const std::string& name, double s, const Colour& colour, int32_t image) {
    auto* model = new SkeletalModel(true);
    // Four bones stacked 0.6 s apart. The root sits at the ground and is the bone the burrow
    // animation moves.
    const std::vector<BoneLayout> bones{{Vec3d(0, 0, 0), -1},
                                      {Vec3d(0, 0.6, 0) * s, 0},
                                      {Vec3d(0, 1.2, 0) * s, 1},
                                      {Vec3d(0, 1.8, 0) * s, 2}};
    buildSkeleton(*model, bones);
    ShapeBuilder body;
    const bool plant = contains(name, "plant");
    // Three tapering segments, one on each of bones 0 to 2, each starting where the last one ends.
    // Their base radii are 0.32, 0.27 and 0.22 times s.
    for (int seg = 0; seg < 3; ++seg) {
        body.setBone(seg);
        const double r0 = (0.32 - 0.05 * seg) * s;
        body.cylinder(Vec3d(0, 0.6 * seg, 0) * s, r0, r0 - 0.05 * s, 0.6 * s, 10);
    }
    body.setBone(3);
    body.sphere(Vec3d(0, 1.95, 0) * s, 0.22 * s, 0.2 * s, 0.22 * s, 5, 10);
    // Plants get a wide, flat collar around the head.
    if (plant) {
        body.cylinder(Vec3d(0, 2.0, 0) * s, 0.45 * s, 0.05 * s, 0.15 * s, 8);
    }
    BoneMesh* mesh = model->createBoneMesh();
    body.fill(*mesh, image);
    setOffsets(*mesh, bones);
    model->getSkeleton().addSkinnedMesh(0);
    addAnimation(*model, bones, "idle",
                 {{1, kZ, {{0, -10}, {1, 10}, {2, -10}}}, {2, kZ, {{0, -10}, {1, 10}, {2, -10}}}},
                 2.0);
    addAnimation(*model, bones, "attack",
                 {{1, kX, {{0, 0}, {0.3, 35}, {0.8, 0}}}, {2, kX, {{0, 0}, {0.3, 35}, {0.8, 0}}}},
                 0.8);
    // Die tips the root 80 degrees and bends the next segment a further 10.
    addAnimation(*model, bones, "die", {{0, kX, {{0, 0}, {1.0, 80}}}, {1, kX, {{0, 0}, {1.0, 10}}}},
                 1.0);
    // Burrowing: the whole body sinks into the ground and comes back up.
    Animation* burrow = model->addAnimation();
    burrow->setName("burrow");
    // Only channel 1, the root, moves: it sinks 2.2 s by 0.8 seconds and is back up at 1.6. No
    // rotation keys and no explicit duration are set.
    burrow->addPositionKey(1, 0.0, Vec3d());
    burrow->addPositionKey(1, 0.8, Vec3d(0, -2.2, 0) * s);
    burrow->addPositionKey(1, 1.6, Vec3d());
    // With idle 0, attack 1, die 2 and burrow 3, special (the fourteenth type) plays burrow, while
    // walk, run and greet play idle.
    mapTypes(*model, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 0});
    model->setColour(colour);
    return model;
}

// --- worn pieces, skinned to the body skeleton --------------------------------

Model* wornPiece(const std::string& name, int32_t image, int detail) {
    // Pieces are shaped at scale 1 on the humanBones(1) layout, so their offsets match a body
    // built at scale 1. The w_ prefix changes only the hair length.
    const bool female = startsWith(name, "w_");
    const double s = 1.0;
    const std::vector<BoneLayout> bones = humanBones(s);
    ShapeBuilder b;
    const int seg = detail > 1 ? 10 : 5;
    // grow widens the chest box 0.02 past the body's chest on each side, to ±0.26 by ±0.15, so the
    // piece covers it.
    const double grow = 0.02;
    auto torso = [&] {
        b.setBone(kChest);
        b.box(Vec3d(-0.24 - grow, 1.0, -0.13 - grow), Vec3d(0.24 + grow, 1.5, 0.13 + grow));
        b.setBone(kHips);
        b.box(Vec3d(-0.19, 0.8, -0.12), Vec3d(0.19, 1.03, 0.12));
    };
    auto arms = [&] {
        b.setBone(kArmL);
        b.box(Vec3d(0.19, 1.2, -0.07), Vec3d(0.33, 1.53, 0.07));
        b.setBone(kArmR);
        b.box(Vec3d(-0.33, 1.2, -0.07), Vec3d(-0.19, 1.53, 0.07));
    };
    auto legs = [&](double bottom) {
        b.setBone(kLegL);
        b.box(Vec3d(0.01, bottom, -0.09), Vec3d(0.19, 0.96, 0.09));
        b.setBone(kLegR);
        b.box(Vec3d(-0.19, bottom, -0.09), Vec3d(-0.01, 0.96, 0.09));
    };
    auto feet = [&] {
        b.setBone(kLegL);
        b.box(Vec3d(0.01, -0.01, -0.09), Vec3d(0.19, 0.2, 0.22));
        b.setBone(kLegR);
        b.box(Vec3d(-0.19, -0.01, -0.09), Vec3d(-0.01, 0.2, 0.22));
    };
    // Branch order settles names that match more than one branch: hair comes first, then footwear,
    // leg wear, skirt and robe, and anything else is a top.
    if (contains(name, "hair")) {
        b.setBone(kHead);
        const double len = female ? 0.35 : 0.12;
        b.sphere(Vec3d(0, 1.74, -0.02), 0.15, 0.14, 0.15, detail > 1 ? 5 : 3, seg);
        b.box(Vec3d(-0.14, 1.72 - len, -0.16), Vec3d(0.14, 1.76, -0.04));
    } else if (contains(name, "boots") || contains(name, "shoes")) {
        feet();
    } else if (contains(name, "hose") || contains(name, "trousers") || contains(name, "legs") ||
               contains(name, "uw")) {
        // Leg length comes from the name: knee stops at y 0.5, uw at 0.8, and anything else
        // reaches near the ground at 0.08, so "m_hose_knee" gives 0.5.
        legs(contains(name, "knee") ? 0.5 : (contains(name, "uw") ? 0.8 : 0.08));
    } else if (contains(name, "skirt")) {
        b.setBone(kHips);
        b.cylinder(Vec3d(0, 0.55, 0), 0.32, 0.2, 0.45, seg);
    } else if (contains(name, "robe") || contains(name, "santa")) {
        torso();
        arms();
        b.setBone(kHips);
        b.cylinder(Vec3d(0, 0.05, 0), 0.34, 0.2, 0.8, seg);
    } else {
        torso();
        // Bra and bodice tops have no sleeves.
        if (!contains(name, "bra") && !contains(name, "bodice")) {
            arms();
        }
    }
    // Unlike humanoid, the bone mesh goes into a plain Model with no skeleton of its own.
    auto* mesh = new BoneMesh(true);
    b.fill(*mesh, image);
    setOffsets(*mesh, bones);
    auto* model = new Model(mesh, true);
    // The colour is hashed from the full name, w_ or m_ prefix included, at value 0.9.
    model->setColour(hashedColour(name, 0.9f));
    return model;
}

// --- static shapes ------------------------------------------------------------

Model* tree(const std::string& name, int detail) {
    // Height comes from the name number as 3 + (n % 5) * 0.6, so tree07 has n 7 and h 4.2. A name
    // with no number counts as 1.
    const int n = numberIn(name);
    const double h = 3.0 + (n % 5) * 0.6;
    const int seg = detail > 1 ? 8 : 4;
    ShapeBuilder b;
    b.cylinder(Vec3d(), 0.22, 0.15, h * 0.45, seg);
    // Every number divisible by 3 gets a round crown and the rest get a fir: tree06 is round and
    // tree07 is a fir.
    if (n % 3 == 0) {
        // a broad-leaved crown
        b.sphere(Vec3d(0, h * 0.7, 0), h * 0.32, h * 0.3, h * 0.32, detail > 1 ? 6 : 3, seg);
    } else {
        // a fir: stacked cones
        for (int tier = 0; tier < 3; ++tier) {
            // Three cones based at 0.3, 0.5 and 0.7 of h, each 0.07 h narrower than the one below.
            b.cylinder(Vec3d(0, h * (0.3 + 0.2 * tier), 0), h * (0.3 - 0.07 * tier), 0.0, h * 0.35,
                       seg);
        }
    }
    return plainModel(b, neutralImage(), Colour{0.35f, 0.8f, 0.32f, 1.0f});
}

Model* rock(const std::string& name, int detail) {
    const int n = numberIn(name);
    ShapeBuilder b;
    // The width steps with n % 4 and the height ratio with n % 3: rock3 gives w 1.35 and a height
    // radius of half that.
    const double w = 0.6 + (n % 4) * 0.25;
    b.sphere(Vec3d(0, w * 0.3, 0), w, w * (0.5 + (n % 3) * 0.15), w * 0.8, detail > 1 ? 4 : 2,
             detail > 1 ? 7 : 4);
    Colour colour{0.62f, 0.62f, 0.64f, 1.0f};
    // The ore words are tested in this order, so a name with both copper and iron is copper; other
    // rocks stay grey.
    if (contains(name, "copper")) {
        colour = {0.85f, 0.52f, 0.3f, 1.0f};
    } else if (contains(name, "iron")) {
        colour = {0.5f, 0.45f, 0.5f, 1.0f};
    } else if (contains(name, "rare")) {
        colour = {0.65f, 0.45f, 0.95f, 1.0f};
    }
    return plainModel(b, neutralImage(), colour);
}

Model* building(const std::string& name) {
    ShapeBuilder b;
    const int n = numberIn(name);
    // Tower is tested first, so wizard_tower and castle_tower become towers. The other named kinds
    // need an exact name.
    if (contains(name, "tower")) {
        b.cylinder(Vec3d(), 2.0, 1.8, 9.0, 10);
        b.cylinder(Vec3d(0, 9.0, 0), 2.4, 0.0, 3.5, 10);
    } else if (name == "castle_wall") {
        b.box(Vec3d(-5, 0, -0.6), Vec3d(5, 5, 0.6));
        // Five merlons on top, at x -4, -2, 0, 2 and 4.
        for (int i = -4; i <= 4; i += 2) {
            b.box(Vec3d(i - 0.4, 5, -0.6), Vec3d(i + 0.4, 5.8, 0.6));
        }
    } else if (name == "castle_corner") {
        b.cylinder(Vec3d(), 2.2, 2.2, 6.5, 10);
    } else if (name == "castle") {
        b.box(Vec3d(-6, 0, -6), Vec3d(6, 7, 6));
        // Four corner towers, each a 10 high cylinder with a cone on top.
        for (const double x : {-6.0, 6.0}) {
            for (const double z : {-6.0, 6.0}) {
                b.cylinder(Vec3d(x, 0, z), 1.6, 1.6, 10.0, 8);
                b.cylinder(Vec3d(x, 10.0, z), 2.0, 0.0, 3.0, 8);
            }
        }
    } else if (name == "church") {
        b.box(Vec3d(-3, 0, -5), Vec3d(3, 5, 5));
        b.box(Vec3d(-1.2, 0, 4), Vec3d(1.2, 9, 6.4));
        b.cylinder(Vec3d(0, 9, 5.2), 1.7, 0.0, 4.5, 4);
        b.cylinder(Vec3d(0, 5, 0), 3.4, 0.0, 2.5, 4);
    } else {
        // Size comes from the name number: house2 gives w 5 and d 3. With no number n is 1, so
        // city_hall gets w 4, d 5 and, as a hall, height 5.
        const double w = 3.0 + (n % 3);
        const double d = 3.0 + ((n + 1) % 3);
        const double h = contains(name, "hall") || contains(name, "barracks") ? 5.0 : 3.2;
        b.box(Vec3d(-w, 0, -d), Vec3d(w, h, d));
        // Gable roof: two slopes and two end triangles.
        const double ridge = h + w * 0.8;
        // The ridge sits 0.8 w above the wall top, so wider houses get taller roofs, and the
        // slopes overhang the walls by 0.3 at each edge.
        b.quad(Vec3d(w + 0.3, h, d + 0.3), Vec3d(w + 0.3, h, -d - 0.3), Vec3d(0, ridge, -d - 0.3),
               Vec3d(0, ridge, d + 0.3));
        b.quad(Vec3d(-w - 0.3, h, -d - 0.3), Vec3d(-w - 0.3, h, d + 0.3), Vec3d(0, ridge, d + 0.3),
               Vec3d(0, ridge, -d - 0.3));
        // The gable ends fill the triangles between the wall top and the ridge at z = d and z =
        // -d, with their vertex orders mirrored.
        b.triangle(Vec3d(-w, h, d), Vec3d(w, h, d), Vec3d(0, ridge, d));
        b.triangle(Vec3d(w, h, -d), Vec3d(-w, h, -d), Vec3d(0, ridge, -d));
        // A door on the front.
        b.box(Vec3d(-0.6, 0, d), Vec3d(0.6, 2.0, d + 0.05));
    }
    return plainModel(b, neutralImage(), Colour{0.9f, 0.78f, 0.55f, 1.0f});
}

// Cursor and marker shapes.
Model* icon(const std::string& name) {
    ShapeBuilder b;
    if (name == "icon_hand.tle" || startsWith(name, "icon_hand")) {
        const bool closed = contains(name, "closed");
        b.box(Vec3d(-0.25, 0, -0.08), Vec3d(0.25, 0.5, 0.08));
        // Open fingers get shorter with distance from the middle, 0.35 - |f - 1.5| * 0.05: 0.275
        // for the outer two and 0.325 for the inner two. Closed fingers are all 0.12.
        for (int f = 0; f < 4; ++f) {
            const double x = -0.22 + f * 0.145;
            const double len = closed ? 0.12 : 0.35 - std::abs(f - 1.5) * 0.05;
            b.box(Vec3d(x, 0.5, -0.06), Vec3d(x + 0.1, 0.5 + len, 0.06));
        }
        // The thumb sticks out sideways at +x.
        b.box(Vec3d(0.25, 0.15, -0.06), Vec3d(0.45, 0.28, 0.06));
    } else if (contains(name, "hourglass")) {
        // Two cones: the second is built from y 0.8 with a negative height, mirroring the first,
        // so both tips reach y 0.4.
        b.cylinder(Vec3d(), 0.25, 0.0, 0.4, 8);
        b.cylinder(Vec3d(0, 0.8, 0), 0.25, 0.0, -0.4, 8);
    } else if (contains(name, "sword")) {
        b.box(Vec3d(-0.04, 0.3, -0.02), Vec3d(0.04, 1.2, 0.02));
        b.box(Vec3d(-0.2, 0.25, -0.04), Vec3d(0.2, 0.32, 0.04));
        b.box(Vec3d(-0.03, 0, -0.03), Vec3d(0.03, 0.25, 0.03));
    } else if (contains(name, "crosshair")) {
        b.box(Vec3d(-0.5, -0.04, -0.04), Vec3d(0.5, 0.04, 0.04));
        b.box(Vec3d(-0.04, -0.5, -0.04), Vec3d(0.04, 0.5, 0.04));
    } else {
        // an arrow pointing down at the spot
        b.cylinder(Vec3d(0, 0.35, 0), 0.05, 0.05, 0.5, 6);
        // The head also takes a negative height, pointing down from y 0.35.
        b.cylinder(Vec3d(0, 0.35, 0), 0.18, 0.0, -0.35, 6);
    }
    return plainModel(b, neutralImage(), Colour{1.0f, 0.9f, 0.35f, 1.0f});
}

Model* weapon(const std::string& name) {
    ShapeBuilder b;
    const Colour metal{0.82f, 0.84f, 0.9f, 1.0f};
    // Shields, helms and capes return early with their own shape and colour; everything else is a
    // held item with a grip.
    if (startsWith(name, "shield")) {
        b.sphere(Vec3d(), 0.35, 0.42, 0.06, 3, 10);
        return plainModel(b, neutralImage(), hashedColour(name, 0.9f));
    }
    if (startsWith(name, "helm")) {
        b.sphere(Vec3d(0, 0.05, 0), 0.17, 0.16, 0.17, 4, 10);
        if (contains(name, "wiz")) {
            b.cylinder(Vec3d(0, 0.1, 0), 0.25, 0.0, 0.45, 8);
        } else if (contains(name, "horned")) {
            b.cylinder(Vec3d(0.15, 0.1, 0), 0.04, 0.0, 0.25, 5);
            b.cylinder(Vec3d(-0.15, 0.1, 0), 0.04, 0.0, 0.25, 5);
        }
        return plainModel(b, neutralImage(), metal);
    }
    if (startsWith(name, "cape")) {
        // The same quad twice with its vertex order reversed, so the flat cape has a face on each
        // side.
        b.quad(Vec3d(-0.25, 0, 0), Vec3d(0.25, 0, 0), Vec3d(0.22, 0.9, 0), Vec3d(-0.22, 0.9, 0));
        b.quad(Vec3d(0.25, 0, 0), Vec3d(-0.25, 0, 0), Vec3d(-0.22, 0.9, 0), Vec3d(0.22, 0.9, 0));
        return plainModel(b, neutralImage(), hashedColour(name, 0.8f));
    }
    // Grip along -Y from the hand, working end beyond it.
    b.cylinder(Vec3d(0, -0.1, 0), 0.025, 0.025, 0.35, 6);
    // a_ and h_ get a longer shaft and a flat head box that reaches further toward -z than +z.
    if (startsWith(name, "a_") || startsWith(name, "h_")) {
        b.cylinder(Vec3d(0, 0.25, 0), 0.025, 0.025, 0.6, 6);
        b.box(Vec3d(-0.02, 0.65, -0.2), Vec3d(0.02, 0.85, 0.12));
    } else if (startsWith(name, "b_")) {
        // b_ is a single thin box running from well below the hand to 0.9 above it.
        b.box(Vec3d(-0.02, -0.7, 0.0), Vec3d(0.02, 0.9, 0.03));
    } else if (startsWith(name, "s_")) {
        b.cylinder(Vec3d(0, 0.25, 0), 0.03, 0.03, 1.2, 6);
        b.sphere(Vec3d(0, 1.5, 0), 0.08, 0.08, 0.08, 3, 6);
    } else {
        // Everything else, ss_ and f_ included, gets a crossguard and a blade, 1.0 long for ls_
        // and 0.55 otherwise.
        const double len = startsWith(name, "ls_") ? 1.0 : 0.55;
        b.box(Vec3d(-0.12, 0.22, -0.03), Vec3d(0.12, 0.26, 0.03));
        b.box(Vec3d(-0.035, 0.26, -0.01), Vec3d(0.035, 0.26 + len, 0.01));
    }
    return plainModel(b, neutralImage(), metal);
}

// Furniture, containers and other scenery: a shape by name.
Model* prop(const std::string& name) {
    ShapeBuilder b;
    Colour colour{0.72f, 0.52f, 0.32f, 1.0f};
    // True when any of the words occurs anywhere in the name.
    auto has = [&](std::initializer_list<const char*> words) {
        for (const char* w : words) {
            if (contains(name, w)) {
                return true;
            }
        }
        return false;
    };
    // Groups are tested in order and the first hit wins, so a wine barrel is a cylinder. Within
    // the group, pillar sets height 4, barrel or keg 1, and the rest 0.3.
    if (has({"barrel", "keg", "bucket", "mug", "cup", "chalice", "bowl", "pillar", "wine", "potion",
             "bottles"})) {
        const double h = has({"pillar"}) ? 4.0 : (has({"barrel", "keg"}) ? 1.0 : 0.3);
        const double r = has({"barrel", "keg", "pillar"}) ? 0.4 : 0.1;
        b.cylinder(Vec3d(), r, r * 0.9, h, 10);
        if (has({"pillar"})) {
            colour = {0.85f, 0.85f, 0.8f, 1.0f};
        }
    } else if (has({"sack", "basket"})) {
        b.sphere(Vec3d(0, 0.35, 0), 0.35, 0.35, 0.35, 4, 8);
        colour = {0.85f, 0.75f, 0.5f, 1.0f};
    } else if (has({"gravestone", "coffin"})) {
        b.box(Vec3d(-0.35, 0, -0.12), Vec3d(0.35, 1.0, 0.12));
        colour = {0.55f, 0.55f, 0.6f, 1.0f};
    } else if (has({"bones", "hanging"})) {
        for (int i = 0; i < 4; ++i) {
            b.box(Vec3d(-0.3 + i * 0.15, 0, -0.03), Vec3d(-0.25 + i * 0.15, 0.05, 0.4));
        }
        b.sphere(Vec3d(0.3, 0.1, 0), 0.1, 0.1, 0.1, 3, 6);
        colour = {0.95f, 0.93f, 0.85f, 1.0f};
    } else if (has({"wall", "gate", "door", "cage"})) {
        b.box(Vec3d(-1.5, 0, -0.15), Vec3d(1.5, 2.5, 0.15));
        colour = {0.6f, 0.58f, 0.55f, 1.0f};
    } else if (has({"stairs", "ladder"})) {
        // Five steps, each 0.3 deep; step i is 0.3 * (5 - i) high, so the tallest step is at z 0
        // and they fall toward +z.
        for (int i = 0; i < 5; ++i) {
            b.box(Vec3d(-0.8, 0, i * 0.3), Vec3d(0.8, 0.3 * (5 - i), i * 0.3 + 0.3));
        }
    } else if (has({"chair", "bench", "table", "counter", "workbench", "anvil"})) {
        b.box(Vec3d(-0.5, 0.45, -0.4), Vec3d(0.5, 0.55, 0.4));
        // The 0.05 wide legs at x -0.45 and 0.4 sit 0.05 in from each end of the top.
        for (const double x : {-0.45, 0.4}) {
            for (const double z : {-0.35, 0.3}) {
                b.box(Vec3d(x, 0, z), Vec3d(x + 0.05, 0.45, z + 0.05));
            }
        }
    } else if (has({"tree17"})) {
        // This branch is reached only when tree17 is not at the start of the name, since
        // buildModel sends names starting with tree to tree() first; detail is fixed at 2.
        return tree(name, 2);
    } else {
        // Anything unmatched becomes a crate-sized box with a name-hashed colour.
        b.box(Vec3d(-0.45, 0, -0.45), Vec3d(0.45, 0.9, 0.45));
        colour = hashedColour(name, 0.85f);
    }
    return plainModel(b, neutralImage(), colour);
}

// True for any name containing hair and for any m_ or w_ name; buildModel tests this only after
// the creature table.
bool isWornPiece(const std::string& name) {
    if (contains(name, "hair")) {
        return true;
    }
    if (!(startsWith(name, "m_") || startsWith(name, "w_"))) {
        return false;
    }
    return true;
}

struct CreatureSpec {
    const char* name;
    char plan;  // h humanoid, b beast, w worm
    // Multiplies every joint and shape size of the chosen plan.
    double scale;
};

// Matched by exact name after the extension and _lr are stripped, and the first match wins.
constexpr CreatureSpec kCreatures[] = {
    {"male", 'h', 1.0},
    {"female", 'h', 1.0},
    {"ant", 'b', 0.8},
    {"barlog", 'h', 1.8},
    {"beholder", 'w', 0.8},
    {"blacksmith", 'h', 1.05},
    {"cannibal_plant", 'w', 0.9},
    {"cat", 'b', 0.5},
    {"centaur", 'b', 1.3},
    {"city_guy", 'h', 1.0},
    {"claw_turtle", 'b', 0.9},
    {"clay_golem", 'h', 1.4},
    {"cyclops", 'h', 1.9},
    {"darkelf", 'h', 1.0},
    {"demon", 'h', 1.6},
    {"dire_boar", 'b', 1.0},
    {"dummy", 'h', 1.0},
    {"ettin", 'h', 1.8},
    {"fire_wyvern", 'b', 1.6},
    {"frost", 'h', 1.3},
    {"gargoyle", 'h', 1.2},
    {"giant_frog", 'b', 0.8},
    {"giant_lizard", 'b', 1.1},
    {"giant_lobster", 'b', 1.0},
    {"giant_plant", 'w', 1.2},
    {"giant_worm", 'w', 1.5},
    {"guard", 'h', 1.05},
    {"guild_mgr", 'h', 1.0},
    {"hellclaw", 'b', 1.3},
    {"hellhound", 'b', 1.0},
    {"ice_golem", 'h', 1.5},
    {"liche", 'h', 1.1},
    {"master_mage_orc", 'h', 1.1},
    {"minotaur", 'h', 1.5},
    {"mountain_giant", 'h', 2.5},
    {"nizie", 'h', 0.6},
    {"ogre", 'h', 1.6},
    {"orc", 'h', 1.1},
    {"rabbit", 'b', 0.4},
    {"rudolph", 'b', 1.1},
    {"scorpion", 'b', 0.9},
    {"shopkeeper", 'h', 1.0},
    {"skeleton", 'h', 1.0},
    {"slime", 'w', 0.5},
    {"snake", 'w', 0.7},
    {"stalker", 'h', 1.1},
    {"stone_golem", 'h', 1.6},
    {"tentocle", 'w', 1.0},
    {"tigerworm", 'w', 1.2},
    {"troll", 'h', 1.5},
    {"unicorn", 'b', 1.2},
    {"werewolf", 'h', 1.2},
    {"whkeeper", 'h', 1.0},
    {"wizard", 'h', 1.0},
    {"wyvern", 'b', 1.5},
    {"zombie", 'h', 1.0},
    {"quest_giver", 'h', 1.0},
    {"witch", 'h', 0.95},
    {"cerberus", 'b', 1.3},
    {"turkey", 'b', 0.5},
};

}  // namespace

Model* buildModel(const std::string& fileName) {
    // Drops the last four characters, taken as the extension.
    std::string name = fileName.substr(0, fileName.size() - 4);  // without ".tle"
    int detail = 2;
    // A trailing _lr lowers detail from 2 to 1, so orc_lr.tle builds orc at detail 1. The size
    // check keeps a bare _lr from being stripped to nothing.
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "_lr") == 0) {
        name = name.substr(0, name.size() - 3);
        detail = 1;
    }
    // Creatures are matched first, so blacksmith is a humanoid while blacksmith_shop falls through
    // to the buildings.
    for (const CreatureSpec& creature : kCreatures) {
        if (name == creature.name) {
            const int32_t image = neutralImage();
            const bool isMale = name == "male";
            // Witch shares the female skin colour and female body; every other creature takes a
            // hashed colour.
            const bool isFemale = name == "female" || name == "witch";
            Colour colour = hashedColour(name);
            if (isMale) {
                colour = {0.92f, 0.76f, 0.62f, 1.0f};
            } else if (isFemale) {
                colour = {0.96f, 0.72f, 0.72f, 1.0f};
            }
            // Only humanoids use detail; beasts and worms ignore it. Any plan letter other than b
            // or w builds a humanoid.
            switch (creature.plan) {
                case 'b':
                    return beast(name, creature.scale, colour, image);
                case 'w':
                    return worm(name, creature.scale, colour, image);
                default:
                    return humanoid(name, creature.scale, isFemale, detail, colour, image);
            }
        }
    }
    if (isWornPiece(name)) {
        return wornPiece(name, neutralImage(), detail);
    }
    // The remaining tests run in this order, so a name that fits several of them takes the first.
    if (startsWith(name, "tree")) {
        return tree(name, detail);
    }
    if (startsWith(name, "rock") || contains(name, "_rock")) {
        return rock(name, detail);
    }
    if (startsWith(name, "icon_")) {
        return icon(name);
    }
    if (name == "magic_ball") {
        ShapeBuilder b;
        b.sphere(Vec3d(), 0.3, 0.3, 0.3, 6, 10);
        return plainModel(b, neutralImage(), Colour{0.5f, 0.8f, 1.0f, 1.0f});
    }
    if (name == "blast_circle") {
        ShapeBuilder b;
        // A flat ring of 24 quads, 15 degrees each, from radius 0.8 to 1.0 and lifted 0.02 above
        // the ground. z uses -sin, so the angle sweeps from +x toward -z.
        const int sides = 24;
        for (int i = 0; i < sides; ++i) {
            const double a0 = 2 * std::numbers::pi * i / sides;
            const double a1 = 2 * std::numbers::pi * (i + 1) / sides;
            const Vec3d i0(std::cos(a0) * 0.8, 0.02, -std::sin(a0) * 0.8);
            const Vec3d i1(std::cos(a1) * 0.8, 0.02, -std::sin(a1) * 0.8);
            const Vec3d o0(std::cos(a0) * 1.0, 0.02, -std::sin(a0) * 1.0);
            const Vec3d o1(std::cos(a1) * 1.0, 0.02, -std::sin(a1) * 1.0);
            b.quad(i0, o0, o1, i1);
        }
        return plainModel(b, neutralImage(), Colour{1.0f, 0.6f, 0.2f, 1.0f});
    }
    if (name == "arrow") {
        ShapeBuilder b;
        b.cylinder(Vec3d(), 0.015, 0.015, 0.8, 5);
        b.cylinder(Vec3d(0, 0.8, 0), 0.04, 0.0, 0.12, 5);
        return plainModel(b, neutralImage(), Colour{0.75f, 0.6f, 0.4f, 1.0f});
    }
    static constexpr const char* kBuildings[] = {
        "city_hall",       "barracks",      "church",       "castle", "shop",
        "blacksmith_shop", "warehouse",     "wizard_tower", "house",  "castle_tower",
        "castle_wall",     "castle_corner", "guild_hall"};
    for (const char* b : kBuildings) {
        // Only house also matches by prefix, so house3 is a building; the other entries need the
        // exact name.
        if (name == b || (std::strcmp(b, "house") == 0 && startsWith(name, "house"))) {
            return building(name);
        }
    }
    // Weapon and wear prefixes go to weapon(), and names that match nothing so far end in prop().
    if (startsWith(name, "a_") || startsWith(name, "b_") || startsWith(name, "ls_") ||
        startsWith(name, "ss_") || startsWith(name, "h_") || startsWith(name, "s_") ||
        startsWith(name, "f_") || startsWith(name, "shield") || startsWith(name, "helm") ||
        startsWith(name, "cape")) {
        return weapon(name);
    }
    return prop(name);
}
