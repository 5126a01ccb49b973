/*
 * The bag window shows each bag slot's item as an icon at a free position, with a per-slot
 * stacking order, and saves those positions per character in a ".bagcfg" file. update runs each
 * frame: it clones the player's bag items into copies and then calls refresh, which places new
 * items on a grid and rebuilds every icon's image, tint, count text and rectangle. The mouse
 * handlers share draggedSlot and the grab offset. A press starts a drag; a release moves the icon
 * (with SHIFT or CTRL, all items of its kind), equips it on the character dialog or drops it
 * elsewhere. Double clicks equip, use or open the dialog an item belongs to, and can start
 * multi-equip, which update continues. pointTargetSlot and itemTargetSlot hold an item waiting for
 * its target, which the next left press supplies.
 */
#include "gameui/bag_dialog.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iostream>

#include "audio/sound.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "core/utilities.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "gfx/image_pack.h"
#include "gfx/input_listener.h"
#include "platform/window/virtual_keys.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/item_info.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr int kBackgroundImage = 299;
constexpr int kLabelImage = 319;
constexpr int kHelpIconImage = 492;
constexpr int kHelpOpenImage = 354;
constexpr int32_t kBagSound = 5;
// One record per slot: x and y as little-endian 32-bit floats, then one order byte.
constexpr size_t kRecordSize = 9;
// Only files of exactly this size are read back, and saves always write this size.
constexpr size_t kFileSize = BagDialog::kSlots * kRecordSize;

// Item ids a double click opens a dialog with.
constexpr int32_t kHammer = 90;
constexpr int32_t kBowl = 89;
constexpr int32_t kMap = 26;
constexpr int32_t kWeaponStone = 160;
constexpr int32_t kArmourStone = 161;

// Read once per process, as the keys' values stay for the run.
float configFloat(ConfigKey key) {
    return ConfigMgr::getInstance()->getFloat(key);
}

uint64_t multiEquipLimit() {
    // Read once and kept; a negative setting counts as 0.
    static const uint64_t limit = [] {
        const int32_t value = ConfigMgr::getInstance()->getInt(ConfigKey::MULTI_EQUIP_LIMIT);
        return static_cast<uint64_t>(std::max(value, 0));
    }();
    return limit;
}

double staggerX() {
    static const double value = configFloat(ConfigKey::BAG_STAGGER_X_PCT);
    return value;
}

double staggerY() {
    static const double value = configFloat(ConfigKey::BAG_STAGGER_Y_PCT);
    return value;
}

const std::string& helpText() {
    static const std::string text =
        "SHIFT+drag: stack items\nCTRL+drag: stagger items\nALT+double click: multi equip";
    return text;
}

// Keeps icon positions inside the dialog, from 0 to 1 on each axis.
float clampUnit(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// The byte at `at` is the lowest, so bytes 01 00 00 00 give 1. The caller must leave four bytes
// from `at`, which readBagConfig's size check does.
uint32_t readLe32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return v;
}

void writeLe32(std::string& out, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// The label tints of the count and weight rows: full, nearly full, normal.
void tintByFill(LabelGfx& label, bool full, bool nearlyFull) {
    // Full wins over nearly full when both hold.
    if (full) {
        label.setColor(0.8, 0, 0, 0.3);
    } else if (nearlyFull) {
        label.setColor(0.5, 0.25, 0, 0.5);
    } else {
        label.setColor(0.5, 0.5, 0.5, 0.5);
    }
}

// The help block's image; the texture only once the widget has its GL side.
void showHelpImage(LabelGfx& block, int image) {
    block.imageId = image;
    if (block.shaderMgr != nullptr) {
        block.setImageTexture(static_cast<int>(getImageTexture(image)));
    }
}

}  // namespace

// The file is all or nothing. A wrong size, an order byte out of range or repeated, or a
// coordinate that is NaN or infinite rejects the whole file. Because every order is below kSlots
// and none repeats, the orders of an accepted file are a permutation of the slots. Coordinates are
// clamped into 0..1.
std::optional<BagLayout> readBagConfig(std::string_view bytes, const std::string& path) {
    if (bytes.size() != kFileSize) {
        std::cerr << "unexpected size " << bytes.size() << " of " << path << "\n";
        return std::nullopt;
    }
    BagLayout layout{};
    std::array<bool, BagDialog::kSlots> seen{};
    for (size_t slot = 0; slot < BagDialog::kSlots; ++slot) {
        const size_t at = slot * kRecordSize;
        const float x = std::bit_cast<float>(readLe32(bytes, at));
        const float y = std::bit_cast<float>(readLe32(bytes, at + 4));
        const auto order = static_cast<uint8_t>(bytes[at + 8]);
        if (order >= BagDialog::kSlots) {
            std::cerr << "invalid blockIdx " << static_cast<int>(order) << "\n";
            return std::nullopt;
        }
        if (seen[order]) {
            std::cerr << "duplicate blockIdx " << static_cast<int>(order) << "\n";
            return std::nullopt;
        }
        // The finite check runs before clampUnit, so NaN and infinities never reach it.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            std::cerr << "invalid position of slot " << slot << " in " << path << "\n";
            return std::nullopt;
        }
        seen[order] = true;
        layout[slot] = {clampUnit(x), clampUnit(y), order};
    }
    return layout;
}

// The inverse of readBagConfig: bit_cast keeps each float's exact bits, so positions already
// within 0..1 read back unchanged.
std::string writeBagConfig(const BagLayout& layout) {
    std::string out;
    out.reserve(kFileSize);
    for (const BagIconPosition& p : layout) {
        writeLe32(out, std::bit_cast<uint32_t>(p.x));
        writeLe32(out, std::bit_cast<uint32_t>(p.y));
        out.push_back(static_cast<char>(p.order));
    }
    return out;
}

BagDialog::BagDialog(GameScreen* gameScreen, GameUiScreen* uiScreen, Camera* camera_,
                     GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(uiScreen),
      countLabel(camera_, window_, kLabelImage),
      weightLabel(camera_, window_, kLabelImage),
      helpBlock(camera_, window_, kHelpIconImage),
      descriptionBox(camera_, window_, kLabelImage) {
    gridMinX = configFloat(ConfigKey::BAG_NEW_ITEM_MIN_X_PCT);
    gridMinY = configFloat(ConfigKey::BAG_NEW_ITEM_MIN_Y_PCT);
    // The maxima are read once per process, while the minima are read for each dialog built.
    static const double maxX = configFloat(ConfigKey::BAG_NEW_ITEM_MAX_X_PCT);
    static const double maxY = configFloat(ConfigKey::BAG_NEW_ITEM_MAX_Y_PCT);
    // The column step is a ninth of the x range and the row step a quarter of the y range; for
    // example, minX 0.1 and maxX 1.0 give a column step of 0.1.
    gridStepX = (maxX - gridMinX) / 9.0;
    gridStepY = (maxY - gridMinY) * 0.25;
    for (uint64_t slot = 0; slot < BagDialog::kSlots; ++slot) {
        // Starting with order equal to slot index gives the permutation that moveToFront keeps.
        positions[slot].order = static_cast<uint8_t>(slot);
        placeOnGrid(slot);
    }

    for (auto& icon : icons) {
        icon = std::make_unique<TextBlockGfx>(camera_, window_, Item2dGfx::kAtlasImage);
        icon->setColor(1, 1, 1, 1);
        icon->text->setColor(0.7, 0.7, 0.7, 1);
        icon->setHAlign(0);
        icon->setVAlign(1);
        icon->setTextSize(0.015);
        icon->setKeepLastLines(true);
        icon->hide();
        addChild(icon.get());
        // A placeholder rectangle; refresh sets each shown icon's real rectangle.
        setChildRect(icon.get(), 0.99f, 0.99f, 1.0f, 1.0f);
    }

    descriptionBox.setColor(0, 0, 0, 0);
    descriptionBox.text->setColor(0.5, 0.1, 0.1, 1);
    descriptionBox.setTextBgColor(0, 0, 0, 1);
    descriptionBox.setTextSize(0.03);
    descriptionBox.setHAlign(2);
    descriptionBox.setVAlign(0);
    descriptionBox.hide();
    addChild(&descriptionBox);
    setChildRect(&descriptionBox, 0.99f, 0.99f, 1.0f, 1.0f);

    for (LabelGfx* label : {&countLabel, &weightLabel}) {
        label->setColor(0.5, 0.5, 0.5, 0.5);
        label->text->setColor(0, 0, 0, 1);
        addChild(label);
    }
    setChildRect(&countLabel, 0.01f, 0.88f, 0.11f, 1.0f);
    countLabel.setHAlign(2);
    countLabel.setVAlign(0);
    setChildRect(&weightLabel, 0.75f, 0.88f, 1.0f, 1.0f);
    weightLabel.setHAlign(0);
    weightLabel.setVAlign(0);

    // Square on screen: the height in dialog terms follows the window's shape.
    const double widthOverHeight = camera_->viewportHeight > 0
                              ? static_cast<double>(camera_->viewportWidth) / camera_->viewportHeight
                              : 1.0;
    // The height is 0.05 times the window's width-to-height ratio; at 1600x900 the ratio is about
    // 1.78, so the rectangle runs from about 0.791 to 0.88.
    helpRect = {0.95, 0.88 - 0.05 * widthOverHeight, 1.0, 0.88};
    helpBlock.setTextSize(0.04);
    addChild(&helpBlock);
    setChildRect(&helpBlock, static_cast<float>(helpRect[0]), static_cast<float>(helpRect[1]),
                 static_cast<float>(helpRect[2]), static_cast<float>(helpRect[3]));
}

BagDialog::~BagDialog() = default;

void BagDialog::initialize() {
    // The drag drawer is set up before the base dialog, and drawDraggedItem relies on it.
    dragDrawer.initialize();
    DialogGfx::initialize();
}

void BagDialog::draw() {
    DialogGfx::draw();
    // Drawn after the dialog so the dragged item and its description lie on top.
    if (!hidden && draggedSlot >= 0) {
        drawDraggedItem();
    }
}

void BagDialog::hide() {
    Sound(kBagSound, true).play(false, 1.0f);
    DialogGfx::hide();
}

void BagDialog::show() {
    // A drag cut off by closing would leave its icon hidden; showing the dialog restores the icon
    // and ends the drag.
    if (draggedSlot >= 0) {
        iconOf(static_cast<uint64_t>(draggedSlot)).show();
        draggedSlot = -1;
    }
    Sound(kBagSound, true).play(false, 1.0f);
    setHelpExpanded(false);
    DialogGfx::show();
}

// Bag clicks are handled in the mouse handlers below, not through child clicks.
void BagDialog::onChildClicked(LabelGfx* /*child*/) {}

void BagDialog::placeOnGrid(uint64_t slot) {
    // Column is slot % gridColumns and row is slot / gridColumns, each scaled by its step from the
    // grid minimum.
    positions[slot].x = static_cast<float>(gridMinX + static_cast<double>(slot % gridColumns) * gridStepX);
    positions[slot].y = static_cast<float>(gridMinY + static_cast<double>(slot / gridColumns) * gridStepY);
}

// Every order above the slot's old one moves down by one and the slot takes the top order, so the
// orders stay a permutation. For example, with orders 0..3 and the slot at 1, orders 2 and 3
// become 1 and 2, and the slot gets 3.
void BagDialog::moveToFront(uint64_t slot) {
    if (slot >= BagDialog::kSlots) {
        std::cerr << "internal error moveToFront " << slot << "\n";
        return;
    }
    const uint8_t was = positions[slot].order;
    for (BagIconPosition& p : positions) {
        if (p.order > was) {
            --p.order;
        }
    }
    positions[slot].order = BagDialog::kSlots - 1;
}

// The slots are brought forward in ascending index, so the highest index ends on top and the set
// keeps index order among itself.
void BagDialog::moveToFront(const std::vector<uint64_t>& slots) {
    std::vector<uint64_t> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    for (const uint64_t slot : sorted) {
        moveToFront(slot);
    }
}

bool BagDialog::isWearable(const Item* item) {
    return dynamic_cast<const Armor*>(item) != nullptr ||
           dynamic_cast<const Weapon*>(item) != nullptr;
}

bool BagDialog::equipFromBag(uint64_t slot) {
    // The interface's selection doubles as the bag's last-equipped slot and
    // its last-action-was-a-spell flag, which the F2 binding reads.
    ui->selectedBagSlot = static_cast<uint8_t>(slot);
    ui->selectionIsSpell = false;
    // Returns whether the game screen sent the equip, which multi-equip uses to stop.
    return game->equipItem(static_cast<uint8_t>(slot));
}

// Widgets are tested in index order. The first picked widget's index k is mapped to the slot whose
// order equals k; with no such slot or no picked widget, nothing is returned.
std::optional<uint64_t> BagDialog::slotUnderCursor(int id) const {
    for (uint64_t k = 0; k < BagDialog::kSlots; ++k) {
        if (icons[k]->isPicked(id)) {
            for (uint64_t j = 0; j < BagDialog::kSlots; ++j) {
                if (positions[j].order == k) {
                    return j;
                }
            }
        }
    }
    return std::nullopt;
}

void BagDialog::refresh() {
    const Player& player = game->player;
    for (uint64_t i = 0; i < BagDialog::kSlots; ++i) {
        // A slot that had a copy only drops it here. A slot with no copy that now holds an item is
        // new: it goes to its grid spot and to the front, while existing items keep their
        // positions.
        if (copies[i]) {
            copies[i].reset();
        } else if (player.getBagItem(i) != nullptr) {
            placeOnGrid(i);
            moveToFront(i);
        }
    }
    uint64_t count = 0;
    for (uint64_t i = 0; i < BagDialog::kSlots; ++i) {
        if (const Item* item = player.getBagItem(i)) {
            copies[i] = item->clone();
            ++count;
        }
    }
    countLabel.setText(std::to_string(count) + "/" + std::to_string(BagDialog::kSlots));
    // Nearly full is 45 items or more.
    tintByFill(countLabel, count == BagDialog::kSlots, count >= 45);

    const uint32_t weight = player.bagWeight();
    const int32_t limit = player.weightLimit();
    weightLabel.setText(groupedNumberText(weight) + "/" + fixedText(limit, 0));
    // For a limit of 1000, a weight of 950 is nearly full and 999 or more is full.
    tintByFill(weightLabel, weight >= 0.999 * limit, weight >= 0.9 * limit);

    equippedSlots = player.equipment;

    const double widthPx = (x1 - x0) * camera->viewportWidth;
    const double heightPx = (y1 - y0) * camera->viewportHeight;
    // With e, an icon's height in pixels equals its width: 0.25 * s of the dialog width against e
    // * s of its height. A dialog of 800x400 px gives e = 0.5.
    const double e = heightPx > 0.0 ? 0.25 * widthPx / heightPx : 0.25;
    for (uint64_t j = 0; j < BagDialog::kSlots; ++j) {
        TextBlockGfx& w = iconOf(j);
        const bool equipped =
            std::find(equippedSlots.begin(), equippedSlots.end(), j) != equippedSlots.end();
        // Empty, equipped and dragged slots get no icon; the dragged one is drawn by
        // drawDraggedItem instead.
        if (!copies[j] || equipped || static_cast<int64_t>(j) == draggedSlot) {
            w.hide();
            continue;
        }
        const Item& item = *copies[j];
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        getItemIconRect(item, u0, v0, u1, v1);
        w.setImageTexRect(u0, v0, u1, v1);
        float r = 1, g = 1, b = 1;
        item.getTint(r, g, b);
        // The slot waiting to be consumed is shown at half opacity.
        w.setColor(r, g, b, j == pendingUseSlot ? 0.5 : 1.0);
        // Counts of 1 show no text, and the leading line breaks push the number to the icon's
        // bottom.
        w.setText(item.getCount() == 1 ? "" : "\n\n\n" + groupedNumberText(item.getCount()));
        const double s = item.getSize();
        const double cx = positions[j].x;
        const double cy = positions[j].y;
        setChildRect(&w, static_cast<float>(cx - 0.125 * s), static_cast<float>(cy - 0.5 * e * s),
                     static_cast<float>(cx + 0.125 * s), static_cast<float>(cy + 0.5 * e * s));
        w.show();
    }
}

void BagDialog::update() {
    // Any consumeSlot outside the bag becomes kNone, so no icon is dimmed.
    pendingUseSlot = game->consumeSlot < BagDialog::kSlots ? static_cast<uint8_t>(game->consumeSlot)
                                                  : BagDialog::kNone;
    // Clearing copied before the game's init arrives makes the first frame after it clone the bag
    // afresh.
    if (!game->gameInitReceived) {
        copied = false;
        return;
    }
    if (!copied) {
        // Without placing anything: the positions from ".bagcfg" stay.
        for (uint64_t i = 0; i < BagDialog::kSlots; ++i) {
            const Item* item = game->player.getBagItem(i);
            copies[i] = item != nullptr ? item->clone() : nullptr;
        }
        copied = true;
    }
    // While multi-equip is on, the wearable under the cursor is equipped each time it differs from
    // the last one equipped. Leaving all wearables, a failed send or reaching the limit ends it.
    // With a limit of 3, the double click counts 1 and two more hovered items end it.
    if (multiEquip) {
        const int id = pickedId();
        std::optional<uint64_t> found;
        for (uint64_t i = 0; i < BagDialog::kSlots; ++i) {
            if (iconOf(i).isPicked(id) && isWearable(copies[i].get())) {
                found = i;
                break;
            }
        }
        if (!found) {
            multiEquip = false;
            multiEquipCount = 0;
        } else if (*found != multiEquipLastSlot) {
            const bool sent = equipFromBag(*found);
            ++multiEquipCount;
            multiEquipLastSlot = *found;
            if (!sent || multiEquipCount >= multiEquipLimit()) {
                multiEquip = false;
                multiEquipCount = 0;
            }
        }
    }
    refresh();
}

bool BagDialog::mouseDown(MouseState& mouse) {
    if (!mouse.leftDown) {
        return DialogGfx::mouseDown(mouse);
    }
    const int id = pickedId();
    draggedSlot = -1;
    // A pending point target is used only when the press hits no widget (id -1), at the terrain
    // point under the cursor. Either way the press then goes through releaseHeldItem and the base
    // handler.
    if (pointTargetSlot < BagDialog::kSlots) {
        if (id == -1) {
            const Vec3d point = game->terrainPointUnderCursor();
            if (const Item* item = copies[pointTargetSlot].get()) {
                game->useItem(pointTargetSlot, *item, point, BagDialog::kNone);
            }
        }
        releaseHeldItem();
        return DialogGfx::mouseDown(mouse);
    }
    const std::optional<uint64_t> slot = slotUnderCursor(id);
    if (!slot) {
        releaseHeldItem();
        return DialogGfx::mouseDown(mouse);
    }
    const uint64_t j = *slot;
    // A pending item target is used on the item of the slot just pressed.
    if (itemTargetSlot < BagDialog::kSlots) {
        if (const Item* item = copies[itemTargetSlot].get()) {
            game->useItem(itemTargetSlot, *item, Vec3d(0, 0, 0), static_cast<uint8_t>(j));
        }
        releaseHeldItem();
        return DialogGfx::mouseDown(mouse);
    }
    TextBlockGfx& w = iconOf(j);
    const double width = camera->viewportWidth;
    const double height = camera->viewportHeight;
    // The grab offset is the cursor minus the icon centre, in window pixels. The y term flips
    // because mouse y counts from the top while widget rectangles count from the bottom; at 900 px
    // height, a centre at 0.5 is y 450.
    grabOffsetX = mouse.x - width * (w.getX0() + w.getX1()) / 2.0;
    grabOffsetY = mouse.y - (height - height * (w.getY0() + w.getY1()) / 2.0);
    if (!copies[j]) {
        // The release would read the missing copy: the press ends the drag.
        std::cerr << " error clicking item " << j << "\n";
        releaseHeldItem();
        moveToFront(j);
        draggedSlot = -1;
        return DialogGfx::mouseDown(mouse);
    }
    // The drag starts by hiding the icon and filling the description. The press is consumed and
    // does not reach the base handler.
    draggedSlot = static_cast<int64_t>(j);
    descriptionBox.setText(copies[j]->getDescription());
    w.hide();
    releaseHeldItem();
    moveToFront(j);
    return true;
}

bool BagDialog::mouseUp(MouseState& mouse) {
    // A release only acts while a drag is active; where the cursor is decides between moving,
    // equipping and dropping.
    if (!mouse.leftDown && draggedSlot >= 0) {
        const auto j = static_cast<uint64_t>(draggedSlot);
        iconOf(j).show();
        const int id = pickedId();
        const KeyState& keys = window->keys;
        const bool shift = keys[vk::Shift];
        const bool ctrl = keys[vk::Control];
        const bool alt = keys[vk::Menu];
        if (DialogGfx::isPicked(id)) {
            std::vector<uint64_t> set{j};
            // SHIFT, or CTRL without ALT, gathers the dragged slot and every slot of the same
            // kind, in slot-index order.
            if (shift || (ctrl && !alt)) {
                set.clear();
                for (uint64_t i = 0; i < BagDialog::kSlots; ++i) {
                    if (i == j || (copies[i] && copies[i]->sameKind(copies[j].get()))) {
                        set.push_back(i);
                    }
                }
            }
            const double width = camera->viewportWidth;
            const double height = camera->viewportHeight;
            // The cursor minus the grab offset gives the icon centre as a fraction of the dialog,
            // the inverse of the offset taken in mouseDown.
            const double ax = (mouse.x - grabOffsetX - x0 * width) / ((x1 - x0) * width);
            const double ay = (height - mouse.y + grabOffsetY - y0 * height) / ((y1 - y0) * height);
            // With stagger, the k-th item of the set is offset by k steps; SHIFT alone stacks them
            // all on one spot.
            const bool stagger = ctrl && !alt;
            for (size_t k = 0; k < set.size(); ++k) {
                const double step = stagger ? static_cast<double>(k) : 0.0;
                positions[set[k]].x = clampUnit(ax + step * staggerX());
                positions[set[k]].y = clampUnit(ay + step * staggerY());
            }
            moveToFront(set);
        } else if (ui->characterDialog.isPicked(id)) {
            if (isWearable(copies[j].get())) {
                (void)equipFromBag(j);
            }
        } else {
            // A release outside both dialogs drops the item out of the bag.
            ui->dropBagItem(static_cast<uint8_t>(j));
        }
        refresh();
    }
    // Any release of the left button clears the drag, even one that never started here.
    if (!mouse.leftDown) {
        draggedSlot = -1;
    }
    return DialogGfx::mouseUp(mouse);
}

bool BagDialog::mouseMove(MouseState& mouse) {
    if (!mouse.leftDown && !mouse.rightDown && !mouse.middleDown) {
        // The help opens only while hovering over its icon with no button held.
        setHelpExpanded(helpBlock.isPicked(pickedId()));
    } else {
        setHelpExpanded(false);
    }
    // During a drag, moves are consumed so the base handler does not act on them.
    if (draggedSlot >= 0) {
        return true;
    }
    return DialogGfx::mouseMove(mouse);
}

bool BagDialog::doubleClick(MouseState& mouse) {
    // A double click first ends any drag, showing the icon again.
    const bool dragEnded = draggedSlot >= 0;
    if (dragEnded) {
        iconOf(static_cast<uint64_t>(draggedSlot)).show();
        draggedSlot = -1;
    }
    const int id = pickedId();
    std::optional<uint64_t> found;
    for (uint64_t i = 0; i < BagDialog::kSlots; ++i) {
        if (iconOf(i).isPicked(id)) {
            found = i;
            break;
        }
    }
    if (!found) {
        if (dragEnded) {
            refresh();
        }
        return DialogGfx::doubleClick(mouse);
    }
    const uint64_t j = *found;
    const Item* item = copies[j].get();
    // A picked icon whose slot has no copy only triggers a refresh.
    if (item == nullptr) {
        refresh();
        return true;
    }
    if (isWearable(item)) {
        const bool sent = equipFromBag(j);
        // Multi-equip starts only when the equip was sent and ALT is held, counting this first
        // item.
        if (sent && window->keys[vk::Menu]) {
            multiEquip = true;
            multiEquipLastSlot = j;
            multiEquipCount = 1;
        } else {
            multiEquip = false;
            multiEquipCount = 0;
        }
        refresh();
        return true;
    }
    const auto slot = static_cast<uint8_t>(j);
    // Tools of known item ids open their own dialogs; every other item goes by its use flags.
    switch (item->getItemId()) {
        case kHammer:
            ui->openManuDialog(slot);
            break;
        case kBowl:
            ui->openAlchemyDialog(slot);
            break;
        case kMap:
            ui->useMap();
            break;
        case kWeaponStone:
        case kArmourStone:
            ui->openUpgradeDialog(slot);
            break;
        default: {
            const ItemUseFlags info = itemUseFlags(item->getItemId());
            if (info.usable == 0) {
                break;
            }
            // A target point takes precedence over a target item; the slot then waits for the next
            // left press in mouseDown.
            if (info.needsTargetPoint != 0) {
                pointTargetSlot = slot;
            } else if (info.needsTargetItem != 0) {
                itemTargetSlot = slot;
            } else {
                game->useItem(j, *item, Vec3d(0, 0, 0), BagDialog::kNone);
            }
            break;
        }
    }
    refresh();
    return true;
}

void BagDialog::setHelpExpanded(bool expanded) {
    if (expanded) {
        setChildRect(&helpBlock, 0.25f, 0.5f, 1.0f, 0.88f);
        helpBlock.setColor(0.5, 0.5, 0.5, 0.8);
        helpBlock.text->setColor(0, 0, 0, 1);
        helpBlock.setHAlign(2);
        helpBlock.setVAlign(0);
        helpBlock.setTextSize(0.04);
        showHelpImage(helpBlock, kHelpOpenImage);
        helpBlock.setText(helpText());
    } else {
        setChildRect(&helpBlock, static_cast<float>(helpRect[0]), static_cast<float>(helpRect[1]),
                     static_cast<float>(helpRect[2]), static_cast<float>(helpRect[3]));
        helpBlock.setColor(1, 1, 1, 1);
        helpBlock.text->setColor(0, 0, 0, 0);
        showHelpImage(helpBlock, kHelpIconImage);
        helpBlock.setText("");
    }
}

void BagDialog::drawDraggedItem() {
    const auto slot = static_cast<uint64_t>(draggedSlot);
    const double width = camera->viewportWidth;
    const double height = camera->viewportHeight;
    const int mx = window->mouse.x;
    const int my = window->mouse.y;
    // The icon centre as window fractions, with y counted from the bottom.
    const double ax = (mx - grabOffsetX) / width;
    const double ay = (height - my + grabOffsetY) / height;
    descriptionBox.setRect(static_cast<float>(ax + 0.02), static_cast<float>(ay - 0.5),
                           static_cast<float>(ax + 0.5), static_cast<float>(ay - 0.05));

    const Vec3d& bl = camera->nearCorners[1];
    const Vec3d& br = camera->nearCorners[2];
    const Vec3d& tr = camera->nearCorners[3];
    const Vec3d u = (br - bl).normalized();
    const Vec3d v = (tr - br).normalized();
    const Vec3d f = (camera->target - camera->eye).normalized();
    // p is the cursor's point on the near plane. q is where the ray from the eye through p meets
    // that plane moved one unit along the view direction, so the icon is drawn just beyond the
    // near plane, under the cursor.
    const Vec3d p = bl + (br - bl) * ax + (tr - br) * ay;
    const Plane plane(bl + f, br + f, tr + f);
    const Vec3d q = plane.intersect(Ray(camera->eye, p - camera->eye));
    // The geometry is computed first, but nothing is drawn when the slot has no copy.
    if (!copies[slot]) {
        return;
    }
    constexpr double s = 0.065;
    // The description is shown only for this draw and hidden again, so the dialog's own pass never
    // draws it.
    descriptionBox.show();
    dragDrawer.clear();
    dragDrawer.addIcon(*copies[slot], q - u * s - v * s, q + u * s - v * s, q + u * s + v * s);
    dragDrawer.draw();
    descriptionBox.draw();
    descriptionBox.hide();
}

void BagDialog::placeEquippedItemAt(uint32_t equipSlot, const MouseState& mouse) {
    // Equipment slots run from 1 to 8 and index equippedSlots from 0, so slot 3 reads index 2; a
    // stored value of kSlots or more means no bag slot.
    if (equipSlot < 1 || equipSlot > 8) {
        return;
    }
    const uint8_t b = equippedSlots[equipSlot - 1];
    if (b >= BagDialog::kSlots) {
        return;
    }
    const double width = camera->viewportWidth;
    const double height = camera->viewportHeight;
    // The cursor itself becomes the position, with no grab offset.
    positions[b].x = static_cast<float>((mouse.x - x0 * width) / ((x1 - x0) * width));
    positions[b].y = static_cast<float>(((height - mouse.y) - y0 * height) / ((y1 - y0) * height));
    refresh();
}

void BagDialog::loadBagConfig() {
    // A drag in progress ends before positions are replaced under it.
    if (draggedSlot >= 0) {
        iconOf(static_cast<uint64_t>(draggedSlot)).show();
        draggedSlot = -1;
    }
    // The next update then re-clones the bag without placing anything, so the loaded positions
    // stay.
    copied = false;
    const std::optional<std::string> path = ui->characterFilePath(".bagcfg");
    if (!path || !isFile(*path)) {
        return;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        std::cerr << "error opening file " << *path << "\n";
        return;
    }
    // At most kFileSize bytes are read; readBagConfig then rejects any size other than kFileSize.
    const std::optional<std::string> bytes = readUpTo(in, *path, kFileSize);
    if (!bytes) {
        return;
    }
    if (const std::optional<BagLayout> layout = readBagConfig(*bytes, *path)) {
        // Only a fully valid file replaces the positions; otherwise the current ones stay.
        positions = *layout;
    }
}

void BagDialog::saveBagConfig() {
    const std::optional<std::string> path = ui->characterFilePath(".bagcfg");
    if (!path) {
        return;
    }
    // The positions are written in the same 9-byte records that loadBagConfig reads.
    saveFile(*path, writeBagConfig(positions));
}
