/*
 * Shows the game screen's player as a character sheet: refresh copies the player into preview and
 * fills the name block, ten value rows and three stat blocks from that copy, and drawPreview draws
 * the copy as a figure inside the dialog. update compares the player with the copy every frame and
 * refreshes only on a difference. refresh leaves the GL step prepareDraw to the next draw. A left
 * press on a worn piece starts a drag of a clone of it. Releasing it over the bag asks the game
 * screen to unequip and places the icon under the cursor; releasing it elsewhere hands its bag
 * index to GameUiScreen::dropBagItem.
 */
#include "gameui/character_dialog.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <numbers>

#include "core/matrix4x4.h"
#include "core/plane.h"
#include "core/utilities.h"
#include "gameui/bag_dialog.h"
#include "gameui/dialog_style.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/input_listener.h"
#include "gfx/shader_mgr.h"
#include "models/char_anim_type.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr int kBackgroundImage = 296;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;

// Armour ids of the capes that change the damage range.
constexpr int32_t kDestructionCape = 6002;
constexpr int32_t kChampionCapes[2] = {6003, 6004};

// The value rows' rectangles (x0 and x1 are shared).
constexpr float kRowY[10][2] = {
    {0.689f, 0.72f},  {0.645f, 0.676f}, {0.603f, 0.635f}, {0.561f, 0.592f}, {0.515f, 0.547f},
    {0.47f, 0.502f},  {0.427f, 0.459f}, {0.383f, 0.415f}, {0.338f, 0.369f}, {0.295f, 0.325f},
};

// The figure's attach points of slots 1..8; a shield or weapon hangs on its
// second point when the first holds nothing.
constexpr int kSlotAttach[8] = {5, 6, 8, 9, 4, 3, 7, 0};
// -1 means no second point; only indices 5 and 7 (slots 6 and 8) have one, so only those pieces
// are looked up again when the first point holds nothing.
constexpr int kSlotAttachSecond[8] = {-1, -1, -1, -1, -1, 1, -1, 2};

// Truncation toward zero into the 32-bit range: beyond it the nearest end,
// not the undefined conversion.
int32_t saturate(double v) {
    // NaN has no nearest end, so it becomes 0.
    if (std::isnan(v)) {
        return 0;
    }
    // Truncation goes toward zero before the range checks, so 3.9 gives 3 and -3.9 gives -3.
    v = std::trunc(v);
    // Both ends convert to double exactly, so any value at or beyond them clamps instead of
    // reaching the undefined cast below.
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(v);
}

// One value of the range after a cape: trunc(v x factor) + bonus, the
// product in single precision as the server reckons it.
int32_t applyCape(int32_t v, float factor, int32_t bonus) {
    // Infinity or NaN from the server would otherwise poison every value, so such a factor leaves
    // the value unchanged apart from the bonus.
    if (!std::isfinite(factor)) {
        factor = 1.0f;
    }
    // Worked example: v = 7, factor 1.5 and bonus 3 give a product of 10.5, which truncates to 10,
    // plus 3 is 13.
    const float product = static_cast<float>(v) * factor;
    // The bonus is added in double after the inner truncation, so the sum cannot overflow int32
    // before the outer clamp.
    return saturate(static_cast<double>(saturate(product)) + bonus);
}

// Output longer than 63 characters is cut by snprintf. The format must match the deduced type of
// value, which is why callers cast to int or pass unsigned values with %u.
std::string formatted(const char* format, auto value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A rotation of angle radians about the unit axis, column-major.
Matrix4x4 rotationAbout(const Vec3d& axis, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    const double x = axis.x;
    const double y = axis.y;
    const double z = axis.z;
    Matrix4x4 m;
    const double rows[3][3] = {
        {t * x * x + c, t * x * y - s * z, t * x * z + s * y},
        {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
        {t * x * z - s * y, t * y * z + s * x, t * z * z + c},
    };
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            m.values[col * 4 + r] = rows[r][col];
        }
    }
    return m;
}

}  // namespace

// Weapon id 1 shows "0-0" without any dice arithmetic.
std::string damageRangeText(const Weapon& weapon, int32_t capeId, float destructionFactor,
                            int32_t destructionBonus, float championFactor,
                            int32_t championBonus) {
    if (weapon.getWeaponId() == 1) {
        return "0-0";
    }
    // Each die contributes 2.7 points. A lower end is count x 2.7 + bonus, and an upper end is
    // count x sides x 2.7 + bonus + attribute level. Example: with 2d4 small dice, 3d6 large dice,
    // bonus 1 and level 0, the values are 6, 22, 9 and 49.
    constexpr double k = 2.7;
    const double b = weapon.getDamageBonus();
    // The attribute level is capped at 999 before it adds to both upper ends.
    const auto a = static_cast<double>(weapon.clampAttributeLevel(999));
    int32_t values[4] = {
        saturate(weapon.getSmallDiceCount() * k + b),
        saturate(static_cast<double>(weapon.getSmallDiceCount()) * weapon.getSmallDiceSides() * k + b + a),
        saturate(weapon.getLargeDiceCount() * k + b),
        saturate(static_cast<double>(weapon.getLargeDiceCount()) * weapon.getLargeDiceSides() * k + b + a),
    };
    // Capes 6003 and 6004 share the champion factor and bonus; 6002 takes the destruction pair.
    const bool champion = std::find(std::begin(kChampionCapes), std::end(kChampionCapes), capeId) !=
                          std::end(kChampionCapes);
    if (capeId == kDestructionCape || champion) {
        const float factor = champion ? championFactor : destructionFactor;
        const int32_t bonus = champion ? championBonus : destructionBonus;
        // One factor and one bonus apply to all four ends alike.
        for (int32_t& v : values) {
            v = applyCape(v, factor, bonus);
        }
    }
    // The lower of the two lower ends and the higher of the two upper ends, so the example above
    // shows "6-49".
    return std::to_string(std::min(values[0], values[2])) + "-" +
           std::to_string(std::max(values[1], values[3]));
}

CharacterDialog::CharacterDialog(GameScreen* gameScreen, GameUiScreen* uiScreen,
                                 BagDialog* bagDialog, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(uiScreen),
      bag(bagDialog),
      preview(std::make_unique<Player>()),
      nameBlock(camera_, window_, kLabelImage),
      descriptionBox(camera_, window_, kLabelImage),
      strDexBlock(camera_, window_, kLabelImage),
      intMagBlock(camera_, window_, kLabelImage),
      vitChrBlock(camera_, window_, kLabelImage),
      partyButton(camera_, window_, kButtonImage),
      levelSetButton(camera_, window_, kButtonImage) {
    nameBlock.setColor(0, 0, 0, 0);
    nameBlock.text->setColor(0.3, 0, 0, 1);
    nameBlock.setHAlign(1);
    nameBlock.setVAlign(1);
    nameBlock.setTextSize(0.03);
    addChild(&nameBlock);
    // Rectangles are fractions of the dialog; this one spans the top strip above the value rows.
    setChildRect(&nameBlock, 0.073f, 0.78f, 0.917f, 0.862f);

    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = std::make_unique<LabelGfx>(camera_, window_, kLabelImage);
        rows[i]->setColor(0, 0, 0, 0);
        rows[i]->text->setColor(0.3, 0, 0, 1);
        rows[i]->setHAlign(1);
        rows[i]->setVAlign(0);
        addChild(rows[i].get());
        // Every row shares x from 0.667 to 0.915; only its y pair comes from kRowY.
        setChildRect(rows[i].get(), 0.667f, kRowY[i][0], 0.915f, kRowY[i][1]);
    }

    descriptionBox.setColor(0, 0, 0, 0);
    descriptionBox.text->setColor(0.5, 0.1, 0.1, 1);
    descriptionBox.setTextBgColor(0, 0, 0, 1);
    descriptionBox.setHAlign(2);
    descriptionBox.setVAlign(0);
    descriptionBox.setTextSize(0.03);
    descriptionBox.hide();
    addChild(&descriptionBox);
    // A tiny hidden corner rectangle; drawDraggedItem moves it next to the cursor and shows it
    // only while drawing.
    setChildRect(&descriptionBox, 0.999f, 0.999f, 1.0f, 1.0f);

    struct StatBlock {
        TextBlockGfx* block;
        float x0, x1;
    };
    for (const StatBlock& s : {StatBlock{&strDexBlock, 0.229f, 0.362f},
                               StatBlock{&intMagBlock, 0.481f, 0.618f},
                               StatBlock{&vitChrBlock, 0.761f, 0.898f}}) {
        s.block->setColor(0, 0, 0, 0);
        s.block->text->setColor(0.3, 0, 0, 1);
        s.block->setHAlign(1);
        s.block->setVAlign(0);
        s.block->setTextSize(0.03);
        addChild(s.block);
        setChildRect(s.block, s.x0, 0.163f, s.x1, 0.243f);
    }

    for (ButtonGfx* button : {&partyButton, &levelSetButton}) {
        styleDialogButton(*button);
        button->setHAlign(1);
        button->setVAlign(0);
        addChild(button);
    }
    partyButton.setText("Party");
    setChildRect(&partyButton, 0.384f, 0.059f, 0.634f, 0.127f);
    levelSetButton.setText("Level Set");
    setChildRect(&levelSetButton, 0.659f, 0.059f, 0.909f, 0.127f);

    // One pick id per equipment slot, released in the destructor. Copying is deleted, so each id
    // is released once.
    for (int32_t& id : slotIds) {
        id = ShaderMgr::instance()->allocObjId();
    }
}

CharacterDialog::~CharacterDialog() {
    for (const int32_t id : slotIds) {
        ShaderMgr::instance()->releaseObjId(static_cast<uint32_t>(id));
    }
}

void CharacterDialog::initialize() {
    dragDrawer.initialize();
    DialogGfx::initialize();
}

void CharacterDialog::draw() {
    DialogGfx::draw();
    // The base dialog draws even while hidden; the figure and any drag are drawn only while shown.
    if (hidden) {
        return;
    }
    drawPreview();
    if (draggedItem) {
        drawDraggedItem();
    }
}

void CharacterDialog::show() {
    // Dropping any drag left over from before hiding stops it from reappearing under the cursor.
    draggedItem.reset();
    DialogGfx::show();
}

bool CharacterDialog::isPicked(int id) const {
    if (DialogGfx::isPicked(id) || preview->isPickId(id)) {
        return true;
    }
    // A picked id of -1 never counts as one of the slot ids.
    return id != -1 && std::find(slotIds.begin(), slotIds.end(), id) != slotIds.end();
}

void CharacterDialog::setAlpha(double alpha) {
    // Kept for drawPreview, which applies it to the figure's model each frame.
    dialogAlpha = alpha;
    DialogGfx::setAlpha(alpha);
}

void CharacterDialog::setDestructionCapeBonus(float factor, int32_t bonus) {
    destructionCapeFactor = factor;
    destructionCapeBonus = bonus;
}

void CharacterDialog::setChampionCapeBonus(float factor, int32_t bonus) {
    championCapeFactor = factor;
    championCapeBonus = bonus;
}

void CharacterDialog::dropDraggedItem() {
    draggedItem.reset();
}

bool CharacterDialog::playerChanged() const {
    const Player& p = game->player;
    const Player& c = *preview;
    // Effects are not compared, since refresh clears them from the copy.
    if (p.getName() != c.getName() || p.contribution != c.contribution || p.town != c.town ||
        p.effectiveLevel() != c.effectiveLevel() || p.experience != c.experience ||
        p.getHp() != c.getHp() || p.getMp() != c.getMp() || p.getSp() != c.getSp() ||
        p.bagWeight() != c.bagWeight() || p.enemyKills != c.enemyKills ||
        p.strength != c.strength || p.dexterity != c.dexterity ||
        p.intelligence != c.intelligence || p.magic != c.magic || p.vitality != c.vitality ||
        p.charisma != c.charisma) {
        return true;
    }
    // Each piece is compared with equals, so a changed piece refreshes even when every stat stays
    // the same.
    const Armor worn[7] = {p.getChest(), p.getHauberk(), p.getLegs(), p.getFeet(),
                           p.getHelmet(), p.getShield(), p.getCape()};
    const Armor shown[7] = {c.getChest(), c.getHauberk(), c.getLegs(), c.getFeet(),
                            c.getHelmet(), c.getShield(), c.getCape()};
    for (size_t i = 0; i < 7; ++i) {
        if (!worn[i].equals(&shown[i])) {
            return true;
        }
    }
    const Weapon wielded = p.getWeapon();
    const Weapon shownWeapon = c.getWeapon();
    return !wielded.equals(&shownWeapon);
}

void CharacterDialog::update() {
    if (hidden) {
        return;
    }
    if (playerChanged()) {
        refresh();
    }
}

void CharacterDialog::refresh() {
    *preview = game->player;
    // With its effects cleared, the figure is drawn without them.
    preview->clearEffects();
    previewDead = preview->getHp() == 0;
    if (previewDead) {
        // So that the figure stands.
        preview->setHp(1);
    }
    preview->setViewAnimation(static_cast<CharAnimType>(0), 1.0f);
    // prepareDraw initialises model handles, a GL step: the next draw makes it.
    previewNeedsPrepare = true;

    nameBlock.setText(preview->getName() + " : Contribution (" +
                      formatted("%d", static_cast<int>(preview->contribution)) + ")\n" +
                      preview->getSideName());
    rows[0]->setText(formatted("%d", static_cast<int>(preview->effectiveLevel())));
    rows[1]->setText(groupedNumberText(preview->experience));
    rows[2]->setText(groupedNumberText(preview->nextLevelExperience()));
    // A dead character's copy holds 1 hit point so the figure stands, so this row prints 0 from
    // previewDead instead.
    rows[3]->setText(formatted("%u", previewDead ? 0u : preview->getHp()) + "/" +
                     formatted("%u", preview->getMaxHp()));
    rows[4]->setText(formatted("%u", preview->getMp()) + "/" + formatted("%u", preview->getMaxMp()));
    rows[5]->setText(formatted("%u", preview->getSp()) + "/" + formatted("%u", preview->getMaxSp()));
    rows[6]->setText(fixedText(preview->bagWeight(), 0) + "/" + fixedText(preview->weightLimit(), 0));
    rows[7]->setText(groupedNumberText(preview->enemyKills));
    rows[8]->setText(damageRangeText(preview->getWeapon(), preview->getCape().getArmorId(),
                                     destructionCapeFactor, destructionCapeBonus,
                                     championCapeFactor, championCapeBonus));
    // The absorption values are fractions shown as truncated percents, so 0.254 shows as 25%.
    rows[9]->setText(formatted("%d", preview->getTotalDefense()) + "/" +
                     formatted("%d", saturate(preview->averageAbsorption() * 100)) + "%/" +
                     formatted("%d", saturate(preview->getMagicAbsorption() * 100)) + "%");
    strDexBlock.setText(formatted("%d", static_cast<int>(preview->strength)) + "\n" +
                        formatted("%d", static_cast<int>(preview->dexterity)));
    intMagBlock.setText(formatted("%d", static_cast<int>(preview->intelligence)) + "\n" +
                        formatted("%d", static_cast<int>(preview->magic)));
    vitChrBlock.setText(formatted("%d", static_cast<int>(preview->vitality)) + "\n" +
                        formatted("%d", static_cast<int>(preview->charisma)));
}

void CharacterDialog::drawPreview() {
    ShaderMgr* shaders = ShaderMgr::instance();
    // The figure belongs to the main pass only, and only to a shown dialog.
    if (hidden || shaders->inShadowPass) {
        return;
    }
    if (previewNeedsPrepare) {
        preview->prepareDraw();
        previewNeedsPrepare = false;
    }
    preview->activateSpecialSkill(0);
    ModelAccess& handle = preview->model;

    // The figure's anchor lies 24.78% across and 27.65% up the dialog's rectangle, mapped onto the
    // near plane from its corners.
    const double px = x0 + 0.2478 * (x1 - x0);
    const double py = y0 + 0.2765 * (y1 - y0);
    const Vec3d& tl = camera->nearCorners[0];
    const Vec3d& bl = camera->nearCorners[1];
    const Vec3d& br = camera->nearCorners[2];
    const Vec3d p = bl + (br - bl) * px + (tl - bl) * py;
    const Vec3d f = (camera->target - camera->eye).normalized();
    // A ray from the eye through that point meets a plane 7 units along the view direction, which
    // fixes where the figure stands in the world.
    const Plane plane(bl + f * 7.0, br + f * 7.0, tl + f * 7.0);
    const Vec3d at = plane.intersect(Ray(camera->eye, (p - camera->eye).normalized()));
    const Vec3d up = (tl - bl).normalized();
    // The further the figure sits from the screen's centre, the more it turns toward it. At px =
    // 0.25 the turn is 0.25 x pi/2, which is 22.5 degrees.
    const Matrix4x4 turn = rotationAbout(up, (0.5 - px) * std::numbers::pi / 2.0);

    // The model's alpha and blend are overwritten for this draw and restored at the end, so other
    // users of the model see them unchanged.
    const float keptAlpha = handle.colour[3];
    const bool keptBlend = handle.blend;
    handle.setAlphaRecursive(dialogAlpha);
    // While the dialog's alpha is below 0.9, the root model gets 0 and its children get the
    // dialog's alpha.
    handle.setAlpha(dialogAlpha < 0.9 ? 0.0 : dialogAlpha);
    handle.blend = true;
    handle.setPosition(at);
    handle.up = up;
    handle.rotation = turn;

    std::array<ModelAccess*, 8> pieces{};
    // Each attached piece is tagged with its slot's pick id on every draw, which lets mouseDown
    // and doubleClick map a picked id back to a slot.
    for (size_t i = 0; i < pieces.size(); ++i) {
        ModelAccess* child = handle.getChild(kSlotAttach[i]);
        if (child == nullptr && kSlotAttachSecond[i] >= 0) {
            child = handle.getChild(kSlotAttachSecond[i]);
        }
        pieces[i] = child;
        if (child != nullptr) {
            child->setObjectId(slotIds[i]);
        }
    }
    ModelAccess* hovered = nullptr;
    float keptColour[3] = {1.0f, 1.0f, 1.0f};
    const int id = pickedId();
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (id == slotIds[i]) {
            hovered = pieces[i];
            break;
        }
    }
    if (hovered != nullptr) {
        for (int c = 0; c < 3; ++c) {
            keptColour[c] = hovered->colour[c];
        }
        // The hovered piece is brightened by half for this draw and restored right after it.
        hovered->setColourRgb(keptColour[0] * 1.5, keptColour[1] * 1.5, keptColour[2] * 1.5);
    }

    // The depth buffer is cleared inside the dialog's scissor, so the scene behind cannot hide the
    // figure and nothing outside the dialog is touched.
    shaders->pushDepthTest(true);
    camera->setScissor(x0, y0, x1, y1, window->viewportX, window->viewportY);
    shaders->enableScissor(true);
    shaders->clearDepth();
    handle.draw();
    shaders->enableScissor(false);
    shaders->popDepthTest();

    if (hovered != nullptr) {
        hovered->setColourRgb(keptColour[0], keptColour[1], keptColour[2]);
    }
    handle.setAlphaRecursive(keptAlpha);
    handle.blend = keptBlend;
}

void CharacterDialog::drawDraggedItem() {
    const double width = camera->viewportWidth;
    const double height = camera->viewportHeight;
    const double mx = window->mouse.x / width;
    // Window y grows downward, so it is flipped into a bottom-up fraction like mx.
    const double my = (height - window->mouse.y) / height;
    // The description sits to the right of and below the cursor.
    descriptionBox.setRect(static_cast<float>(mx + 0.02), static_cast<float>(my - 0.5),
                           static_cast<float>(mx + 0.5), static_cast<float>(my - 0.05));
    const Vec3d& bl = camera->nearCorners[1];
    const Vec3d& br = camera->nearCorners[2];
    const Vec3d& tr = camera->nearCorners[3];
    const Vec3d f = (camera->target - camera->eye).normalized();
    const Vec3d p = bl + (br - bl) * mx + (tr - br) * my;
    // The icon sits on a plane one unit in front of the near corners, as a square 0.13 units a
    // side centred where the cursor's ray meets that plane.
    const Plane plane(bl + f, br + f, tr + f);
    const Vec3d x = plane.intersect(Ray(camera->eye, p - camera->eye));
    const Vec3d r = (br - bl).normalized();
    const Vec3d u = (tr - br).normalized();
    constexpr double s = 0.065;
    descriptionBox.show();
    dragDrawer.clear();
    dragDrawer.addIcon(*draggedItem, x - r * s - u * s, x + r * s - u * s, x + r * s + u * s);
    dragDrawer.draw();
    descriptionBox.draw();
    // Hidden again right after its own draw, so it takes no part in the dialog's normal drawing.
    descriptionBox.hide();
}

bool CharacterDialog::mouseDown(MouseState& mouse) {
    if (!mouse.leftDown) {
        return DialogGfx::mouseDown(mouse);
    }
    // Any left press ends an earlier drag, even one that ends up passed to the base.
    draggedItem.reset();
    const int id = pickedId();
    for (uint32_t slot = 1; slot <= 8; ++slot) {
        if (id == -1 || id != slotIds[slot - 1]) {
            continue;
        }
        std::unique_ptr<Item> copy;
        switch (static_cast<EquipSlot>(slot)) {
            case EquipSlot::Chest: copy = preview->getChest().clone(); break;
            case EquipSlot::Hauberk: copy = preview->getHauberk().clone(); break;
            case EquipSlot::Legs: copy = preview->getLegs().clone(); break;
            case EquipSlot::Feet: copy = preview->getFeet().clone(); break;
            case EquipSlot::Helmet: copy = preview->getHelmet().clone(); break;
            case EquipSlot::Shield: copy = preview->getShield().clone(); break;
            case EquipSlot::Cape: copy = preview->getCape().clone(); break;
            default: copy = std::make_unique<Weapon>(preview->getWeapon()); break;
        }
        // A piece starts a drag only when its entry names a bag slot below 50; otherwise the press
        // goes to the base dialog.
        const uint8_t bagIndex = preview->equipment[slot - 1];
        if (bagIndex < BagDialog::kSlots) {
            descriptionBox.setText(copy->getDescription());
            draggedItem = std::move(copy);
            draggedBagIndex = bagIndex;
            return true;
        }
        break;
    }
    return DialogGfx::mouseDown(mouse);
}

bool CharacterDialog::mouseUp(MouseState& mouse) {
    // A release of the left button ends the drag here whatever lies under the cursor.
    if (!mouse.leftDown) {
        if (draggedItem) {
            if (bag->isPicked(pickedId())) {
                uint32_t slot = 0;
                // The equipment slot comes from the clone's dynamic type; a clone that is neither
                // armour nor weapon only logs an error.
                if (const auto* armour = dynamic_cast<const Armor*>(draggedItem.get())) {
                    slot = static_cast<uint32_t>(armour->getSlot());
                } else if (dynamic_cast<const Weapon*>(draggedItem.get()) != nullptr) {
                    slot = static_cast<uint32_t>(EquipSlot::Weapon);
                }
                if (slot == 0) {
                    std::cerr << "error unequipping dragged item\n";
                } else {
                    // The unequip request goes first, then the bag places the slot's icon under
                    // the cursor.
                    game->unequipItem(slot);
                    bag->placeEquippedItemAt(slot, mouse);
                }
            } else {
                // Released elsewhere, the piece goes where a bag item released there would go.
                ui->dropBagItem(static_cast<uint8_t>(draggedBagIndex));
            }
        }
        draggedItem.reset();
    }
    return DialogGfx::mouseUp(mouse);
}

bool CharacterDialog::mouseMove(MouseState& mouse) {
    // Moves are swallowed during a drag, so the base dialog and the widgets beneath do not react.
    if (draggedItem) {
        return true;
    }
    return DialogGfx::mouseMove(mouse);
}

bool CharacterDialog::doubleClick(MouseState& mouse) {
    draggedItem.reset();
    const int id = pickedId();
    for (uint32_t slot = 1; slot <= 8; ++slot) {
        // Double-clicking a tagged piece asks the game screen to unequip that slot.
        if (id != -1 && id == slotIds[slot - 1]) {
            game->unequipItem(slot);
            return true;
        }
    }
    return DialogGfx::doubleClick(mouse);
}

void CharacterDialog::onChildClicked(LabelGfx* child) {
    if (child == &levelSetButton) {
        ui->levelUpDialog.show();
    } else if (child == &partyButton) {
        ui->partyDialog.show();
    }
}
