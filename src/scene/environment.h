#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/timer.h"
#include "core/vec3d.h"
#include "scene/base/timed_effect.h"
#include "scene/effect_list.h"

class Camera;
class Environment2dEffectsGfx;
class RainGfx;
class Terrain;
struct Light;

// The world scene's owner of everything that is neither terrain nor entity:
// the day clock and the light that follows it, the sun (whose position the
// window's shadow pass looks from), the active timed effects, the three
// ground layers (poison cloud, fire, spikes) with the per-unit grid of which
// ground effect lies where, the rain and the graphics detail level.
//
// The game screen calls init over the current map on its first drawn frame
// (and again for each new map), update in each of the two passes before the
// terrain, and draw after the entities. Before the first init, update, draw
// and the ground-effect operations do nothing; effects may be added and wait
// uninitialised. Main thread only; nothing is locked.
class Environment {
public:
    // Ground-effect kinds of the grid.
    enum GroundKind : uint8_t {
        kNone = 0,
        kFire = 1,
        kPoisonCloud = 2,
        kSpikes = 3,
        kIceStormOuter = 4,
        kIceStormCentre = 5,
    };
    // A ground effect as the server sends it: a kind and whole seconds.
    struct GroundEffect {
        uint8_t kind;
        uint8_t seconds;
    };
    // The grid is made only over a finite extent of at most this many
    // units a side.
    static constexpr double kMaxGroundExtent = 4096.0;
    static constexpr double kNoFire = 999999.0;
    static constexpr double kDaySeconds = 86400.0;

    // The singleton, made on first use (with the light manager and the rain,
    // whose level it sets to 0); never destroyed.
    static Environment* instance();
    // Tests: deletes the environment (its effects and layers) and the rain,
    // and takes the sun from the light manager, so the next instance call
    // starts afresh on the clock then installed.
    static void resetForTesting();

    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // GL (main thread): the sun light on first call (the light manager's
    // default light, which then also becomes its sun), then once the
    // waiting effects, the layers on worldClock over the map and the rain;
    // on later calls the layers move to the new map. The ground grid is
    // rebuilt empty each time; live layer elements and effects stay.
    void init(Timer* worldClock, Terrain* map);
    // Once per pass before the terrain: the day clock and light ramp, the
    // sun around the camera's target, the lights' upload, finished effects
    // deleted (last to first) and the rest updated (first to last), then
    // the layers and the rain.
    void update(Camera* camera);
    // After the entities: the layers (above detail 1), every effect, the
    // rain (at detail 3).
    void draw();

    // Takes ownership; initialised at once when the environment is. May be
    // called from an effect's isDone, update or draw: the walk in progress
    // keeps going and a forward walk reaches the new effect.
    void addEffect(TimedEffect* effect);
    void deleteAllEffects();
    // The effect at a list position; nothing past the end.
    void deleteEffect(uint64_t position);
    [[nodiscard]] uint64_t getEffectCount() const { return effects.size(); }
    [[nodiscard]] const EffectList& getEffects() const { return effects; }

    // From the game-initialisation message. Times in seconds (taken modulo a
    // day, keeping the sign), the four ramp values in hours.
    void setClock(double time, double speed, double morningStart, double morningLength,
                  double eveningStart, double eveningLength, double baseLight, double amplitude);
    [[nodiscard]] double getTimeOfDay() const { return timeOfDay; }

    void setLowDetail() { detailLevel = 1; }
    void setMediumDetail() { detailLevel = 2; }
    void setHighDetail() { detailLevel = 3; }
    [[nodiscard]] uint8_t getDetailLevel() const { return detailLevel; }

    [[nodiscard]] double getRainLevel() const { return rainLevel; }
    // Stored as given; the rain clamps its own copy to 0..1.
    void setRainLevel(double level);
    [[nodiscard]] RainGfx* getRain() const { return rain; }

    // Ground effects. A position off the grid, a taken cell (an effect that
    // still lives is neither replaced nor extended), or a position or time
    // that is not finite does nothing.
    void addFireAt(const Vec3d& position, double seconds);
    void addPoisonCloudAt(const Vec3d& position, double seconds);
    void addSpikesAt(const Vec3d& position, double seconds);
    // Marks the 5 x 5 cells around the position (outer cells only when
    // free); a free centre cell also gets a new ice-storm effect, a live one
    // is only extended.
    void addIceStormAt(const Vec3d& position, double seconds);
    // Kinds 1, 2, 3 and 5 for their seconds; 0 seconds or any other kind
    // does nothing.
    void applyGroundEffect(const Vec3d& position, const GroundEffect& effect);
    // To the nearest fire element; 999999 without one.
    [[nodiscard]] double distanceToNearestFire(const Vec3d& point) const;

    // The grid: the kind written into the cell of a point (whether or not
    // it has expired), and whether it is taken now. No cell: kind 0, free.
    [[nodiscard]] bool hasGroundCell(double x, double z) const;
    [[nodiscard]] uint8_t getGroundKind(double x, double z) const;
    [[nodiscard]] bool isGroundTaken(double x, double z);
    [[nodiscard]] uint64_t getGroundColumns() const { return groundColumns; }
    [[nodiscard]] uint64_t getGroundRows() const { return groundRows; }

    [[nodiscard]] bool isInitialized() const { return initialized; }
    [[nodiscard]] Environment2dEffectsGfx* getPoisonCloudLayer() const {
        return poisonCloudLayer.get();
    }
    [[nodiscard]] Environment2dEffectsGfx* getFireLayer() const { return fireLayer.get(); }
    [[nodiscard]] Environment2dEffectsGfx* getSpikeLayer() const { return spikeLayer.get(); }
    [[nodiscard]] Terrain* getTerrain() const { return terrain; }
    [[nodiscard]] Timer& getEffectsTimer() { return effectsTimer; }

    // Horizontal drift of the rain drops per second; nothing changes it.
    Vec3d wind;
    // The sun: the light manager's default light once init has run.
    Light* lightPoint = nullptr;

private:
    // The light value of the ramps at the current time of day.
    [[nodiscard]] double lightValue() const;
    // The sun's angle above the horizon, radians, at the time of day now.
    [[nodiscard]] double sunAngle(double now) const;
    void readSunSettings();
    // Cell index of a point, or none (grid absent, point off the grid or not finite).
    [[nodiscard]] bool cellOf(double x, double z, uint64_t& index) const;
    [[nodiscard]] bool cellTaken(uint64_t index);
    void markCell(uint64_t index, uint8_t kind, double seconds);
    // The common path of fire, poison cloud and spikes.
    void placeGroundEffect(const Vec3d& position, double seconds, uint8_t kind,
                           Environment2dEffectsGfx* layer);
    void rebuildGrid();

    bool initialized = false;
    double timeOfDay = 43200.0;
    double clockSpeed = 1.0;
    Timer clockTimer;
    bool clockDirty = false;
    double morningStart = 4.0;
    double morningLength = 5.0;
    double eveningStart = 18.0;
    double eveningLength = 3.0;
    double baseLight = 1.0;
    double lightAmplitude = 0.0;
    Timer effectsTimer;
    double rainLevel = 0.0;
    uint8_t detailLevel = 3;
    EffectList effects;
    std::unique_ptr<Environment2dEffectsGfx> poisonCloudLayer;
    std::unique_ptr<Environment2dEffectsGfx> fireLayer;
    std::unique_ptr<Environment2dEffectsGfx> spikeLayer;
    RainGfx* rain;
    Terrain* terrain = nullptr;
    double groundMinX = 0.0;
    double groundMinZ = 0.0;
    double groundMaxX = 0.0;
    double groundMaxZ = 0.0;
    uint64_t groundColumns = 0;
    uint64_t groundRows = 0;
    // x-major: cell (ix, iz) at ix x groundRows + iz.
    std::vector<uint8_t> groundKinds;
    std::vector<double> groundExpiry;
    Timer groundTimer;
    // Read once, at the first update that places the sun.
    bool sunRead = false;
    double sunDistance = 256.0;
    double sunMinAngle = 0.0;
    double sunMaxAngle = 0.0;
    double sunZOffset = 10.0;
};
