/*
 * Shows a window of an unbounded row list in a fixed set of row buttons, with the inherited slider
 * position choosing the window. Anything that moves the position (scroll, either drag,
 * setPosition) refills the rows at once. setRow, setRowFlag and clearRows only set rowsDirty, and
 * draw refills before drawing. rowWindow is the single mapping from position to row indices:
 * refreshRowsNow uses it to fill the buttons and getPickedRow uses it to turn the button under the
 * pointer back into a row index. Rows are driven through LabelGfx's own methods, not ButtonGfx's
 * overrides.
 */
#include "ui/item_list_gfx.h"

#include <numbers>

#include "gfx/gl_window.h"

namespace {
// Nearly invisible, yet above the alpha below which a quad writes no id.
constexpr double kRowAlpha = 0.007;
// Width of the slider strip as a fraction of the list's width; setRect also ends the rows three
// strips short of the right edge.
constexpr double kSliderWidth = 0.05;
}  // namespace

ItemListGfx::ItemListGfx(Camera* camera_, GlWindow* window_, uint64_t visibleRows_,
                         double thumbSize_)
    : SliderEndGfx(camera_, window_, true, thumbSize_), visibleRows(visibleRows_) {
    for (uint64_t i = 0; i < visibleRows; ++i) {
        rowWidgets.push_back(std::make_unique<ButtonGfx>(camera_, window_, kRowImageId));
    }
    image.setRotation(-std::numbers::pi / 2.0);
}

ItemListGfx::~ItemListGfx() = default;

void ItemListGfx::initialize() {
    LabelGfx::initialize();
    for (auto& row : rowWidgets) {
        row->LabelGfx::initialize();
        // The row background stays just above LabelGfx's drawing threshold, so each row still
        // writes its object id and can be picked.
        row->setColor(0.0, 0.0, 0.0, kRowAlpha);
        row->text->setColor(0.22, 0.09, 0.0, 1.0);
        row->LabelGfx::setHAlign(rowAlign);
        row->LabelGfx::setVAlign(1);
    }
    refreshRowsNow();
}

void ItemListGfx::draw() {
    if (ShaderMgr::instance()->inShadowPass || hidden) {
        return;
    }
    LabelGfx::draw();
    // Row edits made since the last frame are applied here once, rather than at each setRow or
    // setRowFlag call.
    if (rowsDirty) {
        refreshRowsNow();
    }
    for (auto& row : rowWidgets) {
        row->LabelGfx::draw();
    }
}

void ItemListGfx::hide() {
    LabelGfx::hide();
    for (auto& row : rowWidgets) {
        row->hide();
    }
}

void ItemListGfx::show() {
    // Cleared directly so that refreshRowsNow, which returns while hidden, runs; it shows the rows
    // inside the window and hides the rest.
    hidden = false;
    refreshRowsNow();
}

void ItemListGfx::setHAlign(int align) {
    // Stored so that initialize applies the same alignment to the rows again.
    rowAlign = align;
    for (auto& row : rowWidgets) {
        row->LabelGfx::setHAlign(align);
    }
}

void ItemListGfx::setRect(float newX0, float newY0, float newX1, float newY1) {
    // For x0 = 0 and x1 = 1, g = 0.05: the slider spans 0.95 to 1 and each row spans 0 to 0.85.
    const float g = static_cast<float>(kSliderWidth * (newX1 - newX0));
    SliderEndGfx::setRect(newX1 - g, newY0, newX1, newY1);
    // With no rows there is nothing to stack, and the row height would divide by zero.
    if (visibleRows == 0) {
        return;
    }
    // Row i runs from y1 - (i + 1)h up to y1 - ih, so row 0 is at the top; with y from 0 to 1 and
    // 4 rows, row 0 spans 0.75 to 1.
    const float h = (newY1 - newY0) / static_cast<float>(visibleRows);
    for (uint64_t i = 0; i < visibleRows; ++i) {
        rowWidgets[i]->LabelGfx::setRect(newX0, newY1 - static_cast<float>(i + 1) * h,
                                         newX1 - 3.0f * g, newY1 - static_cast<float>(i) * h);
    }
}

bool ItemListGfx::isPicked(int id) const {
    if (id != -1 && id == getObjId()) {
        return true;
    }
    for (const auto& row : rowWidgets) {
        if (row->LabelGfx::isPicked(id)) {
            return true;
        }
    }
    return false;
}

std::vector<LabelGfx*> ItemListGfx::getChildren() const {
    std::vector<LabelGfx*> rows;
    for (const auto& row : rowWidgets) {
        rows.push_back(row.get());
    }
    return rows;
}

bool ItemListGfx::scroll(MouseState& mouse, int notches) {
    const bool used = SliderEndGfx::scroll(mouse, notches);
    refreshRowsNow();
    return used;
}

void ItemListGfx::dragX(double dx) {
    SliderEndGfx::dragX(dx);
    refreshRowsNow();
}

void ItemListGfx::dragY(double dy) {
    SliderEndGfx::dragY(dy);
    refreshRowsNow();
}

bool ItemListGfx::ownsObjId(int id) const {
    return id == getObjId();
}

void ItemListGfx::setPosition(double newPosition) {
    SliderEndGfx::setPosition(newPosition);
    refreshRowsNow();
}

void ItemListGfx::rowWindow(uint64_t& first, int64_t& last) {
    const uint64_t count = rowTexts.size();
    const uint64_t n = visibleRows;
    if (count > n) {
        // With 10 rows and 4 visible, count - n = 6: position 1 gives first 0 (rows 0 to 3), 0.5
        // gives 3, and 0 gives 6 (rows 6 to 9). The 0.001 added to 1/6 pushes each notch past the
        // next whole row despite the truncation of first.
        wheelStep = 1.0 / static_cast<double>(count - n) + 0.001;
        first = static_cast<uint64_t>(static_cast<double>(count - n) * (1.0 - position));
        last = static_cast<int64_t>(first + n) - 1;
    } else {
        // Every row fits; last is -1 for an empty list, and wheelStep keeps its previous value.
        first = 0;
        last = static_cast<int64_t>(count) - 1;
    }
}

void ItemListGfx::refreshRows() {
    refreshRowsNow();
}

void ItemListGfx::refreshRowsNow() {
    if (hidden) {
        return;
    }
    uint64_t first = 0;
    int64_t last = -1;
    rowWindow(first, last);
    const int picked = pickedId();
    for (uint64_t i = 0; i < visibleRows; ++i) {
        ButtonGfx& row = *rowWidgets[i];
        const uint64_t k = first + i;
        if (static_cast<int64_t>(k) > last || k >= rowTexts.size()) {
            row.LabelGfx::hide();
            continue;
        }
        // Inactive rows are black; the active row under the pointer takes the highlight colour;
        // other active rows go back to initialize's colour.
        if (!rowFlags[k]) {
            row.text->setColorRgb(0.0, 0.0, 0.0);
        } else if (row.LabelGfx::isPicked(picked)) {
            row.text->setColorRgb(0.52, 0.29, 0.1);
        } else {
            row.text->setColorRgb(0.22, 0.09, 0.0);
        }
        row.LabelGfx::setText(rowTexts[k]);
        row.LabelGfx::show();
    }
    rowsDirty = false;
}

void ItemListGfx::grow(uint64_t n) {
    if (rowTexts.size() < n + 1) {
        rowTexts.resize(n + 1);
        rowFlags.resize(n + 1, false);
        // More rows move the window even when the new ones are empty.
        rowsDirty = true;
    }
}

void ItemListGfx::setRow(uint64_t n, const std::string& rowText, bool flag) {
    grow(n);
    // Only a real change marks the list, so setting the same row again each frame causes no
    // refill.
    if (rowTexts[n] != rowText || rowFlags[n] != flag) {
        rowsDirty = true;
    }
    rowTexts[n] = rowText;
    rowFlags[n] = flag;
}

void ItemListGfx::setRowFlag(uint64_t n, bool flag) {
    grow(n);
    if (rowFlags[n] != flag) {
        rowsDirty = true;
    }
    rowFlags[n] = flag;
}

void ItemListGfx::clearRows() {
    rowTexts.clear();
    rowFlags.clear();
    rowsDirty = true;
}

uint64_t ItemListGfx::getPickedRow() {
    uint64_t first = 0;
    int64_t last = -1;
    rowWindow(first, last);
    const int picked = pickedId();
    for (uint64_t i = 0; i < visibleRows; ++i) {
        const uint64_t k = first + i;
        // Only an active row inside the window counts; a pointer over an inactive row gives
        // kNoRow.
        if (static_cast<int64_t>(k) <= last && k < rowTexts.size() && rowFlags[k] &&
            rowWidgets[i]->LabelGfx::isPicked(picked)) {
            return k;
        }
    }
    return kNoRow;
}

std::string ItemListGfx::getPickedRowText() {
    const uint64_t k = getPickedRow();
    return k == kNoRow ? std::string() : rowTexts[k];
}
