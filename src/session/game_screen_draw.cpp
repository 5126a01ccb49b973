// Drawing the world: terrain, ground items, the entities by distance within
// the detail level's limit, fading corpses and invisible creatures; the
// cursor's model and the name label of the entity under it; and the
// entities' motion with the fire and rain ambience of each frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <map>
#include <mutex>

#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/light_mgr.h"
#include "gfx/shader_mgr.h"
#include "gfx/text_gfx.h"
#include "scene/environment.h"
#include "scene/terrain.h"
#include "session/game_screen.h"
#include "world/entity.h"
#include "world/player.h"

namespace {

// An entity whose position lies farther than this outside a frustum plane
// is not drawn: the margin keeps a creature whose feet just left the view
// but whose body still shows.
constexpr double kCullMargin = 4.0;
// A fading corpse goes from full alpha to a tenth over its last seconds.
constexpr double kFadeSeconds = 3.0;
// Within this many units of a fire its crackle plays; checked once a second.
constexpr double kFireReach = 12.0;
constexpr double kFireCheckPeriod = 1.0;
constexpr double kRainAudible = 0.001;
// The diffuse colour of the light over a player who carries one.
constexpr double kPlayerLight[4] = {1.5, 1.5, 1.5, 1.0};

// What a detail level draws: the environment's and the models' detail, the
// map objects from the low-detail table, and how many entities at most.
struct DetailRow {
    void (Environment::*environment)();
    void (*models)();
    bool lowDetailObjects;
    uint64_t drawLimit;
};

// Level 1 picks the low row and level 2 the medium row. Every other value, including 0, 3 or a
// negative level, falls through to the high row and its 1000-entity limit.
const DetailRow& detailRow(int level) {
    static const DetailRow low{&Environment::setLowDetail, &ModelAccess::setLowDetail, true, 10};
    static const DetailRow medium{&Environment::setMediumDetail, &ModelAccess::setMediumDetail,
                                  false, 50};
    static const DetailRow high{&Environment::setHighDetail, &ModelAccess::setHighDetail, false,
                                1000};
    return level == 1 ? low : level == 2 ? medium : high;
}

// The label's colours, inline colour codes made once.
struct LabelColours {
    // The colour codes are built once, on the first call to labelColours, through the
    // function-local static. Label building then reuses the strings instead of formatting them
    // again.
    std::string guild = colorCode(128, 128, 128, 255);
    std::string friendly = colorCode(71, 138, 71, 255);
    std::string enemy = colorCode(102, 2, 4, 255);
    std::string neutral = colorCode(20, 20, 204, 255);
    std::string hidden = colorCode(102, 0, 204, 255);
    std::string partied = colorCode(106, 13, 173, 255);
};

const LabelColours& labelColours() {
    static const LabelColours colours;
    return colours;
}

// The six frustum planes at unit length, so that the cull of an entity is
// six dot products: distances are negative outside.
struct UnitPlanes {
    // Each plane is divided by the length of its normal. The dot product minus the offset then
    // becomes a distance in world units, so kCullMargin is measured in those units. For example, a
    // normal (0,0,2) with d 4 becomes (0,0,1) with offset 2.
    explicit UnitPlanes(const Camera& camera) {
        for (size_t i = 0; i < normals.size(); ++i) {
            const Plane& plane = camera.planes[i];
            const double length = plane.normal.length();
            normals[i] = plane.normal / length;
            offsets[i] = plane.d / length;
        }
    }
    // Returns true at the first plane that puts p more than the margin on its negative side. A
    // point 3.9 units behind a plane still counts as in view.
    [[nodiscard]] bool outsideView(const Vec3d& p) const {
        for (size_t i = 0; i < normals.size(); ++i) {
            if (normals[i].dot(p) - offsets[i] < -kCullMargin) {
                return true;
            }
        }
        return false;
    }
    std::array<Vec3d, 6> normals;
    std::array<double, 6> offsets{};
};

// Invisible entities are drawn last, after everything they may show through
// to, in order of position (z, then x, then y); one per exact point. The
// order is total (a coordinate that is not a number cannot upset the set).
struct PositionOrder {
    // std::strong_order gives doubles a total order, so NaN has a fixed place and -0 and +0 are
    // different keys. Only points equal in all three coordinates compare equal, and a map insert
    // then replaces the earlier entity.
    bool operator()(const Vec3d& a, const Vec3d& b) const {
        for (const auto& [u, v] : {std::pair{a.z, b.z}, std::pair{a.x, b.x}, std::pair{a.y, b.y}}) {
            const std::strong_ordering order = std::strong_order(u, v);
            if (order != 0) {
                return order < 0;
            }
        }
        return false;
    }
};

}  // namespace

// The entity is hostile whenever its own flag is set. It is also hostile when both towns are
// nonzero and differ, unless the own player is confused. For example, towns 1 and 2 give true, but
// only the flag counts while confused.
bool isHostileTo(const Entity& entity, const Player& own) {
    const bool otherTown =
        entity.town != 0 && own.town != 0 && entity.town != own.town && !own.isConfused();
    return otherTown || entity.hostile;
}

// Builds the label text line by line: the name, a guild line for players, the side line, a party
// tag, then the attribute. The returned partyMember points into party->members, so it is valid
// only while that party list lives.
EntityLabel entityLabel(const Entity& entity, const Player& own, const AesPartyListMsg* party) {
    const LabelColours& colours = labelColours();
    EntityLabel label;
    std::string& text = label.text;
    text = entity.getName();
    if (const auto* player = dynamic_cast<const Player*>(&entity)) {
        const std::string guild = player->getGuildName();
        if (!guild.empty()) {
            text += "\n" + colours.guild + guild +
                    (player->isGuildMaster ? " guildmaster" : " member");
        }
    }
    if (!own.isConfused() || entity.hostile) {
        if (entity.town == 1 || entity.town == 2) {
            // 3 - town swaps 1 and 2. So an entity of town 1 is an enemy town when own.town is 2,
            // and own town 0 never matches.
            const bool enemyTown = own.town == 3 - entity.town;
            // Precedence goes enemy colour first, then friendly for the same town, then neutral.
            // An own player with the hostile flag therefore sees every town-1 and town-2 entity in
            // the enemy colour.
            const std::string& colour = enemyTown || entity.hostile || own.hostile ? colours.enemy
                                        : own.town == entity.town ? colours.friendly
                                                                  : colours.neutral;
            text += "\n" + colour + entity.getSideName();
            if (entity.hostile) {
                text += " Criminal";
            }
        } else if (entity.town == 0) {
            text += entity.hostile ? colours.enemy + "\n(Enemy)"
                                   : colours.neutral + "\n" + entity.getSideName();
        }
    } else {
        text += "\n" + colours.hidden + "????";
    }
    if (party != nullptr) {
        const std::string name = entity.getName();
        const auto member =
            std::find_if(party->members.begin(), party->members.end(),
                         [&](const PartyMember& m) { return m.memberName == name; });
        if (member != party->members.end()) {
            text += colours.partied + " (Partied)";
            label.partyMember = &*member;
        }
    }
    const std::string attribute = entity.getAttributeName();
    if (!attribute.empty()) {
        text += "\n" + attribute;
    }
    return label;
}

// The result starts from the hover and battle choice, which sets the colour and spin. Charging
// overrides everything, and holding an item overrides the rest. With no entity under the cursor
// and no battle mode, the plain or ground-item cursor replaces it.
CursorChoice chooseCursor(const CursorSituation& s) {
    CursorChoice choice;
    if (s.overEntity) {
        if (s.hostile) {
            choice = s.battleMode ? CursorChoice{CursorShape::Battle, {1.0, 0.5, 0.5}, 2.8}
                                  : CursorChoice{CursorShape::Hostile, {1.0, 1.0, 1.0}, 3.0};
        } else {
            choice = s.battleMode ? CursorChoice{CursorShape::Battle, {0.6, 0.6, 1.0}, 2.5}
                                  : CursorChoice{CursorShape::Normal, {1.5, 1.5, 1.5}, 0.0};
        }
    } else if (s.battleMode) {
        choice = CursorChoice{CursorShape::Battle, {0.8, 0.8, 1.0}, 2.0};
    }
    // A new model comes in white.
    if (s.charging) {
        return CursorChoice{CursorShape::Charging, {1.0, 1.0, 1.0}, 0.0};
    }
    if (s.holdingItem) {
        return CursorChoice{CursorShape::Holding, {1.0, 1.0, 1.0}, 0.0};
    }
    if (!s.overEntity && !s.battleMode) {
        if (!s.overGroundItem) {
            return CursorChoice{CursorShape::Normal, {1.0, 1.0, 1.0}, 0.0};
        }
        // The two ground-item models take turns every quarter second.
        const bool odd = std::fmod(std::floor(s.worldSeconds * 4.0), 2.0) != 0.0;
        // Example: worldSeconds 1.3 gives floor(5.2) = 5, and fmod(5, 2) = 1, so the alternate
        // model shows. At 1.1 the value is 4, so the first model shows.
        return CursorChoice{odd ? CursorShape::GroundItemAlt : CursorShape::GroundItem,
                            {1.0, 1.0, 1.0},
                            0.0};
    }
    return choice;
}

// The own player enters first at distance 0, and is never skipped as admin-invisible. The stable
// sort keeps it ahead of any other entity at distance 0, and ties keep their vector order. Nearest
// entities are taken until limit of them are in view, and culled entities use up none of the
// limit.
void entitiesInView(Entity& own, const std::vector<std::unique_ptr<Entity>>& entities,
                    const Camera& camera, uint64_t limit, std::vector<Entity*>& inView) {
    inView.clear();
    std::vector<std::pair<double, Entity*>> order;
    order.reserve(entities.size() + 1);
    order.emplace_back(0.0, &own);
    for (const auto& entity : entities) {
        if (!entity->isAdminInvisible()) {
            order.emplace_back(entity->distanceToEntity(own), entity.get());
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const UnitPlanes planes(camera);
    for (const auto& [key, entity] : order) {
        // With a limit of 0 the result is empty, not even the own player.
        if (inView.size() >= limit) {
            break;
        }
        if (!planes.outsideView(entity->position)) {
            inView.push_back(entity);
        }
    }
}

// The order of steps matters. Opaque entities are drawn before fading corpses, and invisible ones
// come last so they blend over everything drawn behind them. The hovered object and environment
// effects are drawn on top.
void GameScreen::draw() {
    firstFrameSetUp();
    if (cursorLight != nullptr) {
        // The carried light hangs 6 units above the player. Without a light only the diffuse
        // colour is zeroed, and the ambient is zeroed in both cases.
        if (player.lightTimeLeft() > 0) {
            cursorLight->position = player.position + Vec3d(0.0, 6.0, 0.0);
            std::copy(std::begin(kPlayerLight), std::end(kPlayerLight), cursorLight->diffuse);
        } else {
            std::fill(std::begin(cursorLight->diffuse), std::end(cursorLight->diffuse), 0.0);
        }
        std::fill(std::begin(cursorLight->ambient), std::end(cursorLight->ambient), 0.0);
    }
    const DetailRow& detail = detailRow(ui->detailLevel());
    if (environment != nullptr) {
        (environment->*detail.environment)();
    }
    if (terrain != nullptr) {
        terrain->setLowDetailModels(detail.lowDetailObjects);
    }
    detail.models();
    entitiesDrawn = 0;
    // draw also runs for the shadow pass. Only the main pass removes corpses and releases the
    // frame lock, so neither happens twice in one frame.
    const bool mainPass = !ShaderMgr::instance()->inShadowPass;
    if (inWorld) {
        std::vector<Entity*> inView;
        entitiesInView(player, entities, *camera, detail.drawLimit, inView);
        environment->update(camera);
        if (terrain != nullptr) {
            terrain->setHoveredObjectId(static_cast<int32_t>(window->pickedObjId));
            terrain->draw(*camera);
        }
        groundItemGfx.draw();
        // While the own player has an illusion, every entity in view is drawn with the model of
        // illusionAppearance. Null lets each entity use its own model.
        ModelAccess* look = player.hasIllusion() ? &illusionAppearance.model : nullptr;
        // A later invisible entity on the same point takes the earlier one's place.
        std::map<Vec3d, Entity*, PositionOrder> invisible;
        for (Entity* entity : inView) {
            if (entity->isInvisible()) {
                invisible[entity->position] = entity;
            } else {
                entity->drawWithModel(look);
                ++entitiesDrawn;
            }
        }
        const double now = worldClock.getSeconds();
        // Fading corpses fill only the room that entities in view left under the limit. For
        // example, a limit of 10 with 8 in view draws at most the first 2 corpses of the deque.
        for (uint64_t j = 0; inView.size() + j < detail.drawLimit && j < fadingEntities.size();
             ++j) {
            FadingEntity& fading = fadingEntities[j];
            // The value is 0 three seconds before the end, 0.5 at 1.5 seconds before and 1 at the
            // end. It is negative earlier than that.
            fading.entity->setFade(1.0 - (fading.end - now) / kFadeSeconds);
            fading.entity->draw();
            ++entitiesDrawn;
        }
        // At most one a frame, so two corpses due together go on two frames:
        // only the main pass deletes (the shadow pass draws the same frame).
        if (mainPass && !fadingEntities.empty() && now >= fadingEntities.front().end) {
            std::unique_ptr<Entity> gone = std::move(fadingEntities.front().entity);
            fadingEntities.pop_front();
            retireEntity(std::move(gone), false);
        }
        for (const auto& [position, entity] : invisible) {
            entity->drawWithModel(look);
            ++entitiesDrawn;
        }
        if (terrain != nullptr) {
            terrain->drawHoveredObject();
        }
        environment->draw();
    }
    Screen::draw();
    if (mainPass) {
        releaseFrameLock();
    }
    ui->draw();
}

// gameStateMutex is held while world state is read and the cursor is chosen. It is released before
// the interface's overlay is drawn.
void GameScreen::drawOverlay() {
    std::unique_lock<OrderedMutex> lock(gameStateMutex);
    const Vec3d point = terrainPointUnderCursor();
    const double cellX = std::floor(point.x);
    const double cellZ = std::floor(point.z);
    const auto onCell = [&](const Vec3d& p) {
        // Comparing floored coordinates with a 0.5 tolerance means the point lies in the same
        // integer cell as the cursor.
        return std::abs(std::floor(p.x) - cellX) < 0.5 && std::abs(std::floor(p.z) - cellZ) < 0.5;
    };
    const auto item = std::find_if(groundItemPositions.begin(), groundItemPositions.end(), onCell);
    const auto itemIndex = static_cast<size_t>(item - groundItemPositions.begin());
    // The index must also fall inside groundItems, because the positions list can be longer than
    // the items list.
    const bool overGroundItem = item != groundItemPositions.end() && itemIndex < groundItems.size();
    ui->setCursorItem(overGroundItem ? &groundItems[itemIndex] : nullptr);

    Screen::drawOverlay();
    cursorModel.setColourRgb(1.0, 1.0, 1.0);

    Entity* const entity = entityUnderCursor();
    CursorSituation situation;
    situation.overEntity = entity != nullptr;
    situation.battleMode = player.battleMode;
    situation.charging = player.isCharging();
    situation.holdingItem = ui->isHoldingItem();
    situation.overGroundItem = overGroundItem;
    situation.worldSeconds = worldClock.getSeconds();
    if (entity != nullptr) {
        situation.hostile = isHostileTo(*entity, player);
        // r is the camera's right vector and u the up vector perpendicular to the view. The label
        // sits 1.5 units to the right of the entity, and the bars are laid along r and u.
        const Vec3d d = camera->target - camera->eye;
        const Vec3d side = d.cross(camera->up);
        const Vec3d r = side.normalized();
        const Vec3d u = side.cross(d).normalized();
        const Vec3d& p = entity->position;
        nameLabel.setAnchorRaised(p + r * 1.5, 4.0, 3.0);
        nameLabel.vAlign = 0;
        const EntityLabel label = entityLabel(*entity, player, partyList.get());
        if (!entity->isMiningRock()) {
            nameLabel.setText(label.text);
            nameLabel.draw(camera);
        }
        if (const PartyMember* member = label.partyMember) {
            // There is one bar each for HP, MP and SP, each 0.075 further along r. A bar is
            // cropped to its level divided by 255, so a level of 128 shows about half of it and
            // 255 shows all of it.
            const uint8_t levels[3] = {member->hpLevel, member->mpLevel, member->spLevel};
            for (size_t k = 0; k < partyVitalBars.size(); ++k) {
                Image2dGfx& bar = partyVitalBars[k];
                const double offset = 0.075 * static_cast<double>(k);
                const Vec3d inner = p - r * (0.625 - offset);
                bar.setCropRect(0.0f, 0.0f, static_cast<float>(levels[k]) / 255.0f, 1.0f);
                bar.placeInWorld(p - r * (0.7 - offset), inner, inner + u * 1.4);
                bar.draw();
            }
        }
    }
    const CursorChoice choice = chooseCursor(situation);
    // The array is indexed by the numeric value of choice.shape, so its order must follow the
    // order of the CursorShape values.
    ModelAccess* const models[] = {&normalCursor,  &hostileCursor,    &battleCursor,
                                   &chargingCursor, &holdingCursor,   &groundItemCursor,
                                   &groundItemCursorAlt};
    cursorModel.setModelFrom(*models[static_cast<size_t>(choice.shape)]);
    cursorModel.setColourRgb(choice.colour[0], choice.colour[1], choice.colour[2]);
    setCursorSpin(choice.spin);
    lock.unlock();
    ui->drawOverlay();
}

// Motion updates on every call. The fire check runs at most once per kFireCheckPeriod, while rain
// is checked on every call. Both ambient loops stop while sound is disabled.
void GameScreen::updateEntities() {
    for (const auto& entity : entities) {
        entity->updateMotion();
    }
    if (environment == nullptr) {
        return;
    }
    const double now = worldClock.getSeconds();
    // nextAmbientCheck is set even when nothing changes, so a fire coming into reach is noticed up
    // to a second late.
    if (now >= nextAmbientCheck) {
        if (environment->distanceToNearestFire(player.position) < kFireReach && soundEnabled) {
            if (!fireAmbient.isPlaying()) {
                fireAmbient.play(true, 1.0f);
            }
        } else if (fireAmbient.isPlaying()) {
            fireAmbient.stop();
        }
        nextAmbientCheck = now + kFireCheckPeriod;
    }
    if (environment->getRainLevel() > kRainAudible && soundEnabled) {
        if (!rainAmbient.isPlaying()) {
            rainAmbient.play(true, 1.0f);
        }
    } else if (rainAmbient.isPlaying()) {
        rainAmbient.stop();
    }
}
