/*
 * Draws one entity each frame: its model through the current draw handle, and up to three overhead
 * labels (damage number, cast text, chat text) that rise from the feet and grow as they age. A
 * const method builds each label as an OverheadText value from a timer and a text. drawLabel then
 * hands it to one of three shared renderers, which prepareDraw creates once. draw() changes the
 * handle's alpha, blend, colour and rotation for invisibility, freezing and facing, and restores
 * them after drawing. drawWithModel runs the same drawing on another handle, then points
 * drawHandle back at the entity's own model.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/shader_mgr.h"
#include "gfx/variable_size_text_gfx.h"
#include "models/model_mgr.h"
#include "world/entity.h"

namespace {

// The three renderers every entity shares, made by the first prepareDraw
// and kept for the life of the process (main thread only).
VariableSizeTextGfx* damageTextGfx = nullptr;
VariableSizeTextGfx* castTextGfx = nullptr;
VariableSizeTextGfx* chatTextGfx = nullptr;

// Model ids of the two body models; draw hides either one when it is shown below kBodyShowsAlpha.
constexpr int kMaleBodyModel = 147;
constexpr int kFemaleBodyModel = 41;
// Below this opacity a body model is hidden so only what it wears shows.
constexpr double kBodyShowsAlpha = 0.9;

// Builds one shared, depth-tested renderer; a centred one gets hAlign 1; initialize runs after the
// settings.
VariableSizeTextGfx* makeRenderer(bool centred) {
    auto* text = new VariableSizeTextGfx();
    text->depthTested = true;
    if (centred) {
        text->hAlign = 1;
    }
    text->initialize();
    return text;
}

// The rotation by `angle` about the unit axis, from its unit quaternion.
Matrix4x4 rotationAbout(const Vec3d& axis, double angle) {
    // Half-angle quaternion terms; angle 0 gives w 1 and x, y, z 0, so the matrix below is the
    // identity.
    const double w = std::cos(angle / 2.0);
    const double s = std::sin(angle / 2.0);
    const double x = axis.x * s;
    const double y = axis.y * s;
    const double z = axis.z * s;
    const double rows[3][3] = {
        {1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - w * z), 2.0 * (x * z + w * y)},
        {2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z - w * x)},
        {2.0 * (x * z - w * y), 2.0 * (y * z + w * x), 1.0 - 2.0 * (x * x + y * y)}};
    // Only the upper-left 3x3 cells are written, at r * 4 + c; the rest keep what Matrix4x4's
    // constructor set.
    Matrix4x4 m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            *m.cells[r * 4 + c] = rows[r][c];
        }
    }
    return m;
}

// One rising text (cast or chat): shown while younger than the timeout,
// climbing from `start` to `top` above the feet at 5 tiles per second.
OverheadText risingText(const std::string& text, double age, double timeout, const Vec3d& feet,
                        double start, double top, double fullWidth, double fullHeight) {
    OverheadText label;
    // Nothing shows for empty text or once age reaches the timeout; the negated test also hides
    // the label if either value is NaN.
    if (text.empty() || !(age < timeout)) {
        return label;
    }
    // With start 1.0 and top 1.8, age 0.1 gives height 1.5, and age 0.16 or more gives 1.8.
    const double h = std::min(5.0 * age + start, top);
    label.visible = true;
    label.text = text;
    label.anchor = Vec3d(feet.x, feet.y + h, feet.z);
    // Full size only at the top: at height 1.5 of 1.8, a full width of 2.5 shows as about 2.08.
    label.width = fullWidth * h / top;
    label.height = fullHeight * h / top;
    return label;
}

}  // namespace

// Read from config on the first call only, as a function-local static.
double Entity::castTimeout() {
    static const double seconds =
        ConfigMgr::getInstance()->getFloat(ConfigKey::ENTITY_3D_CAST_TIMEOUT);
    return seconds;
}

double Entity::chatTimeout() {
    static const double seconds =
        ConfigMgr::getInstance()->getFloat(ConfigKey::ENTITY_3D_CHAT_TIMEOUT);
    return seconds;
}

VariableSizeTextGfx* Entity::damageRenderer() { return damageTextGfx; }
VariableSizeTextGfx* Entity::castRenderer() { return castTextGfx; }
VariableSizeTextGfx* Entity::chatRenderer() { return chatTextGfx; }

// Restarting the timer replays the text from the bottom of its climb for a full chat timeout.
void Entity::setChatText(const std::string& text) {
    chatText = text;
    chatTimer.restart();
}

// Below 0 gives full opacity, above 0.9 stops at alpha 0.1, and x 0.3 gives alpha 0.7.
void Entity::setFade(double x) {
    if (x < 0.0) {
        alpha = 1.0;
    } else if (x > 0.9) {
        alpha = 1.0 - 0.9;
    } else {
        alpha = 1.0 - x;
    }
}

OverheadText Entity::damageNumberLabel() const {
    OverheadText label;
    const double t = damageTimer.getSeconds();
    // Hidden once damageTimer reaches DAMAGE_NUMBER_SECONDS; other methods push the timer past
    // that to hide the number early.
    if (!(t < DAMAGE_NUMBER_SECONDS)) {
        return label;
    }
    // For h 1.2, rise is 0.4 at t 0 and reaches 1.2 by t of about 0.114.
    const double h = getLabelHeight() + 0.2;
    const double rise = std::min(7.0 * t + h / 3.0, h);
    // Magnitude by unsigned negation, so the most negative int32 gives 2147483648 without
    // overflow.
    const uint32_t m = lastDamage < 0 ? 0u - static_cast<uint32_t>(lastDamage)
                                      : static_cast<uint32_t>(lastDamage);
    double width = 0.6;
    double height = 0.4;
    // Zero prints *FAILED*; up to 342 prints the number, the upper range in a bigger box; anything
    // above prints CRITICAL.
    if (m == 0) {
        label.text = "*FAILED*";
        width = 1.15;
        height = 0.75;
    } else if (m <= 107) {
        label.text = std::to_string(m);
    } else if (m <= 342) {
        label.text = std::to_string(m);
        width = 1.15;
        height = 0.75;
    } else {
        label.text = "CRITICAL";
        width = 2.0;
        height = 1.0;
    }
    if (corpseLike()) {
        label.text += "!";
    }
    label.visible = true;
    label.anchor = Vec3d(position.x, position.y + rise, position.z);
    // The box scales with rise / h, so it starts at a third of the sizes chosen above.
    label.width = width * rise / h;
    label.height = height * rise / h;
    // Negative damage is drawn translucent green; zero or positive is drawn translucent dark red.
    label.colour = lastDamage < 0 ? std::array<float, 4>{0.4f, 1.0f, 0.4f, 0.8f}
                                  : std::array<float, 4>{0.6f, 0.0f, 0.0f, 0.8f};
    return label;
}

OverheadText Entity::castLabel() const {
    OverheadText label = risingText(castText, castTimer.getSeconds(), castTimeout(), position,
                                    1.0, 1.8, 2.5, 0.45);
    // The same colour prepareDraw sets on castTextGfx; drawCastText passes setColour false, so the
    // renderer keeps it.
    label.colour = {0.859f, 0.078f, 0.067f, 1.0f};
    return label;
}

OverheadText Entity::chatLabel() const {
    OverheadText label = risingText(chatText, chatTimer.getSeconds(), chatTimeout(), position,
                                    0.8, 2.1, 5.0, 0.5);
    // Copies the chat renderer's current colour; before prepareDraw the label keeps OverheadText's
    // default colour.
    if (chatTextGfx != nullptr) {
        label.colour = {chatTextGfx->color.r, chatTextGfx->color.g, chatTextGfx->color.b,
                        chatTextGfx->color.a};
    }
    return label;
}

// Text, anchor and size are set on the shared renderer on each call, so one renderer serves every
// entity in turn.
void Entity::drawLabel(VariableSizeTextGfx* renderer, const OverheadText& label, bool setColour) {
    Camera* camera = Camera::windowCamera();
    if (renderer == nullptr || !label.visible || camera == nullptr) {
        return;
    }
    renderer->setText(label.text);
    renderer->setAnchor(label.anchor, label.width, label.height);
    if (setColour) {
        renderer->setColor(label.colour[0], label.colour[1], label.colour[2], label.colour[3]);
    }
    renderer->draw(camera);
}

void Entity::drawDamageNumber() {
    drawLabel(damageTextGfx, damageNumberLabel(), true);
}

void Entity::drawCastText() {
    const OverheadText label = castLabel();
    if (label.visible) {
        drawLabel(castTextGfx, label, false);
    } else {
        // Clearing expired text keeps the label hidden even if castTimer is later set back below
        // the timeout.
        castText.clear();
    }
}

void Entity::drawChatText() {
    const OverheadText label = chatLabel();
    if (label.visible) {
        drawLabel(chatTextGfx, label, false);
    } else {
        chatText.clear();
    }
}

// Renderers are built only while null, so only the first call by any entity creates them.
void Entity::prepareDraw() {
    if (damageTextGfx == nullptr) {
        damageTextGfx = makeRenderer(false);
    }
    if (castTextGfx == nullptr) {
        castTextGfx = makeRenderer(true);
        castTextGfx->setColor(0.859, 0.078, 0.067, 1.0);
    }
    if (chatTextGfx == nullptr) {
        chatTextGfx = makeRenderer(true);
    }
    // refreshModel sets needsInit; the model is initialized here and the flag cleared, so draw
    // won't initialize it again.
    refreshModel();
    model.initialize();
    needsInit = false;
}

void Entity::draw() {
    // Looked up on the first draw and cached.
    static Model* const maleBody = ModelMgr::getModel(kMaleBodyModel);
    static Model* const femaleBody = ModelMgr::getModel(kFemaleBodyModel);
    ModelAccess& handle = *drawHandle;
    if (needsInit) {
        model.initialize();
        handle.initialize();
        needsInit = false;
    }
    // A dead entity keeps its shadow until its death animation has finished.
    handle.castsShadow = !isDead() || !handle.isAnimationFinished();
    handle.setPulsing(hasPulseTint());
    drawDamageNumber();
    drawCastText();
    drawChatText();
    handle.setPosition(position);
    handle.up = direction;
    // Colour and blend are saved so the changes below last only for this draw.
    const ModelAccess::Colour saved = handle.colour;
    double a = alpha;
    const bool invisible = isInvisible();
    const bool savedBlend = handle.blend;
    if (invisible) {
        a *= 0.5;
        handle.blend = true;
    }
    handle.setAlphaRecursive(a);
    Model* const shared = handle.getModel();
    // After the recursive alpha, a bare body model below 0.9 has only its own alpha zeroed, so
    // what it wears still shows at a.
    if (shared != nullptr && (shared == maleBody || shared == femaleBody) && a < kBodyShowsAlpha) {
        handle.setAlpha(0.0);
    }
    const bool frozen = isFrozen();
    if (frozen) {
        // Red and green are halved and blue kept, giving a blue cast at alpha a.
        handle.colour = {saved[0] * 0.5f, saved[1] * 0.5f, saved[2], static_cast<float>(a)};
    }
    handle.rotation = rotationAbout(direction.normalized(), facing);
    handle.updateEffects();
    ShaderMgr* shaders = ShaderMgr::instance();
    shaders->pushMatrix();
    handle.draw();
    shaders->popMatrix();
    // Alpha returns to the saved colour's alpha; blend and colour are restored only where they
    // were changed.
    handle.setAlphaRecursive(saved[3]);
    if (invisible) {
        handle.blend = savedBlend;
    }
    if (frozen) {
        handle.colour = saved;
    }
}

void Entity::drawWithModel(ModelAccess* handle) {
    if (handle == nullptr) {
        draw();
        return;
    }
    // The handle borrows this entity's object id and gets its own back after; drawHandle points at
    // it during draw, then returns to the entity's model.
    const int32_t ownId = handle->getObjectId();
    handle->setObjectId(model.getObjectId());
    drawHandle = handle;
    // A skeletal handle loops the current animation at normal speed, which also clears inAction
    // and charging.
    if (skeletal(*handle)) {
        handle->setAnimationSpeed(1.0);
        handle->setAnimation(handle->getAnimationIndexForType(animation));
        inAction = false;
        charging = false;
    }
    draw();
    handle->setObjectId(ownId);
    drawHandle = &model;
}
