// Drawing the world: terrain, ground items, the entities by distance within
// the detail level's limit, fading corpses and invisible creatures; the
// cursor's model and the name label of the entity under it; and the
// entities' motion with the fire and rain ambience of each frame.
#include "gfx/gl_window.h"
#include "gfx/shader_mgr.h"
#include "scene/environment.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/entity.h"

void GameScreen::draw() {
    firstFrameSetUp();
    if (inWorld) {
        environment->update(camera);
        if (terrain != nullptr) {
            terrain->setHoveredObjectId(static_cast<int32_t>(window->pickedObjId));
            terrain->draw(*camera);
        }
        groundItemGfx.draw();
        player.draw();
        if (terrain != nullptr) {
            terrain->drawHoveredObject();
        }
        environment->draw();
    }
    Screen::draw();
    if (!ShaderMgr::instance()->inShadowPass) {
        releaseFrameLock();
    }
    ui->draw();
}

void GameScreen::drawOverlay() {
    Screen::drawOverlay();
    ui->drawOverlay();
}

void GameScreen::updateEntities() {}
