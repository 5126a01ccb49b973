/*
 * Shows a two-sided trade: each side's name and accept state, a scrolling list of its items, a
 * description and icon for the hovered item, and Accept and Cancel buttons that only send requests
 * to the game screen. Status messages drive it: applyStatus either closes the dialog with a
 * message and a sound, or decodes both item lists and rebuilds the rows. refresh fills both lists
 * from the slider positions and hoveredRow, which mouseMove sets from the picked row. It also
 * places the hovered item's icon in 3D through iconDrawer, which draw renders after the dialog.
 * Closing from the interface only sends the game a cancel request; closeLocally is what hides the
 * dialog.
 */
#include "gameui/trade_dialog.h"

#include <iostream>
#include <numbers>
#include <string>

#include "audio/sound.h"
#include "core/plane.h"
#include "core/ray.h"
#include "core/utilities.h"
#include "gameui/dialog_style.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/input_listener.h"
#include "net/msg/item_msgs.h"
#include "session/game_screen.h"
#include "world/item_record.h"
#include "world/player.h"

namespace {

constexpr int kBackgroundImage = 298;
constexpr int kTextImage = 319;
constexpr int kButtonImage = 354;
// Played by applyStatus when a closing status reports a completed or an ended trade.
constexpr int32_t kCompletedSound = 290;
constexpr int32_t kEndedSound = 291;

// Row i (0 at the top) of either side: a fixed pitch down from y 0.8, each
// row inset by a twentieth of the pitch at both edges.
constexpr double kRowTop = 0.8;
// Row 0 spans y 0.8 − 0.0742 + 0.0037 ≈ 0.7295 up to 0.8 − 0.0037 ≈ 0.7963, and each later row
// sits one pitch lower.
constexpr double kRowPitch = 0.0742267;
constexpr double kRowInset = 0.003711335;
constexpr float kLeftRowX0 = 0.037758f;
constexpr float kLeftRowX1 = 0.368142f;
constexpr float kRightRowX0 = 0.629499f;
constexpr float kRightRowX1 = 0.966372f;

// The hovered item's icon: its centre in fractions of the dialog, just
// above the description box, and its half-size on the camera's plane.
constexpr double kIconCentreX = 0.499115;
constexpr double kIconCentreY = 0.746667;
constexpr double kIconHalfSize = 0.065;

void makeRow(std::unique_ptr<LabelGfx>& row, Camera* camera, GlWindow* window) {
    row = std::make_unique<LabelGfx>(camera, window, kTextImage);
    // Its own id before the first build, as a button has, so the hovered
    // row is known from the first pointer move.
    row->setObjId(row->image.objId);
    // Nearly transparent but still drawn, so the row writes its id for picking.
    row->setColor(0, 0, 0, 0.007);
    row->text->setColor(0.09, 0.016, 0.275, 1);
    row->setHAlign(1);
    row->setVAlign(1);
}

// A status's records as items; an unreadable record is left out with its line.
void readSide(const std::vector<BinaryData>& records, std::vector<std::unique_ptr<Item>>& items,
              const char* side) {
    items.clear();
    for (size_t i = 0; i < records.size(); ++i) {
        // Read from a local copy, rewound first, since the status's records are const and reading
        // moves a position.
        BinaryData record = records[i];
        record.rewind();
        bool ok = false;
        std::unique_ptr<Item> item = readItem(record, ok);
        // Both a non-null item and ok are needed; a skipped record leaves no gap, so later items
        // move up one index.
        if (item != nullptr && ok) {
            items.push_back(std::move(item));
        } else {
            std::cerr << "error loading " << side << " item " << i << "\n";
        }
    }
}

}  // namespace

TradeDialog::TradeDialog(GameScreen* gameScreen, GameUiScreen* uiScreen, Camera* camera_,
                         GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(uiScreen),
      leftTitle(camera_, window_, kTextImage),
      rightTitle(camera_, window_, kTextImage),
      acceptButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage),
      descriptionBox(camera_, window_, kTextImage),
      leftSlider(camera_, window_, true, 0.05),
      rightSlider(camera_, window_, true, 0.05) {
    for (size_t i = 0; i < kRows; ++i) {
        makeRow(leftRows[i], camera_, window_);
        makeRow(rightRows[i], camera_, window_);
    }
    addChild(&leftTitle);
    addChild(&rightTitle);
    addChild(&acceptButton);
    addChild(&cancelButton);
    addChild(&descriptionBox);
    addChild(&leftSlider);
    addChild(&rightSlider);
    for (size_t i = 0; i < kRows; ++i) {
        addChild(leftRows[i].get());
        addChild(rightRows[i].get());
    }

    setChildRect(&leftTitle, 0.029499f, 0.822667f, 0.368142f, 0.898f);
    setChildRect(&rightTitle, 0.629499f, 0.822667f, 0.966372f, 0.898f);
    for (LabelGfx* title : {&leftTitle, &rightTitle}) {
        title->setColor(0, 0, 0, 0);
        title->text->setColor(0.361, 0.745, 0.412, 1);
        title->setHAlign(1);
        title->setVAlign(0);
    }

    setChildRect(&acceptButton, 0.455737f, 0.154667f, 0.530693f, 0.204667f);
    acceptButton.setText("Accept");
    setChildRect(&cancelButton, 0.450737f, 0.06f, 0.535693f, 0.12f);
    cancelButton.setText("Cancel");
    for (ButtonGfx* button : {&acceptButton, &cancelButton}) {
        styleDialogButton(*button);
        button->setHAlign(1);
        button->setVAlign(1);
    }

    for (size_t i = 0; i < kRows; ++i) {
        const auto bottom = static_cast<float>(
            kRowTop - static_cast<double>(i + 1) * kRowPitch + kRowInset);
        const auto top =
            static_cast<float>(kRowTop - static_cast<double>(i) * kRowPitch - kRowInset);
        setChildRect(leftRows[i].get(), kLeftRowX0, bottom, kLeftRowX1, top);
        setChildRect(rightRows[i].get(), kRightRowX0, bottom, kRightRowX1, top);
    }

    setChildRect(&descriptionBox, 0.40351f, 0.238667f, 0.59177f, 0.576667f);
    descriptionBox.setColor(0, 0, 0, 0);
    descriptionBox.text->setColor(0.996, 0.969, 0.937, 1);
    descriptionBox.setTextSize(0.02);
    descriptionBox.setHAlign(2);
    descriptionBox.setVAlign(0);

    setChildRect(&leftSlider, 0.371131f, 0.049333f, 0.391131f, 0.908f);
    setChildRect(&rightSlider, 0.61413f, 0.049333f, 0.63413f, 0.908f);
    // Both sliders are vertical; their images are turned a quarter turn in opposite directions.
    leftSlider.image.setRotation(-std::numbers::pi / 2.0);
    rightSlider.image.setRotation(std::numbers::pi / 2.0);
    for (SliderEndGfx* slider : {&leftSlider, &rightSlider}) {
        slider->setColor(1, 1, 1, 1);
        slider->text->setColor(0, 0, 0, 0);
        // Position 1.0 is the top of a list, so refreshSide starts it at the first item.
        slider->setPosition(1.0);
    }

    // The base hide is used because this class's hide sends a cancel request to the game.
    DialogGfx::hide();
}

TradeDialog::~TradeDialog() = default;

void TradeDialog::onChildClicked(LabelGfx* child) {
    if (child == &acceptButton) {
        // Only a request goes out; titles, buttons and closing all wait for the next status.
        game->acceptTrade();
    } else if (child == &cancelButton) {
        game->cancelTrade();
    }
}

void TradeDialog::hide() {
    // The dialog stays open here; it closes when a closed status reaches applyStatus, which calls
    // closeLocally.
    game->cancelTrade();
}

void TradeDialog::closeLocally() {
    DialogGfx::hide();
    // The drawer outlives the dialog's visibility: a kept icon would float
    // where the closed dialog was.
    iconDrawer.clear();
}

void TradeDialog::applyStatus(const AesTradeStatusMsg& status) {
    if (status.closed) {
        ui->addSystemMessage(status.text);
        closeLocally();
        // The status text decides the sound: text containing "Exchange completed" plays the
        // completed sound, any other closing text the ended one.
        const bool completed = status.text.find("Exchange completed") != std::string::npos;
        Sound(completed ? kCompletedSound : kEndedSound, true).play(false, 1.0f);
        return;
    }
    // Once either side has accepted, both titles carry the *LOCKED* line.
    const bool locked = status.leftAccepted || status.rightAccepted;
    const char* lockLine = locked ? "\n*LOCKED*" : "";
    leftTitle.setText(status.leftName + (status.leftAccepted ? " (accepted)" : "") + lockLine);
    rightTitle.setText(status.rightName + (status.rightAccepted ? " (accepted)" : "") + lockLine);

    const std::string own = game->player.getName();
    // The player's own side is found by name, so Accept is hidden once that side has accepted and
    // shown otherwise.
    if ((own == status.leftName && status.leftAccepted) ||
        (own == status.rightName && status.rightAccepted)) {
        acceptButton.hide();
    } else {
        acceptButton.show();
    }

    // Both lists are replaced whole before the rebuild; the sliders keep their positions.
    readSide(status.leftItems, leftItems, "left");
    readSide(status.rightItems, rightItems, "right");
    refresh();
    // Every open status calls show, so the first one opens the dialog.
    show();
}

const Item* TradeDialog::refreshSide(const std::vector<std::unique_ptr<Item>>& items,
                                     SliderEndGfx& slider,
                                     std::array<std::unique_ptr<LabelGfx>, kRows>& rows,
                                     int64_t firstRowNumber) {
    const size_t n = items.size();
    size_t first = 0;
    // A list that fits starts at item 0 and has nothing to scroll; a longer one moves by 1/(n −
    // kRows) of the track per wheel step, with position 1.0 at the top.
    if (n <= kRows) {
        slider.wheelStep = 1.0;
    } else {
        slider.wheelStep = 1.0 / static_cast<double>(n - kRows);
        first = static_cast<size_t>((1.0 - slider.position) * static_cast<double>(n - 9));
        // The clamp keeps the last page full, so the bottom of the track shows the final kRows
        // items.
        if (first + kRows >= n) {
            first = n - kRows;
        }
    }
    const Item* hovered = nullptr;
    for (size_t i = 0; i < kRows; ++i) {
        LabelGfx& row = *rows[i];
        const size_t index = first + i;
        // hoveredRow numbers left rows from 0 and right rows from kRightRowBase, so one value
        // covers both sides.
        const bool isHovered = hoveredRow == firstRowNumber + static_cast<int64_t>(i);
        if (isHovered) {
            row.text->setColorRgb(0.79, 0.716, 0.975);
        } else {
            row.text->setColorRgb(0.09, 0.016, 0.275);
        }
        // Slots past the end are blanked but still coloured; a hovered blank slot yields no item.
        if (index >= n) {
            row.setText("");
            continue;
        }
        const Item& item = *items[index];
        // Numbers are 1-based over the whole list, not the page: the item at index 4 shows "5:"
        // and its name, plus its grouped count in brackets when the count is not 1.
        std::string line = std::to_string(index + 1) + ":" + item.getName();
        if (item.getCount() != 1) {
            line += "(" + groupedNumberText(item.getCount()) + ")";
        }
        row.setText(line);
        if (isHovered) {
            hovered = &item;
        }
    }
    return hovered;
}

void TradeDialog::refresh() {
    const Item* leftShown = refreshSide(leftItems, leftSlider, leftRows, 0);
    const Item* rightShown = refreshSide(rightItems, rightSlider, rightRows, kRightRowBase);
    // hoveredRow names one row on one side, so at most one of the two is set.
    const Item* shown = leftShown != nullptr ? leftShown : rightShown;
    // Cleared on every rebuild, so only the currently hovered item's icon is drawn.
    iconDrawer.clear();
    descriptionBox.setText("");
    if (shown != nullptr) {
        placeIcon(*shown);
        descriptionBox.setText(shown->getDescription());
    }
}

void TradeDialog::placeIcon(const Item& item) {
    // The icon centre in window fractions, carried onto a plane one unit in
    // front of the near plane, where the bag draws its dragged icon too.
    const double ax = x0 + kIconCentreX * (x1 - x0);
    const double ay = y0 + kIconCentreY * (y1 - y0);
    const Vec3d& bottomLeft = camera->nearCorners[1];
    const Vec3d& bottomRight = camera->nearCorners[2];
    const Vec3d& topRight = camera->nearCorners[3];
    const Vec3d across = bottomRight - bottomLeft;
    const Vec3d upward = topRight - bottomRight;
    const Vec3d u = across.normalized();
    const Vec3d v = upward.normalized();
    const Vec3d forward = (camera->target - camera->eye).normalized();
    // p lies on the near rectangle; the ray from the eye through p meets the plane one unit
    // further along the view at q, so the icon stays under the same screen point.
    const Vec3d p = bottomLeft + across * ax + upward * ay;
    const Plane front(bottomLeft + forward, bottomRight + forward, topRight + forward);
    const Vec3d q = front.intersect(Ray(camera->eye, p - camera->eye));
    // The corners passed are the bottom-left, bottom-right and top-right of a square of side 0.13
    // centred on q.
    iconDrawer.addIcon(item, q - u * kIconHalfSize - v * kIconHalfSize,
                       q + u * kIconHalfSize - v * kIconHalfSize,
                       q + u * kIconHalfSize + v * kIconHalfSize);
}

bool TradeDialog::mouseMove(MouseState& mouse) {
    const int id = pickedId();
    // A pointer over no row leaves hoveredRow as it was, so the last hovered item keeps its
    // description.
    for (size_t i = 0; i < kRows; ++i) {
        if (leftRows[i]->isPicked(id)) {
            hoveredRow = static_cast<int64_t>(i);
        } else if (rightRows[i]->isPicked(id)) {
            hoveredRow = kRightRowBase + static_cast<int64_t>(i);
        }
    }
    refresh();
    return DialogGfx::mouseMove(mouse);
}

bool TradeDialog::mouseWheel(MouseState& mouse, int notches) {
    // p is the pointer's x as a fraction of the dialog's width; outside the dialog, or when p is
    // not a number, the wheel goes unused.
    const double p =
        (mouse.x / static_cast<double>(camera->viewportWidth) - x0) / (x1 - x0);
    if (!(p >= 0.0 && p <= 1.0)) {
        return false;
    }
    // The left half scrolls the left list and the right half the right one; both lists are rebuilt
    // even when nothing scrolled.
    SliderEndGfx& slider = p < 0.5 ? leftSlider : rightSlider;
    const bool scrolled = slider.scroll(mouse, notches);
    refresh();
    return scrolled;
}

void TradeDialog::initialize() {
    // The icon drawer is not a child, so it is initialised here with the dialog.
    iconDrawer.initialize();
    DialogGfx::initialize();
}

void TradeDialog::draw() {
    DialogGfx::draw();
    // Icons are drawn after the dialog so they appear over it; a hidden dialog draws none.
    if (!hidden) {
        iconDrawer.draw();
    }
}
