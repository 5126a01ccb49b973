// The world's side of input: what the in-game interface does not take
// becomes a pending action, a turn or a shopkeeper's panel; and picking,
// which finds the entity or the ground point under the cursor.
#include <cmath>
#include <limits>

#include "core/ray.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "platform/window/virtual_keys.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/entity.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

// Nearer than this to the ground point under the cursor an entity is under
// the cursor even when its model was not hit.
constexpr double kPickRadius = 0.5;

// Hair and worn pieces of a player have pick ids of their own.
bool hasPickId(const Entity& entity, uint32_t id) {
    if (const auto* player = dynamic_cast<const Player*>(&entity)) {
        return player->isPickId(static_cast<int32_t>(id));
    }
    return entity.pickId == id;
}

}  // namespace

Vec3d GameScreen::terrainPointUnderCursor() const {
    if (cursorPointOverride) {
        return *cursorPointOverride;
    }
    if (terrain == nullptr) {
        return {};
    }
    const MouseState& mouse = window->mouse;
    const Vec3d direction =
        camera->farPlanePoint(mouse.x, mouse.y) - camera->nearPlanePoint(mouse.x, mouse.y);
    return terrain->intersectRay(Ray(mouse.worldPoint, direction));
}

Entity* GameScreen::entityUnderCursor() {
    const Vec3d point = terrainPointUnderCursor();
    const uint32_t id = window->pickedObjId;
    if (hasPickId(player, id)) {
        return &player;
    }
    Entity* candidate = nullptr;
    double best = 999.9;
    const double ownDistance = player.distanceTo(point);
    if (ownDistance <= kPickRadius) {
        candidate = &player;
        best = ownDistance;
    }
    for (const auto& entity : entities) {
        if (hasPickId(*entity, id)) {
            return entity.get();
        }
        const double distance = entity->distanceTo(point);
        if (distance < kPickRadius && distance < best) {
            candidate = entity.get();
            best = distance;
        }
    }
    for (const auto& fading : fadingEntities) {
        if (hasPickId(*fading.entity, id)) {
            return fading.entity.get();
        }
        if (candidate == nullptr && fading.entity->distanceTo(point) < kPickRadius) {
            candidate = fading.entity.get();
        }
    }
    return candidate;
}

double GameScreen::faceAngle(const Vec3d& from, const Vec3d& to) {
    Vec3d d = to - from;
    d.y = 0.0;
    const double length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length > 0.0) {
        d.x /= length;
        d.z /= length;
    }
    if (d.z == 0.0) {
        return d.x > 0.0 ? Entity::kPi / 2.0 : 3.0 * Entity::kPi / 2.0;
    }
    const double step = Entity::kPi / 4.0;
    return std::round(std::atan2(d.x, d.z) / step) * step;
}

void GameScreen::walkToPoint(const Vec3d& point) {
    if (player.isHeld() || player.isParalyzed() || pendingAction > PendingAction::Walk ||
        terrain == nullptr) {
        return;
    }
    Vec3d goal = point;
    if (player.isMovementReversed()) {
        goal.x = 2.0 * player.position.x - goal.x;
        goal.z = 2.0 * player.position.z - goal.z;
    }
    walkTarget = terrain->getSquareCentre(goal.x, goal.z);
    const double tile = terrain->getStride();
    walkSteps = static_cast<uint64_t>(std::ceil(std::abs(walkTarget.x - player.position.x) / tile) +
                                      std::ceil(std::abs(walkTarget.z - player.position.z) / tile));
    if (player.distanceTo(walkTarget) >= tile / 2.0) {
        pendingAction = PendingAction::Walk;
    }
}

void GameScreen::walkToMapPoint(const Vec3d& point) {
    walkToPoint(point);
}

Entity* GameScreen::chooseAttackTarget(Entity* entity, bool& dash, bool& critical) {
    dash = false;
    critical = false;
    if (entity == nullptr) {
        return nullptr;
    }
    const KeyState& keys = window->keys;
    const bool ctrlOnly = keys[vk::Control] && !keys[vk::Menu];
    const bool friendlyAllowed = !ui->ctrlGuard() || ctrlOnly;
    const bool button = (window->mouse.leftDown || window->mouse.rightDown) && !castClickLatch;
    const double distance = entity->distanceToEntity(player);
    const auto dashes = [&] {
        return player.isWeaponAboveFullSkill() && player.isRunning() && window->mouse.leftDown &&
               !castClickLatch && distance < player.getAttackRange(false) + 1.5;
    };
    bool inRange = false;
    if (player.canCriticalAttack() && keys[vk::Menu]) {
        if (distance < player.getCriticalRange()) {
            inRange = true;
            critical = true;
        } else if (friendlyAllowed && dashes()) {
            inRange = true;
            dash = true;
        }
    } else if (distance < player.getAttackRange(false)) {
        inRange = true;
    } else if (friendlyAllowed && dashes()) {
        inRange = true;
        dash = true;
    }
    const bool enemyTown = dynamic_cast<const Player*>(entity) != nullptr &&
                           ((player.town == 1 && entity->town == 2) ||
                            (player.town == 2 && entity->town == 1)) &&
                           !player.isConfused();
    const bool attackable = enemyTown || friendlyAllowed || entity->hostile;
    if (inRange && button && entity != &player && (!entity->isDead() || friendlyAllowed) &&
        attackable) {
        return entity;
    }
    dash = false;
    critical = false;
    return nullptr;
}

// Input slots: filled in with the world's input handling.
bool GameScreen::mouseDown(MouseState& mouse) {
    return Screen::mouseDown(mouse);
}

bool GameScreen::mouseUp(MouseState& mouse) {
    return Screen::mouseUp(mouse);
}

bool GameScreen::mouseWheel(MouseState& mouse, int notches) {
    return Screen::mouseWheel(mouse, notches);
}

bool GameScreen::mouseMove(MouseState& mouse) {
    return Screen::mouseMove(mouse);
}

bool GameScreen::doubleClick(MouseState& mouse) {
    return Screen::doubleClick(mouse);
}

bool GameScreen::keyDown(uint64_t key, KeyState& keys) {
    return Screen::keyDown(key, keys);
}

bool GameScreen::keyUp(uint64_t key, KeyState& keys) {
    return Screen::keyUp(key, keys);
}

bool GameScreen::charTyped(char c, KeyState& keys) {
    return Screen::charTyped(c, keys);
}
