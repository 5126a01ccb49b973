// The own player's pending action: each frame at most one request (a step,
// a turn, an attack, a charge, a cast, a pick-up or a pretence), paced by
// the player's own action times; battle-mode toggles; the walking helpers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "gfx/gl_window.h"
#include "net/msg/activity_msgs.h"
#include "net/msg/combat_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/movement_msgs.h"
#include "platform/window/virtual_keys.h"
#include "scene/earth_effects.h"
#include "scene/environment.h"
#include "scene/spell/spell.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/entity.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

// Seconds of one own step; a frozen player takes FROZEN_FACTOR times as long.
constexpr double kWalkStep = 0.5;
constexpr double kRunStep = 1.0 / 3.0;
// Stamina one running step costs.
constexpr uint32_t kRunSpCost = 3;
// Pauses after a stop that ends a walk, a turn, a pretence request and a
// battle-mode switch.
constexpr double kStopPause = 0.15;
constexpr double kFacePause = 0.15;
constexpr double kPretendPause = 0.2;
constexpr double kBattleModePause = 0.3;
// A step this far from the position the server last confirmed would be
// refused anyway: the server has most likely stopped hearing the walk.
constexpr double kSnapBackDistance = 10.0;
constexpr double kSnapBackSeconds = 0.01;
// A dash end or a target nearer than this (tiles) counts as reached.
constexpr double kReached = 0.5;
// Within this many tiles of the goal a blocked step is not walked around.
constexpr double kDetourReach = 1.5;
constexpr int32_t kChargeSound = 193;
// Movement, facing, battle-mode and attack requests are resent more often
// than the other actions.
constexpr uint64_t kMoveRetries = 3;
constexpr uint64_t kActionRetries = 2;

const std::string kBattleHint = "To attack, enter battle mode (by default, press <TAB>)";
const std::string kSnapBackLine = "May have lost connection to server...";

// The creatures a new player meets first: their battle hint is a message box
// rather than a line that scrolls away.
bool isBeginnerCreature(const Entity& entity) {
    const auto* npc = dynamic_cast<const Npc*>(&entity);
    if (npc == nullptr) {
        return false;
    }
    const NpcType type = npc->getType();
    return type == 0 || (type >= 3 && type <= 7) || (type >= 11 && type <= 17);
}

// By identity: an entity that left the list no longer counts, even when a
// new one now lives at its address (retireEntity forgets the target).
bool isListed(const GameScreen& game, const Entity* entity) {
    return entity != nullptr &&
           std::any_of(game.entities.begin(), game.entities.end(),
                       [entity](const auto& listed) { return listed.get() == entity; });
}

// The window's left button is held, unlatched, over the own player.
bool leftHeldOnSelf(GameScreen& game) {
    return game.window->mouse.leftDown && !game.castClickLatch &&
           game.entityUnderCursor() == &game.player;
}

// While a button is held, the creature under the cursor that it can attack
// becomes the pending attack. A DashAttack not chosen now becomes a walk to
// its dash point.
void chooseTarget(GameScreen& game) {
    Player& own = game.player;
    const PendingAction action = game.pendingAction;
    const bool choosing = action == PendingAction::None || action == PendingAction::Walk ||
                          action == PendingAction::Attack || action == PendingAction::DashAttack ||
                          action == PendingAction::CriticalAttack;
    const MouseState& mouse = game.window->mouse;
    bool dashChosen = false;
    if (choosing && !own.isInAction() && (mouse.leftDown || mouse.rightDown) &&
        !game.castClickLatch) {
        bool dash = false;
        bool critical = false;
        Entity* target = game.chooseAttackTarget(game.entityUnderCursor(), dash, critical);
        if (target != nullptr && !own.isCharging() && !own.spellReady) {
            if (dash) {
                dashChosen = true;
                game.pendingAction = PendingAction::DashAttack;
                game.walkTarget = game.dashPoint(target->position);
                if (own.distanceTo(game.walkTarget) < kReached) {
                    game.walkTarget = target->position;
                    game.pendingAction = own.distanceTo(target->position) > kReached
                                             ? PendingAction::Walk
                                             : PendingAction::None;
                }
            } else if (critical) {
                game.pendingAction = PendingAction::CriticalAttack;
            } else {
                game.pendingAction = PendingAction::Attack;
            }
            game.actionTarget = target;
            game.markInputActivity();
        }
    }
    if (game.pendingAction == PendingAction::DashAttack && !dashChosen) {
        game.pendingAction = PendingAction::Walk;
    }
}

void stopWalk(GameScreen& game, double now) {
    Player& own = game.player;
    own.stopMoving();
    game.nextActionTime = now + kStopPause;
    AesStopMovementMsg stop("", own.facing);
    game.sendMsg(stop, kMoveRetries, true);
    game.cancelActivities();
}

// One step to s, or a snap back to the confirmed position when the step
// is too far from it to be accepted.
void takeStep(GameScreen& game, const Vec3d& s, double now) {
    Player& own = game.player;
    const bool run = (game.alwaysRun || game.window->keys[vk::Shift]) && own.getSp() != 0;
    own.setRunMode(run);
    const bool running = own.isRunning();
    if (running) {
        own.spendSp(kRunSpCost);
    }
    double seconds = running ? kRunStep : kWalkStep;
    if (own.isFrozen()) {
        seconds *= FROZEN_FACTOR;
    }
    const Vec3d from = own.position;
    own.moveTo(s, game.terrain, seconds);
    game.nextActionTime = now + seconds;
    if (game.walkSteps > 0) {
        --game.walkSteps;
    }
    Vec3d step = s;
    if (own.isMovementReversed()) {
        step.x = 2.0 * own.position.x - s.x;
        step.z = 2.0 * own.position.z - s.z;
    }
    game.lastConfirmedPosition.y = s.y;
    if (step.distance(game.lastConfirmedPosition) >= kSnapBackDistance) {
        own.moveTo(game.lastConfirmedPosition, game.terrain, kSnapBackSeconds);
        own.playHurtSound(own.position);
        game.ui->addSystemMessage(kSnapBackLine);
        return;
    }
    if (running) {
        AesRunMsg request("", step, now);
        game.sendMsg(request, kMoveRetries, true);
        own.playRunSound(own.position);
        if (game.environment != nullptr) {
            game.environment->addEffect(
                new FootstepEffect(&game.worldClock, game.terrain, game.camera, from, s, seconds));
        }
    } else {
        AesWalkMsg request("", step, now);
        game.sendMsg(request, kMoveRetries, true);
        own.playWalkSound(own.position);
    }
    game.cancelActivities();
}

void walk(GameScreen& game, double now) {
    Player& own = game.player;
    const double tile = game.terrain->getStride();
    own.clearPreparedSpell();
    if (own.distanceTo(game.walkTarget) < tile / 2.0 || game.walkSteps == 0) {
        game.pendingAction = PendingAction::None;
    } else {
        const Vec3d s = game.nextStepPoint();
        if (own.distanceTo(s) <= tile / 2.0) {
            game.pendingAction = PendingAction::None;
        } else {
            takeStep(game, s, now);
        }
    }
    if (game.rightButtonDown) {
        game.pendingAction = PendingAction::Face;
        return;
    }
    // A held button keeps the walk following the cursor.
    if (game.leftButtonDown && !game.castClickLatch && !own.isCharging() && !own.spellReady) {
        game.markInputActivity();
        const Entity* under = game.entityUnderCursor();
        game.walkToPoint(under != nullptr ? under->position : game.terrainPointUnderCursor());
    }
    if (game.pendingAction == PendingAction::None) {
        stopWalk(game, now);
    }
}

void face(GameScreen& game, double now) {
    if (now < game.nextFaceTime) {
        return;
    }
    Player& own = game.player;
    const double angle = GameScreen::faceAngle(own.position, game.walkTarget);
    own.setFacingAfterMove(angle);
    game.pendingAction = PendingAction::None;
    game.nextFaceTime = now + kFacePause;
    AesStopMovementMsg stop("", static_cast<float>(angle));
    game.sendMsg(stop, kMoveRetries, true);
    game.cancelActivities();
}

// Attack, DashAttack and CriticalAttack; outside battle mode a greeting.
void attack(GameScreen& game, double now) {
    Player& own = game.player;
    const PendingAction kind = game.pendingAction;
    own.clearPreparedSpell();
    Entity* target = game.actionTarget;
    if (!isListed(game, target)) {
        game.pendingAction = PendingAction::None;
        return;
    }
    own.setFacing(GameScreen::faceAngle(own.position, target->position));
    const double seconds = own.getAttackDuration();
    if (!own.battleMode) {
        AesGreetMsg greet(own, seconds, now);
        game.sendMsg(greet, kActionRetries, true);
        own.playGreet(static_cast<float>(seconds));
        game.cancelActivities();
        if (target->hostile || (target->town != 0 && target->town != own.town)) {
            if (isBeginnerCreature(*target)) {
                game.ui->showMessageBox(kBattleHint);
            } else {
                game.ui->addSystemMessage(kBattleHint);
            }
        }
    } else {
        const bool dash = kind == PendingAction::DashAttack;
        const bool critical = kind == PendingAction::CriticalAttack && own.criticalAttacks != 0;
        AesAttackRequestMsg request(*target, dash, game.walkTarget, critical, game.safeMode,
                                    seconds, now);
        game.sendMsg(request, kMoveRetries, true);
        if (own.isRangedAttacker()) {
            own.playFireArrow(static_cast<float>(seconds));
        } else if (dash) {
            own.dashAttack(static_cast<float>(seconds), game.terrain, game.walkTarget);
        } else {
            own.playAttack(static_cast<float>(seconds), target->position + Vec3d(0.0, 1.0, 0.0));
        }
        if (critical) {
            --own.criticalAttacks;
        }
        own.playAttackSound(own.position, critical);
        game.cancelActivities();
    }
    game.nextActionTime = now + seconds;
    game.pendingAction = PendingAction::None;
}

void chargeSpell(GameScreen& game, double now) {
    Player& own = game.player;
    game.pendingAction = PendingAction::None;
    if (own.spellReady) {
        return;
    }
    const auto spellId = static_cast<uint32_t>(game.castSpellId);
    if (!own.canCast(spellId)) {
        game.ui->addSystemMessage("Unable to cast " + Spell(game.castSpellId).getName() + ", " +
                                  own.castCheck(spellId));
        return;
    }
    AesCastChargeRequestMsg request(spellId, now);
    game.sendMsg(request, kActionRetries, true);
    const double seconds = own.getChargeDuration(true);
    game.nextActionTime = now + seconds;
    own.playCharge(spellId, static_cast<float>(seconds), game.terrain);
    game.playSoundAt(kChargeSound, own.position);
    game.cancelActivities();
}

// The cast leaves the button latched while it is held, so the same press
// does not go on to walk or attack.
void castPrepared(GameScreen& game, double now) {
    Player& own = game.player;
    game.pendingAction = PendingAction::None;
    if (own.spellReady) {
        if (own.canCast(static_cast<uint32_t>(game.castSpellId))) {
            AesCastRequestMsg request(game.safeMode ? 1 : 0, game.walkTarget, now);
            game.sendMsg(request, kActionRetries, true);
            game.nextActionTime = now + own.getCastDelay();
            game.cancelActivities();
        }
        own.clearPreparedSpell();
    }
    if (game.leftButtonDown) {
        game.castClickLatch = true;
    }
}

void pickUp(GameScreen& game, double now) {
    Player& own = game.player;
    game.pendingAction = PendingAction::None;
    AesPickUpRequestMsg request(now);
    game.sendMsg(request, kActionRetries, true);
    const double seconds = own.getPickUpDuration(true);
    own.playPickUp(static_cast<float>(seconds));
    game.nextActionTime = now + seconds;
    game.cancelActivities();
}

// While pretending, any action first ends the pretence; the action itself
// waits for a later frame.
void endPretence(GameScreen& game, double now) {
    if (game.pendingAction == PendingAction::None && leftHeldOnSelf(game)) {
        game.pendingAction = PendingAction::PickUp;
    }
    if (game.pendingAction == PendingAction::None) {
        return;
    }
    AesPretendMsg request(false, now);
    game.sendMsg(request, kActionRetries, true);
    game.nextActionTime = now + kPretendPause;
    if (game.pendingAction == PendingAction::TogglePretend) {
        game.pendingAction = PendingAction::None;
    }
}

void carryOut(GameScreen& game, double now) {
    if (game.player.pretendingCorpse) {
        endPretence(game, now);
        return;
    }
    switch (game.pendingAction) {
        case PendingAction::None:
            if (leftHeldOnSelf(game)) {
                game.pendingAction = PendingAction::PickUp;
                pickUp(game, now);
            }
            break;
        case PendingAction::Walk:
            walk(game, now);
            break;
        case PendingAction::Face:
            face(game, now);
            break;
        case PendingAction::Attack:
        case PendingAction::DashAttack:
        case PendingAction::CriticalAttack:
            attack(game, now);
            break;
        case PendingAction::ChargeSpell:
            chargeSpell(game, now);
            break;
        case PendingAction::CastSpell:
            castPrepared(game, now);
            break;
        case PendingAction::PickUp:
            pickUp(game, now);
            break;
        case PendingAction::TogglePretend: {
            AesPretendMsg request(true, now);
            game.sendMsg(request, kActionRetries, true);
            game.nextActionTime = now + kPretendPause;
            game.pendingAction = PendingAction::None;
            break;
        }
    }
}

}  // namespace

void GameScreen::executeAction() {
    player.updateMotion();
    if (!connected || !inWorld || terrain == nullptr) {
        pendingAction = PendingAction::None;
        return;
    }
    const double now = actionClock.getSeconds();
    const bool alive = player.getHp() != 0;
    if (!alive) {
        pendingAction = PendingAction::None;
    }
    chooseTarget(*this);
    if (alive && now >= nextActionTime) {
        hitDelayApplied = false;
        carryOut(*this, now);
    }
    if (battleModeRequest && now >= nextBattleModeTime) {
        // A pretended corpse keeps its stance; the request waits for the
        // pretence to end.
        if (player.pretendingCorpse) {
            return;
        }
        player.battleMode = !player.battleMode;
        AesBattleModeMsg request("", player.battleMode ? 1 : 0);
        sendMsg(request, kMoveRetries, true);
        battleModeRequest = false;
        nextBattleModeTime = now + kBattleModePause;
    }
    runItemStages(now);
}

void GameScreen::castSpell(int32_t spellId) {
    if (!player.battleMode) {
        battleModeRequest = true;
    }
    pendingAction = PendingAction::ChargeSpell;
    castSpellId = spellId;
    ui->releaseHeldItem();
    cancelActivities();
}

void GameScreen::toggleBattleMode() {
    battleModeRequest = true;
    cancelActivities();
}

void GameScreen::requestPretend() {
    pendingAction = PendingAction::TogglePretend;
}

void GameScreen::toggleSafeMode() {
    safeMode = !safeMode;
}

bool GameScreen::isTileFree(const Vec3d& point) const {
    if (terrain == nullptr) {
        return true;
    }
    const double half = terrain->getStride() / 2.0;
    return std::none_of(entities.begin(), entities.end(), [&](const auto& entity) {
        if (entity->isDead()) {
            return false;
        }
        const Vec3d heading = entity->getTargetPosition();
        return std::hypot(heading.x - point.x, heading.z - point.z) < half;
    });
}

bool GameScreen::isOpenTile(const Vec3d& point) const {
    return terrain != nullptr && terrain->isWalkable(PointXZ{point.x, point.z}) &&
           isTileFree(point);
}

Vec3d GameScreen::nextStepPoint() const {
    if (terrain == nullptr) {
        return player.position;
    }
    const double tile = terrain->getStride();
    const Vec3d& p = player.position;
    const auto stepAlong = [tile](double toGoal) {
        return toGoal > tile / 2.0 ? tile : (toGoal < -tile / 2.0 ? -tile : 0.0);
    };
    const double sx = stepAlong(walkTarget.x - p.x);
    const double sz = stepAlong(walkTarget.z - p.z);
    const auto onGround = [this](double x, double z) {
        return Vec3d(x, terrain->getHeight(x, z), z);
    };
    const Vec3d direct = onGround(p.x + sx, p.z + sz);
    if (isOpenTile(direct)) {
        return direct;
    }
    if (player.distanceTo(walkTarget) < kDetourReach) {
        return onGround(p.x, p.z);
    }
    // A diagonal slides along one axis; a straight step goes around the
    // obstacle diagonally.
    std::array<Vec3d, 2> detours;
    if (sx != 0.0 && sz != 0.0) {
        detours = {onGround(p.x + sx, p.z), onGround(p.x, p.z + sz)};
    } else if (sx != 0.0) {
        detours = {onGround(p.x + sx, p.z + tile), onGround(p.x + sx, p.z - tile)};
    } else {
        detours = {onGround(p.x + tile, p.z + sz), onGround(p.x - tile, p.z + sz)};
    }
    for (const Vec3d& detour : detours) {
        if (isOpenTile(detour)) {
            return detour;
        }
    }
    return onGround(p.x, p.z);
}

Vec3d GameScreen::dashPoint(const Vec3d& target) const {
    const Vec3d& p = player.position;
    // Tile differences kept as doubles: a wild position converts to no
    // integer and simply gives no offset.
    const double ix = std::floor(target.x) - std::floor(p.x);
    const double iz = std::floor(target.z) - std::floor(p.z);
    double ox = 0.0;
    double oz = 0.0;
    if (std::abs(ix) == 2.0 && std::abs(iz) == 2.0) {
        ox = ix / 2.0;
        oz = iz / 2.0;
    } else if (std::abs(ix) == 2.0 && iz == 0.0) {
        ox = ix / 2.0;
    } else if (ix == 0.0 && std::abs(iz) == 2.0) {
        oz = iz / 2.0;
    }
    const Vec3d r(std::floor(p.x + ox) + 0.5, p.y, std::floor(p.z + oz) + 0.5);
    return isOpenTile(r) ? r : p;
}
