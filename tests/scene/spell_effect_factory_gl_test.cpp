// The spell-to-effect factory over an initialised environment: the effect
// class each spell id builds and its key arguments, the ground cells of the
// area spells, the meteor's path, the terrain-ignoring spells at the target
// itself, spare ids and bad positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "gfx/light_mgr.h"
#include "scene/environment.h"
#include "scene/spell/spell.h"
#include "scene/spell_effect_classes.h"
#include "scene/spell_effect_factory.h"
#include "scene/terrain.h"
#include "world_gl_fixture.h"

namespace {

// The class each spell with an effect object builds.
const std::map<int, std::type_index> kSpellClasses{
    {1, typeid(MagicMissileEffect)},
    {2, typeid(HealEffect)},
    {3, typeid(CreateFoodEffect)},
    {13, typeid(RecallEffect)},
    {14, typeid(StaminaDrainEffect)},
    {15, typeid(EnergyBoltEffect)},
    {16, typeid(CelebratingLightEffect)},
    {17, typeid(DefenseShieldCastEffect)},
    {18, typeid(MagicLightEffect)},
    {25, typeid(StaminaRecoveryEffect)},
    {26, typeid(ProtectionFromArrowCastEffect)},
    {27, typeid(FireballEffect)},
    {28, typeid(HoldPersonEffect)},
    {29, typeid(PossessionEffect)},
    {30, typeid(GreatHealEffect)},
    {31, typeid(PoisonEffect)},
    {32, typeid(GreatStaminaRecoveryEffect)},
    {37, typeid(InvisibilityEffect)},
    {38, typeid(DetectInvisibilityEffect)},
    {39, typeid(ProtectionFromMagicCastEffect)},
    {40, typeid(TremorEffect)},
    {41, typeid(FireStrikeEffect)},
    {42, typeid(CureEffect)},
    {43, typeid(ParalyzeEffect)},
    {44, typeid(SummonCreatureEffect)},
    {45, typeid(LightningArrowEffect)},
    {49, typeid(ConfuseLanguageEffect)},
    {51, typeid(TripleEnergyBoltEffect)},
    {52, typeid(GreatDefenseShieldCastEffect)},
    {53, typeid(LightningEffect)},
    {56, typeid(ChillWindEffect)},
    {61, typeid(MassPoisonEffect)},
    {62, typeid(MassLightningArrowEffect)},
    {65, typeid(LightningBoltEffect)},
    {66, typeid(BerzerkGroundEffect)},
    {67, typeid(IceStrikeEffect)},
    {73, typeid(EnergyStrikeEffect)},
    {74, typeid(MassFireStrikeEffect)},
    {75, typeid(ConfusionEffect)},
    {76, typeid(MassChillWindEffect)},
    {77, typeid(EarthwormStrikeEffect)},
    {78, typeid(AbsoluteMagicProtectionCastEffect)},
    {79, typeid(ArmorBreakEffect)},
    {85, typeid(BloodyShockWaveEffect)},
    {87, typeid(LightningStrikeEffect)},
    {88, typeid(MassConfusionEffect)},
    {89, typeid(MassIceStrikeEffect)},
    {90, typeid(IllusionMovementEffect)},
    {91, typeid(CancellationEffect)},
    {97, typeid(IllusionEffect)},
    {98, typeid(MeteorStrikeEffect)},
    {99, typeid(MassMagicMissileEffect)},
    {100, typeid(InhibitionCastingEffect)},
    {109, typeid(MassIllusionEffect)},
    {110, typeid(BlizzardEffect)},
    {111, typeid(MassIllusionMovementEffect)},
    {112, typeid(ResurrectionEffect)},
    {113, typeid(EarthShockWaveEffect)},
};

// The six ids that mark ground cells instead of mapping to one effect class. The 58 classes above
// plus these six make the 64 used spells that the spell table test counts.
bool isAreaSpell(int id) {
    return id == 50 || id == 54 || id == 55 || id == 63 || id == 64 || id == 86;
}

class SpellFactory : public WorldGl {
protected:
    // Targets come from the camera of each fresh scene. from lies 6 units along -x from to, so
    // flying effects have a path to cover.
    void SetUp() override {
        WorldGl::SetUp();
        to = scene->camera().target;
        to.y += 1.5;  // above the ground: terrain-ignoring spells stay there
        from = to - Vec3d(6, 0, 0);
        // Recorded so the walk over every id can check that deleting the effects gives back every
        // light they added.
        lightsBefore = LightMgr::instance()->lights.size();
    }
    // Returns what the factory printed, so tests can compare its error lines exactly. seconds
    // defaults to 3.
    std::string cast(int id, const Vec3d& a, const Vec3d& b, float seconds = 3.0f) {
        testing::internal::CaptureStderr();
        spellEffectFactory(Spell(id), &scene->map(), &scene->camera(), &scene->clock(), seconds,
                           a, b);
        return testing::internal::GetCapturedStderr();
    }
    [[nodiscard]] TimedEffect* only() const {
        // nullptr unless exactly one effect exists, so one ASSERT_NE catches both a missing effect
        // and an extra one.
        return env->getEffectCount() == 1 ? env->getEffects().begin()->get() : nullptr;
    }

    Vec3d from;
    Vec3d to;
    uint64_t lightsBefore = 0;
};

// Where a few classes put themselves, to check the arguments went through.
void expectAtTarget(int id, TimedEffect* effect, const Vec3d& to) {
    // The first cast that succeeds decides which position is checked.
    if (auto* spiral = dynamic_cast<SpiralUpFromGroundEffect*>(effect)) {
        // Spell 14's spiral starts 2 above the target; every other spiral starts exactly at it.
        const double raised = id == 14 ? 2.0 : 0.0;
        EXPECT_EQ(spiral->getBase(), to + Vec3d(0, raised, 0)) << id;
    } else if (auto* illusion = dynamic_cast<IllusionBase*>(effect)) {
        EXPECT_EQ(illusion->getCentre().x, to.x) << id;
        EXPECT_EQ(illusion->getCentre().z, to.z) << id;
    } else if (auto* revive = dynamic_cast<ResurrectionEffect*>(effect)) {
        // The ring centre sits 1000 below the target.
        EXPECT_EQ(revive->getRingCentre(), to - Vec3d(0, 1000, 0)) << id;
    } else if (auto* image = dynamic_cast<AnimatedGroundImageEffect*>(effect)) {
        EXPECT_FLOAT_EQ(image->particles[0].position[0], static_cast<float>(to.x)) << id;
        EXPECT_FLOAT_EQ(image->particles[0].position[2], static_cast<float>(to.z)) << id;
        // The image keeps the target's x and z but floats above its height.
        EXPECT_GT(image->particles[0].position[1], static_cast<float>(to.y)) << id;
    } else {
        ADD_FAILURE() << id << " is not a terrain-ignoring class";
    }
}

// Clears the effects before each id, so only() sees just the effect of the current cast.
TEST_F(SpellFactory, everyIdBuildsItsEffectMarksItsGroundOrSaysSo) {
    for (int id = 1; id <= 120; ++id) {
        env->deleteAllEffects();
        const std::string err = cast(id, from, to);
        const auto row = kSpellClasses.find(id);
        if (row != kSpellClasses.end()) {
            EXPECT_EQ(err, "") << id;
            TimedEffect* effect = only();
            ASSERT_NE(effect, nullptr) << id;
            EXPECT_EQ(std::type_index(typeid(*effect)), row->second) << id;
            // Each effect must run on the scene's clock.
            EXPECT_EQ(effect->getTimer(), &scene->clock()) << id;
        } else if (isAreaSpell(id)) {
            EXPECT_EQ(err, "") << id;
            // The ice tornado's own storm comes only on a free centre cell,
            // which the earlier area spells of this walk have taken.
            EXPECT_EQ(env->getEffectCount(), 0u) << id;
        } else {
            // An id with no class and no area must print exactly this line and add nothing.
            EXPECT_EQ(err, "sp: enable to add to env: " + std::to_string(id) + "\n");
            EXPECT_EQ(env->getEffectCount(), 0u) << id;
        }
        // isUsed must agree with the factory: true for the 58 class ids and the 6 area ids, false
        // for every other id.
        EXPECT_EQ(Spell(id).isUsed(), row != kSpellClasses.end() || isAreaSpell(id)) << id;
    }
    env->deleteAllEffects();
    // Once all effects are gone, the light list is back to its starting size.
    EXPECT_EQ(LightMgr::instance()->lights.size(), lightsBefore);
}

// Spells that share code are told apart by the values the factory passes in. Each effect is
// deleted before the next cast, so only() finds it alone.
TEST_F(SpellFactory, passesEachSpellItsOwnValues) {
    cast(1, from, to);
    auto* missile = dynamic_cast<MagicMissileEffect*>(only());
    ASSERT_NE(missile, nullptr);
    EXPECT_FALSE(missile->useGroundBlast);
    EXPECT_NE(missile->getLight(), nullptr);
    EXPECT_EQ(missile->getTo(), to);
    EXPECT_FLOAT_EQ(missile->particles[0].size[0], 0.8f);
    env->deleteAllEffects();

    cast(99, from, to);
    auto* mass = dynamic_cast<MassMagicMissileEffect*>(only());
    ASSERT_NE(mass, nullptr);
    // The mass missile blasts the ground, holds its impact for 1 second and draws particles 1.6
    // wide, against 0.8 for the single missile.
    EXPECT_TRUE(mass->useGroundBlast);
    EXPECT_EQ(mass->impactDuration, 1.0);
    EXPECT_FLOAT_EQ(mass->particles[0].size[0], 1.6f);
    env->deleteAllEffects();

    cast(18, from, to);
    auto* light = dynamic_cast<GlitterEffect*>(only());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getCapacity(), 25u);
    EXPECT_EQ(light->particles[0].color[0], 251) << "colour 5.0 keeps the low byte";
    env->deleteAllEffects();

    cast(74, from, to);
    // The cast to FireballEffect succeeds for id 74 and gives access to its flame count and size.
    auto* blast = dynamic_cast<FireballEffect*>(only());
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->getFlameCount(), 4u);
    EXPECT_EQ(blast->getFlameSize(), 2.0);
    env->deleteAllEffects();

    cast(73, from, to);
    auto* strike = dynamic_cast<EnergyStrikeEffect*>(only());
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->getMaxChildren(), 9u);
    EXPECT_EQ(strike->getChildSize(), 4.0);
    env->deleteAllEffects();

    cast(87, from, to);
    auto* bolts = dynamic_cast<LightningStrikeEffect*>(only());
    ASSERT_NE(bolts, nullptr);
    EXPECT_EQ(bolts->getBoltStarts().size(), 3u);
    EXPECT_FLOAT_EQ(bolts->particles[0].size[0], 1.5f);
}

TEST_F(SpellFactory, terrainIgnoringSpellsStandExactlyAtTheTarget) {
    // to is 1.5 above the ground, so an effect that lands exactly there shows that this spell
    // ignored the terrain height.
    for (int id : {2, 14, 25, 28, 30, 32, 43, 26, 39, 66, 91, 90, 97, 109, 111, 112}) {
        env->deleteAllEffects();
        cast(id, from, to);
        ASSERT_NE(only(), nullptr) << id;
        expectAtTarget(id, only(), to);
    }
}

TEST_F(SpellFactory, theMeteorFallsFromAboveTheMiddleOntoTheGroundUnderTheTarget) {
    // The meteor starts 8 above the ground at the midpoint between from and to. Here from is 6
    // behind to, so the start is at to.x - 3. It ends on the ground under the target.
    const double ground = scene->map().getHeight(to.x, to.z);
    cast(98, from, to);
    auto* meteor = dynamic_cast<MeteorStrikeEffect*>(only());
    ASSERT_NE(meteor, nullptr);
    EXPECT_LT((meteor->getFrom() - Vec3d(to.x - 3, ground + 8, to.z)).length(), 1e-9);
    EXPECT_TRUE((meteor->getTo() - Vec3d(to.x, ground, to.z)).length() < 1e-9);
    EXPECT_EQ(meteor->getFlameSize(), 4.0);
    EXPECT_EQ(meteor->getFlameCount(), 0u);
    // The flat case: (0, 0, 0) to (10, 0, 0) over ground of height 2.
    Terrain flat(true);
    flat.createFlat(-5.0, -5.0, 30, 30, 2.0);
    // Midpoint x is (0 + 10) / 2 = 5 and height is 2 + 8 = 10. The end keeps x 10 and takes the
    // ground height 2.
    EXPECT_EQ(meteorStart(&flat, Vec3d(0, 0, 0), Vec3d(10, 0, 0)), Vec3d(5, 10, 0));
    EXPECT_EQ(meteorEnd(&flat, Vec3d(10, 0, 0)), Vec3d(10, 2, 0));
}

// cells are offsets from the base point that must carry kind; from and to are offsets for the
// cast.
struct AreaCase {
    const char* name;
    int id;
    Vec3d from;
    Vec3d to;
    std::vector<Vec3d> cells;
    uint8_t kind;
};

class AreaSpell : public WorldGl, public ::testing::WithParamInterface<AreaCase> {};

// Cells are given relative to a base point on the map, as the spells'
// areas are laid out relative to the origin.
TEST_P(AreaSpell, marksItsCells) {
    const AreaCase& c = GetParam();
    // Flooring the camera target puts the base on a cell corner, so the .5 offsets of the cases
    // land on cell centres.
    const Vec3d base(std::floor(scene->camera().target.x), 0, std::floor(scene->camera().target.z));
    testing::internal::CaptureStderr();
    spellEffectFactory(Spell(c.id), &scene->map(), &scene->camera(), &scene->clock(), 3.0f,
                       base + c.from, base + c.to);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    int marked = 0;
    // Counts every marked cell in a 9 x 9 window around the target. The count must equal the
    // listed cells, so no extra cell inside the window is marked.
    for (double dx = -4; dx <= 4; dx += 1) {
        for (double dz = -4; dz <= 4; dz += 1) {
            const Vec3d p = base + c.to + Vec3d(dx, 0, dz);
            // floor + 0.5 samples the centre of the cell that holds p.
            marked += env->getGroundKind(std::floor(p.x) + 0.5, std::floor(p.z) + 0.5) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(marked, static_cast<int>(c.cells.size()));
    for (const Vec3d& cell : c.cells) {
        const Vec3d p = base + cell;
        EXPECT_EQ(env->getGroundKind(p.x, p.z), c.kind) << p.toString();
        EXPECT_TRUE(env->isGroundTaken(p.x, p.z)) << p.toString();
    }
}

// (2r + 1)^2 cells centred on to: r = 1 gives 9 and r = 2 gives 25.
std::vector<Vec3d> square(const Vec3d& to, int r) {
    std::vector<Vec3d> cells;
    for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) {
            cells.emplace_back(to.x - i, 0, to.z - j);
        }
    }
    return cells;
}

// Each fire wall is five cells through the target cell, laid across the cast direction. A cast
// mostly along +z gives a row along x at z 8.5. A cast along (5, 5) gives the cells from (3.5,
// 7.5) to (7.5, 3.5). A cast along (5, -5) gives the other diagonal.
const AreaCase kAreas[] = {
    {"fireField", 54, {0.5, 0, 4.5}, {10.5, 0, 20.5}, square({10.5, 0, 20.5}, 1),
     Environment::kFire},
    {"poisonCloud", 55, {}, {10.5, 0, 20.5}, square({10.5, 0, 20.5}, 1),
     Environment::kPoisonCloud},
    {"magicSpikes", 63, {}, {10.5, 0, 20.5}, square({10.5, 0, 20.5}, 2), Environment::kSpikes},
    {"massPoisonCloud", 86, {}, {10.5, 0, 20.5}, square({10.5, 0, 20.5}, 2),
     Environment::kPoisonCloud},
    {"fireWallInOneColumn", 50, {10.2, 0, 3.9}, {10.7, 0, 8.1},
     {{8.5, 0, 8.5}, {9.5, 0, 8.5}, {10.5, 0, 8.5}, {11.5, 0, 8.5}, {12.5, 0, 8.5}},
     Environment::kFire},
    {"fireWallSameSigns", 50, {0, 0, 0}, {5, 0, 5},
     {{3.5, 0, 7.5}, {4.5, 0, 6.5}, {5.5, 0, 5.5}, {6.5, 0, 4.5}, {7.5, 0, 3.5}},
     Environment::kFire},
    {"fireWallOppositeSigns", 50, {0, 0, 0}, {5, 0, -5},
     {{3.5, 0, -6.5}, {4.5, 0, -5.5}, {5.5, 0, -4.5}, {6.5, 0, -3.5}, {7.5, 0, -2.5}},
     Environment::kFire},
};
INSTANTIATE_TEST_SUITE_P(Scene, AreaSpell, ::testing::ValuesIn(kAreas),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SpellFactory, anIceTornadoMarksItsStormAndBringsItsEffect) {
    // On a fresh scene the centre cell is free, so the storm effect is added here. In the walk
    // over every id it is not.
    cast(64, from, to);
    EXPECT_EQ(env->getGroundKind(to.x, to.z), Environment::kIceStormCentre);
    ASSERT_NE(dynamic_cast<IceStormEffect*>(only()), nullptr);
}

TEST_F(SpellFactory, aCastWithAPositionThatIsNotFiniteAddsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The ids cover a missile, two area spells, id 85 and spare id 4. Id 4 also prints the
    // bad-position line, so the position is checked before the spell's own lookup.
    for (int id : {1, 54, 50, 85, 4}) {
        EXPECT_EQ(cast(id, Vec3d(nan, 0, 0), to), "sp: bad cast position: " + std::to_string(id) + "\n");
        EXPECT_EQ(cast(id, from, Vec3d(0, 0, inf)), "sp: bad cast position: " + std::to_string(id) + "\n");
    }
    EXPECT_EQ(env->getEffectCount(), 0u);
    // The rejected casts leave the target cell unmarked.
    EXPECT_FALSE(env->isGroundTaken(to.x, to.z));
}

}  // namespace
