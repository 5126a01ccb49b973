// The world's side of input: what the in-game interface does not take
// becomes a pending action, a turn or a shopkeeper's panel; and picking,
// which finds the entity or the ground point under the cursor.
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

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

// The key that, with CTRL and without ALT, flips always-run ('R').
constexpr uint64_t kAlwaysRunKey = 0x52;

// A right button turns the player only beyond this (22.5 degrees) or while
// the player moves.
constexpr double kFacingTolerance = Entity::kPi / 8.0;

// The smaller turn between two facings, in [0, pi]. faceAngle may give a
// negative angle while the own facing is kept in [0, 2 pi): a plain
// difference would put a player facing north-west a full turn away from
// north-west and turn it again on every right click.
double turnBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), Entity::kTwoPi);
    return std::min(d, Entity::kTwoPi - d);
}

// The panel a keeper opens on a left press; None for every other entity.
enum class Panel { None, Shop, ShopKind2, ShopKind3, ShopKind4, Town, Guild, QuestGiver };

Panel panelOf(const Npc& npc) {
    switch (npc.getType()) {
        case 52:
        case 53:
            return Panel::Shop;
        case 54:
        case 55:
            return Panel::ShopKind2;
        case 56:
        case 57:
            return Panel::ShopKind3;
        case 58:
        case 59:
            return Panel::ShopKind4;
        case 60:
        case 61:
            return Panel::Town;
        case 62:
        case 63:
            return Panel::Guild;
        case 70:
        case 71:
        case 72:
            return Panel::QuestGiver;
        default:
            return Panel::None;
    }
}

void openPanel(GameUiPort& ui, Panel panel, const Npc& npc) {
    switch (panel) {
        case Panel::Shop:
            ui.openShopPanel();
            break;
        case Panel::ShopKind2:
            ui.openShopPanelKind2();
            break;
        case Panel::ShopKind3:
            ui.openShopPanelKind3();
            break;
        case Panel::ShopKind4:
            ui.openShopPanelKind4();
            break;
        case Panel::Town:
            ui.openTownPanel(npc.town);
            break;
        case Panel::Guild:
            ui.openGuildPanel();
            break;
        case Panel::QuestGiver:
            ui.openQuestGiver();
            break;
        case Panel::None:
            break;
    }
}

// A quest giver talks to its own town and to anyone where either side has
// no town.
bool talksTo(const Npc& questGiver, Town ownTown) {
    return questGiver.town == ownTown || questGiver.town == 0 || ownTown == 0;
}


// A held right button on open ground turns the player toward the event's
// point, unless the button attacks what is under the cursor (the frame's
// action step does that) or the player stands already facing it.
void faceUnlessAttacking(GameScreen& game, const MouseState& mouse) {
    bool dash = false;
    bool critical = false;
    if (game.chooseAttackTarget(game.entityUnderCursor(), dash, critical) != nullptr) {
        return;
    }
    const double angle = GameScreen::faceAngle(game.player.position, mouse.worldPoint);
    if (turnBetween(angle, game.player.facing) > kFacingTolerance || game.player.moving) {
        game.pendingAction = PendingAction::Face;
        game.walkTarget = mouse.worldPoint;
    }
}

// The entity under the cursor's position, or the ground point under it.
Vec3d pointUnderCursor(GameScreen& game, const Entity* under) {
    return under != nullptr ? under->position : game.terrainPointUnderCursor();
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
    // The own position is the server's: one far off the map gives the largest
    // budget, one that is not a number none (nor a walk, by its distance).
    const double steps = std::ceil(std::abs(walkTarget.x - player.position.x) / tile) +
                         std::ceil(std::abs(walkTarget.z - player.position.z) / tile);
    constexpr uint64_t kMostSteps = std::numeric_limits<uint64_t>::max();
    walkSteps = 0;
    if (steps >= static_cast<double>(kMostSteps)) {
        walkSteps = kMostSteps;
    } else if (steps >= 0.0) {
        walkSteps = static_cast<uint64_t>(steps);
    }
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

// Every slot holds the game-state lock for its whole run, the interface's
// handling included: hand-over and world entry replace the entities and the
// own player under that lock on the receive thread.

bool GameScreen::mouseDown(MouseState& mouse) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    markInputActivity();
    if (!mouse.leftDown) {
        castClickLatch = false;
    }
    if (ui->mouseDown(mouse)) {
        return true;
    }
    const bool leftPress = mouse.leftDown && !leftButtonDown;
    if (mouse.rightDown && !rightButtonDown) {
        player.clearPreparedSpell();
    }
    if (leftPress && !castClickLatch) {
        Entity* under = entityUnderCursor();
        if (player.spellReady) {
            pendingAction = PendingAction::CastSpell;
            walkTarget = pointUnderCursor(*this, under);
        } else if (player.isCharging()) {
            // A charging player stays where its spell is being charged.
        } else if (under == nullptr) {
            walkToPoint(terrainPointUnderCursor());
        } else if (const auto* npc = dynamic_cast<const Npc*>(under);
                   npc != nullptr && panelOf(*npc) != Panel::None) {
            const Panel panel = panelOf(*npc);
            if (panel != Panel::QuestGiver || talksTo(*npc, player.town)) {
                // Keepers do not talk to a player in battle mode.
                if (player.battleMode) {
                    battleModeRequest = true;
                }
                openPanel(*ui, panel, *npc);
            }
        } else {
            walkToPoint(under->position);
        }
    } else if (mouse.rightDown) {
        faceUnlessAttacking(*this, mouse);
    } else {
        leftButtonDown = mouse.leftDown;
        rightButtonDown = mouse.rightDown;
        return Screen::mouseDown(mouse);
    }
    leftButtonDown = mouse.leftDown;
    rightButtonDown = mouse.rightDown;
    return true;
}

bool GameScreen::mouseUp(MouseState& mouse) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    const bool handled = ui->mouseUp(mouse) || Screen::mouseUp(mouse);
    // A release over a dialog still ends the world's hold of the button.
    leftButtonDown = mouse.leftDown;
    rightButtonDown = mouse.rightDown;
    if (!mouse.leftDown) {
        castClickLatch = false;
    }
    return handled;
}

bool GameScreen::mouseWheel(MouseState& mouse, int notches) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    return ui->mouseWheel(mouse, notches) || Screen::mouseWheel(mouse, notches);
}

bool GameScreen::mouseMove(MouseState& mouse) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    markInputActivity();
    if (ui->mouseMove(mouse)) {
        return true;
    }
    leftButtonDown = mouse.leftDown;
    rightButtonDown = mouse.rightDown;
    if (mouse.rightDown) {
        faceUnlessAttacking(*this, mouse);
        return true;
    }
    if (mouse.leftDown && !castClickLatch) {
        const Vec3d point = pointUnderCursor(*this, entityUnderCursor());
        if (player.spellReady) {
            pendingAction = PendingAction::CastSpell;
            walkTarget = point;
        } else if (!player.isCharging()) {
            // The player follows the cursor while the button is held.
            walkToPoint(point);
        }
        return true;
    }
    return Screen::mouseMove(mouse);
}

bool GameScreen::doubleClick(MouseState& mouse) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    castClickLatch = false;
    return ui->doubleClick(mouse) || Screen::doubleClick(mouse);
}

bool GameScreen::keyDown(uint64_t key, KeyState& keys) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    if (ui->keyDown(key, keys)) {
        return true;
    }
    if (key == kAlwaysRunKey && keys[vk::Control] && !keys[vk::Menu]) {
        alwaysRun = !alwaysRun;
        return true;
    }
    return Screen::keyDown(key, keys);
}

bool GameScreen::keyUp(uint64_t key, KeyState& keys) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    // Releases skip the interface and reach the base screen's key handling
    // as presses do.
    return Screen::keyDown(key, keys);
}

bool GameScreen::charTyped(char c, KeyState& keys) {
    const std::lock_guard<OrderedMutex> lock(gameStateMutex);
    return ui->charTyped(c, keys) || Screen::charTyped(c, keys);
}
