/*
 * Drives the in-world frame. update sends due resends, takes the game-state lock unless the frame
 * already holds it, then applies other threads' inbox work, queued server messages, the pending
 * action, entity movement, the camera, the interface and the distance purge. The lock normally
 * stays held for the main-pass draw to release. While the window is minimised, update does the
 * draw's non-drawing work itself and releases the lock. build must run once first to set up
 * cursors, ground icons and party bars, and a process-wide ring of recent message ids filters
 * duplicates for the receive thread.
 */
#include "session/game_screen.h"

#include <algorithm>
#include <iostream>

#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/shader_mgr.h"
#include "net/udp_socket.h"
#include "scene/environment.h"
#include "scene/terrain.h"
#include "world/entity.h"
#include "world/npc.h"

// Starts zero-filled; index 0 holds the newest id, and older ids move toward the end.
std::array<int32_t, 100> recentMessageIds{};

namespace {

// The camera follows the player from this height, distance and pitch
// (65 degrees), looking north, every frame whatever the input did.
const Vec3d kCameraLift(0, 0, 1.5);
constexpr double kCameraDistance = 14.0;
constexpr double kCameraPitch = 1.1344640137963142;
// Entities farther than this many tiles are dropped every 30 s of world
// time; shopkeepers and quest givers stay.
constexpr double kPurgeDistance = 20.0;
constexpr double kPurgePeriod = 30.0;
constexpr int kPartyBarImage = 349;

// Only an Npc whose type lies in 52..63 or 70..72 is kept; players and every other entity class go
// when far.
bool survivesPurge(const Entity& entity) {
    const auto* npc = dynamic_cast<const Npc*>(&entity);
    if (npc == nullptr) {
        return false;
    }
    const auto type = npc->getType();
    return (type >= 52 && type <= 63) || (type >= 70 && type <= 72);
}

}  // namespace

// Searches all 100 entries linearly. Example: the ring reads 5,4,3,... and n = 7. 7 is not found,
// so every entry moves one place back, the last is lost, and the ring reads 7,5,4,...
bool isDuplicateMessageId(int32_t n) {
    if (std::find(recentMessageIds.begin(), recentMessageIds.end(), n) != recentMessageIds.end()) {
        return true;
    }
    std::move_backward(recentMessageIds.begin(), recentMessageIds.end() - 1, recentMessageIds.end());
    recentMessageIds[0] = n;
    return false;
}

// Afterwards every entry equals n, so n tests as a duplicate until 100 newer ids have pushed it
// out.
void fillRecentMessageIds(int32_t n) {
    recentMessageIds.fill(n);
}

GameScreen::GameScreen(Camera* camera_, GlWindow* window_, Screen* returnTo)
    : Screen(camera_, window_),
      returnScreen(returnTo),
      socket(&loginSocket),
      illusionAppearance(player),
      ui(makeGameUi(*this, camera_, window_, player)) {
    nameLabel.setFixedSize(0.4);
    // Each line starts at the left edge of the label.
    nameLabel.hAlign = 2;
}

// The stop flag is raised before join so the receive loop can see it and return; a held frame lock
// is then given back.
GameScreen::~GameScreen() {
    if (receiveThreadHandle) {
        std::cerr << "GScreen: waiting for thread" << std::endl;
        stopReceiveThread = true;
        receiveThreadHandle->join();
        receiveThreadHandle.reset();
    }
    releaseFrameLock();
}

void GameScreen::build() {
    Screen::build();
    ui->build();
    environment = Environment::instance();
    normalCursor.setModelFrom(cursorModel);
    hostileCursor.setModelId(71);
    chargingCursor.setModelId(68);
    battleCursor.setModelId(69);
    holdingCursor.setModelId(64);
    groundItemCursor.setModelId(67);
    groundItemCursorAlt.setModelId(66);
    // Each cursor is initialised only after its model was chosen above.
    for (ModelAccess* cursor : {&normalCursor, &hostileCursor, &chargingCursor, &battleCursor,
                                &holdingCursor, &groundItemCursor, &groundItemCursorAlt}) {
        cursor->initialize();
    }
    illusionAppearance.prepareDraw();
    groundItemGfx.initialize();
    groundItemGfx.lit = true;
    // One tint per bar, rows in bar order: reddish, bluish and greenish over the same image.
    const float colours[3][4] = {{1, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}, {0.5f, 1, 0.5f, 1}};
    for (size_t i = 0; i < partyVitalBars.size(); ++i) {
        partyVitalBars[i].setImage(kPartyBarImage);
        partyVitalBars[i].setColor(colours[i][0], colours[i][1], colours[i][2], colours[i][3]);
    }
}

void GameScreen::update() {
    Screen::update();
    resendReliable();
    // A frame whose main-pass draw did not run (a test driving update
    // alone) still holds the lock.
    if (!frameLockHeld) {
        gameStateMutex.lock();
        frameLockHeld = true;
    }
    // Other threads' work is applied first, so the message pump and the action step see it in this
    // frame.
    inbox.drain();
    messagePump();
    executeAction();
    updateEntities();
    // The camera is set after the action and movement steps, from the position they left.
    followWithCamera();
    ui->update();
    purgeDistantEntities();
    window->setShadowsEnabled(ui->shadowsActive());
    // Not minimised: the frame returns still holding the lock, for the main-pass draw to release.
    if (window->notMinimised) {
        return;
    }
    // No draw follows while the window is minimised. What the draw does for
    // the world besides drawing happens here instead, so that the world
    // clock runs and finished effects and corpses go (every corpse that is
    // due: none is drawn that would pace them), and the lock goes back now.
    firstFrameSetUp();
    if (inWorld) {
        environment->update(camera);
        const double now = worldClock.getSeconds();
        // Retires from the front while the front's end has passed; the first entry whose end is
        // still ahead stops the loop.
        while (!fadingEntities.empty() && now >= fadingEntities.front().end) {
            // The entity is moved out before pop_front destroys its slot; retireEntity with false
            // then deletes it rather than fading it again.
            std::unique_ptr<Entity> gone = std::move(fadingEntities.front().entity);
            fadingEntities.pop_front();
            retireEntity(std::move(gone), false);
        }
    }
    releaseFrameLock();
}

void GameScreen::followWithCamera() {
    camera->setTarget(player.position + kCameraLift);
    camera->setDistance(kCameraDistance);
    camera->setPitch(kCameraPitch);
    camera->setYaw(0.0);
}

void GameScreen::purgeDistantEntities() {
    const double now = worldClock.getSeconds();
    // Strictly more than a period must pass. Example: lastPurgeTime 0 and now 30.0 gives no purge;
    // now 30.1 purges and stamps 30.1.
    if (now - lastPurgeTime <= kPurgePeriod) {
        return;
    }
    dropEntitiesIf([&](const Entity& entity) {
        return !survivesPurge(entity) && player.distanceToEntity(entity) > kPurgeDistance;
    });
    // Stamped only after a purge, so the next one waits another full period.
    lastPurgeTime = now;
}

void GameScreen::releaseFrameLock() {
    if (frameLockHeld) {
        frameLockHeld = false;
        gameStateMutex.unlock();
    }
}

// The world clock ticks on every call. Each pending flag is cleared after its work, so that work
// runs once until the flag is set again.
void GameScreen::firstFrameSetUp() {
    worldClock.tick();
    if (environmentInitPending) {
        environment->init(&worldClock, terrain);
        environmentInitPending = false;
    }
    if (playerPreparePending) {
        player.prepareDraw();
        playerPreparePending = false;
    }
    if (entitiesNeedPrepare) {
        for (const auto& entity : entities) {
            entity->prepareDraw();
        }
        entitiesNeedPrepare = false;
    }
    if (readyForInitPending) {
        AesReadyForInitMsg ready(readyForInitText, readyForInitNumber);
        // Five retries, unencrypted.
        sendMsg(ready, 5, false);
        readyForInitPending = false;
    }
}

void GameScreen::messagePump() {
    forEachQueue(queues, [this](auto& queue, const QueueInfo&) {
        // Applying and clearing happen under one hold of the queue's lock, so nothing appended
        // under that lock can be cleared unapplied.
        const std::lock_guard<OrderedMutex> lock(queue.mutex);
        for (auto& msg : queue.messages) {
            handleMessage(msg);
        }
        if (!queue.messages.empty()) {
            afterQueue(queue.messages);
        }
        queue.messages.clear();
    });
    // While connectionLost stays raised, the warning repeats at most once per 0.5 s, since the
    // timer restarts each time.
    if (connectionLost && lostMessageTimer.getSeconds() > 0.5) {
        ui->addSystemMessage("May have lost connection to server...");
        lostMessageTimer.restart();
    }
    // Set on every frame while the connection is dead.
    if (connectionDead) {
        window->pendingScreen = returnScreen;
    }
}

void GameScreen::onButtonClicked(LabelGfx* /*widget*/) {}

bool GameScreen::onEnterPressed() {
    return false;
}

int32_t GameScreen::mapMusicFor(int mapId) {
    switch (mapId) {
        case 0:
            return 323;
        case 2:
        case 5:
        case 6:
        case 8:
        case 10:
        case 12:
        case 14:
        case 16:
            return 324;
        case 1:
        case 3:
        case 4:
        case 7:
        case 9:
        case 11:
        case 13:
        case 15:
            return 1;
        case 17:
        case 18:
        case 19:
        case 20:
            return 325;
        case 21:
            return 326;
        case 28:
        case 30:
        case 32:
            return 328;
        case 29:
        case 31:
        case 33:
            return 329;
        case 34:
            return 330;
        default:
            // Ids 22..27 give 327. Any other unlisted id, negative or above 34, gives 0. Example:
            // 25 gives 327, 35 gives 0.
            return mapId >= 22 && mapId <= 27 ? 327 : 0;
    }
}
