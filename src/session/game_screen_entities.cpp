// The game screen's world model and the handlers of the movement and entity
// queues: other creatures walking, running, stopping, switching battle
// mode, appearing, disappearing, attacking and greeting, and the server's
// refusal of one of the own player's moves.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "core/matrix4x4.h"
#include "scene/earth_effects.h"
#include "scene/environment.h"
#include "scene/projectile_effect.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/entity.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

// A dead creature that leaves the list stays drawn this long.
constexpr double kFadeSeconds = 3.0;
// Entities nearer than this to a dead record stand on its tile.
constexpr double kSameTile = 0.8;
// World sounds: silent from this distance on, full volume within kNearSound.
constexpr double kSoundReach = 12.0;
constexpr double kNearSound = 1.5;
// Step times of other creatures; a frozen one takes half as long again.
constexpr double kWalkStep = 0.5;
constexpr double kRunStep = 1.0 / 3.0;
constexpr double kFrozenSlowdown = 1.5;
// A swing from farther than this first brings the attacker to its place.
constexpr double kSwingCatchUp = 0.5;
// Effect 16 ends an invisibility: attacking shows the attacker.
constexpr EffectId kEndInvisibility = 16;
constexpr double kSwingFireSeconds = 5.0;
constexpr int kArrowModel = 12;
constexpr int kCriticalBallModel = 146;
constexpr double kProjectileSpeed = 30.0;
// Arrows end this high above a tile with nobody on it, and kOwnArrowHeight
// above the own player's tile.
constexpr double kEmptyTileArrowHeight = 1.5;
constexpr double kOwnArrowHeight = 1.0;
// Who-is retries of an unknown sender, per handler.
constexpr uint64_t kMoveWhoIsRetries = 3;
constexpr uint64_t kSwingWhoIsRetries = 2;
constexpr uint64_t kGreetWhoIsRetries = 1;

// The copy a record makes in the list: a Player by its copy constructor, an
// Npc by clone (keeping MiningRock and FishingSpot); null for another class.
std::unique_ptr<Entity> copyRecord(const Entity& record) {
    if (const auto* asPlayer = dynamic_cast<const Player*>(&record)) {
        return std::make_unique<Player>(*asPlayer);
    }
    if (const auto* asNpc = dynamic_cast<const Npc*>(&record)) {
        return std::unique_ptr<Entity>(asNpc->clone());
    }
    return nullptr;
}

// The signed 16-bit tile of a finite server coordinate: floored, and held at
// the range's ends rather than wrapped, so a wild value puts the player at
// the map's edge instead of somewhere arbitrary.
int16_t tileOf(double coordinate) {
    return static_cast<int16_t>(std::clamp(std::floor(coordinate), -32768.0, 32767.0));
}

// Two points lie on the same tile column and row, by their coordinates cut
// toward zero. Compared as doubles: a non-finite or huge server value never
// goes through an integer conversion, and NaN is on no tile.
bool sameTruncatedTile(const Vec3d& a, const Vec3d& b) {
    return std::trunc(a.x) == std::trunc(b.x) && std::trunc(a.z) == std::trunc(b.z);
}

// The entity lookup: players answer to their name, NPCs to their id.
bool answersTo(const Entity& entity, const std::string& name, int32_t id) {
    return entity.isNamed(name) || entity.hasId(id);
}

// The first listed entity answering to the name or the id, or the end.
template <typename List>
auto firstMatch(List& list, const std::string& name, int32_t id) {
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& entity) { return answersTo(*entity, name, id); });
}

double frozenAware(const Entity& entity, double seconds) {
    return entity.isFrozen() ? seconds * kFrozenSlowdown : seconds;
}

}  // namespace

double GameScreen::groundHeight(double x, double z) const {
    return terrain != nullptr ? terrain->getHeight(x, z) : 0.0;
}

void GameScreen::placeOnGround(Entity& entity) const {
    const Vec3d& at = entity.position;
    entity.setPosition(Vec3d(at.x, groundHeight(at.x, at.z), at.z));
}

Entity* GameScreen::findEntity(const std::string& name, uint32_t id) const {
    const auto found = firstMatch(entities, name, static_cast<int32_t>(id));
    return found != entities.end() ? found->get() : nullptr;
}

std::vector<Entity*> GameScreen::findEntities(const std::string& name, uint32_t id) const {
    std::vector<Entity*> found;
    for (const auto& entity : entities) {
        if (answersTo(*entity, name, static_cast<int32_t>(id))) {
            found.push_back(entity.get());
        }
    }
    return found;
}

void GameScreen::askWhoIs(const std::string& name, uint32_t id, uint64_t retries) {
    AesWhoIsMsg ask(name, id);
    sendWhoIs(ask, retries);
}

void GameScreen::retireEntity(std::unique_ptr<Entity> entity, bool fadeIfDead) {
    if (!entity) {
        return;
    }
    if (actionTarget == entity.get()) {
        actionTarget = nullptr;
    }
    if (fadeIfDead && entity->isDead()) {
        fadingEntities.push_back({std::move(entity), worldClock.getSeconds() + kFadeSeconds});
    }
}

Entity* GameScreen::addEntity(const Entity* record) {
    if (record == nullptr) {
        return nullptr;
    }
    if (record->getName() == player.name) {
        return &player;
    }
    std::unique_ptr<Entity> copy = copyRecord(*record);
    if (!copy) {
        std::cerr << "error adding non-player/non-npc" << std::endl;
        return nullptr;
    }
    copy->refreshModel();
    if (record->isDead()) {
        dropEntitiesIf([&](const Entity& entity) {
            return entity.distanceToEntity(*record) < kSameTile;
        });
    }
    Entity* added = copy.get();
    entities.push_back(std::move(copy));
    placeOnGround(*added);
    entitiesNeedPrepare = true;
    return added;
}

Entity* GameScreen::replaceEntity(const Entity* record) {
    if (record == nullptr || record->getName() == player.name) {
        return nullptr;
    }
    const auto old = firstMatch(entities, record->getName(), record->getId());
    if (old == entities.end()) {
        return nullptr;
    }
    std::unique_ptr<Entity> copy = copyRecord(*record);
    if (!copy) {
        std::cerr << "error replacing non-player/non-npc" << std::endl;
        return nullptr;
    }
    retireEntity(std::move(*old), true);
    *old = std::move(copy);
    Entity* replaced = old->get();
    replaced->refreshModel();
    placeOnGround(*replaced);
    entitiesNeedPrepare = true;
    return replaced;
}

void GameScreen::playSoundAt(int32_t soundIndex, const Vec3d& position) {
    const double d = player.position.distance(position);
    if (!(d < kSoundReach)) {
        return;
    }
    const double scale = d > kNearSound ? 1.0 - d / kSoundReach : 1.0;
    Sound(soundIndex, true).play(false, static_cast<float>(scale));
}

void GameScreen::handleMessage(AesWalkMsg& msg) {
    if (isOwnName(msg.name)) {
        lastConfirmedPosition = msg.destination;
        return;
    }
    const std::vector<Entity*> walkers = findEntities(msg.name, msg.entityId);
    for (Entity* entity : walkers) {
        entity->setRunMode(false);
        entity->moveTo(msg.destination, terrain, frozenAware(*entity, kWalkStep));
        if (!entity->isAdminInvisible()) {
            entity->playWalkSound(player.position);
        }
    }
    if (walkers.empty()) {
        askWhoIs(msg.name, msg.entityId, kMoveWhoIsRetries);
    }
}

void GameScreen::handleMessage(AesRunMsg& msg) {
    if (isOwnName(msg.name)) {
        lastConfirmedPosition = msg.destination;
        return;
    }
    const std::vector<Entity*> runners = findEntities(msg.name, msg.entityId);
    for (Entity* entity : runners) {
        entity->setRunMode(true);
        const double seconds = frozenAware(*entity, kRunStep);
        const Vec3d from = entity->position;
        entity->moveTo(msg.destination, terrain, seconds);
        if (!entity->isAdminInvisible()) {
            entity->playRunSound(player.position);
            if (environment != nullptr) {
                environment->addEffect(new FootstepEffect(&worldClock, terrain, camera, from,
                                                          msg.destination, seconds));
            }
        }
    }
    if (runners.empty()) {
        askWhoIs(msg.name, msg.entityId, kMoveWhoIsRetries);
    }
}

void GameScreen::handleMessage(AesMoveRejectMsg& msg) {
    player.stopMoving();
    const Vec3d& back = msg.position;
    // A position that is no number leaves the player where it stands; the
    // rest of the refusal still applies.
    if (std::isfinite(back.x) && std::isfinite(back.z)) {
        player.setTilePosition(tileOf(back.x), tileOf(back.z));
    }
    player.playHurtSound(player.position);
    pendingAction = PendingAction::None;
    if ((msg.staminaFlag & 0xFF) == 0) {
        player.setSp(0);
    }
}

void GameScreen::handleMessage(AesStopMovementMsg& msg) {
    if (isOwnName(msg.name)) {
        return;
    }
    const std::vector<Entity*> stopping = findEntities(msg.name, msg.entityId);
    for (Entity* entity : stopping) {
        entity->setFacingAfterMove(msg.facing);
    }
    if (stopping.empty()) {
        askWhoIs(msg.name, msg.entityId, kMoveWhoIsRetries);
    }
}

void GameScreen::handleMessage(AesBattleModeMsg& msg) {
    if (isOwnName(msg.name)) {
        return;
    }
    const std::vector<Entity*> switching = findEntities(msg.name, msg.entityId);
    for (Entity* entity : switching) {
        entity->battleMode = (msg.battleMode & 1) != 0;
    }
    if (switching.empty()) {
        askWhoIs(msg.name, msg.entityId, kMoveWhoIsRetries);
    }
}

void GameScreen::handleMessage(AesAddEntityMsg& msg) {
    const Entity* record = msg.player ? static_cast<const Entity*>(msg.player.get())
                                      : static_cast<const Entity*>(msg.npc.get());
    if (replaceEntity(record) == nullptr) {
        (void)addEntity(record);
    }
}

void GameScreen::handleMessage(AesRemoveEntityMsg& msg) {
    if (isOwnName(msg.name)) {
        return;
    }
    const auto leaving = firstMatch(entities, msg.name, static_cast<int32_t>(msg.entityId));
    // The server does not need to hear about a removal it already made.
    if (leaving == entities.end()) {
        return;
    }
    std::unique_ptr<Entity> entity = std::move(*leaving);
    entities.erase(leaving);
    retireEntity(std::move(entity), true);
}

void GameScreen::handleMessage(AesSwingMsg& msg) {
    Entity* attacker = nullptr;
    if (isOwnName(msg.name)) {
        attacker = &player;
        player.applyEffect(kEndInvisibility, 0.0);
        if (msg.arrowUsed) {
            player.useArrow();
        }
    } else if (msg.attacker) {
        attacker = replaceEntity(msg.attacker.get());
        if (attacker == nullptr) {
            attacker = addEntity(msg.attacker.get());
        }
    } else {
        attacker = findEntity(msg.name, msg.entityId);
        if (attacker != nullptr) {
            attacker->applyEffect(kEndInvisibility, 0.0);
        }
    }
    // The ground burns whether or not the attacker is known.
    if (msg.fire && environment != nullptr) {
        environment->addFireAt(msg.target, kSwingFireSeconds);
    }
    if (attacker == nullptr) {
        askWhoIs(msg.name, msg.entityId, kSwingWhoIsRetries);
        return;
    }
    if (attacker != &player) {
        if (!msg.dash && attacker->distanceTo(msg.position) > kSwingCatchUp) {
            attacker->moveTo(msg.position, terrain, kRunStep);
        }
        attacker->setFacing(msg.facing);
        if (msg.dash) {
            attacker->dashAttack(msg.duration, terrain, msg.dashDestination);
        } else if (attacker->isRangedAttacker()) {
            attacker->playFireArrow(msg.duration);
        } else {
            attacker->playAttack(msg.duration, msg.target);
        }
        if (!attacker->isAdminInvisible()) {
            attacker->playAttackSound(player.position, msg.critical);
        }
    }
    if (environment == nullptr) {
        return;
    }
    if (msg.arrowUsed) {
        ModelAccess arrow(kArrowModel, -1);
        const Vec3d flight = msg.target - attacker->position;
        if (flight.length() > 0.1) {
            arrow.rotation = rotationBetween(Vec3d(0, 0, 1), flight.normalized());
        }
        Vec3d end = msg.target;
        if (sameTruncatedTile(msg.target, player.position)) {
            end.y = groundHeight(msg.target.x, msg.target.z) + kOwnArrowHeight;
        } else {
            const auto struck = std::find_if(entities.begin(), entities.end(), [&](const auto& e) {
                return sameTruncatedTile(msg.target, e->position);
            });
            if (struck != entities.end()) {
                const Entity& target = **struck;
                end.y = groundHeight(target.position.x, target.position.z) +
                        target.getLabelHeight() / 2.0;
            } else {
                end.y = groundHeight(msg.target.x, msg.target.z) + kEmptyTileArrowHeight;
            }
        }
        environment->addEffect(new ProjectileEffect(&worldClock, kProjectileSpeed,
                                                    attacker->position + Vec3d(0, 2, 0), end,
                                                    0.0, arrow, Vec3d(0, 0, 1)));
    }
    if (msg.critical) {
        ModelAccess ball(kCriticalBallModel, -1);
        ball.colour = {1.0f, 1.0f, 1.0f, 0.2f};
        const Vec3d end(msg.target.x, groundHeight(msg.target.x, msg.target.z) + 1.0,
                        msg.target.z);
        environment->addEffect(new ProjectileEffect(&worldClock, kProjectileSpeed,
                                                    attacker->position + Vec3d(0, 1, 0), end,
                                                    50.0, ball, Vec3d(0.5, 0.2, 0.3)));
    }
}

void GameScreen::handleMessage(AesGreetMsg& msg) {
    if (isOwnName(msg.name)) {
        return;
    }
    Entity* greeter = findEntity(msg.name, msg.entityId);
    if (greeter == nullptr) {
        askWhoIs(msg.name, msg.entityId, kGreetWhoIsRetries);
        return;
    }
    greeter->setFacing(msg.facing);
    greeter->playGreet(static_cast<float>(msg.duration));
}
