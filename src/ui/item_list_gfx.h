#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/button_gfx.h"
#include "ui/slider_end_gfx.h"

// A scrolling list: a fixed number of row widgets (buttons, image 354)
// stacked top to bottom over most of its rectangle and a vertical slider in
// a strip on the right. It keeps any number of row texts, each with a flag;
// only rows whose flag is set (active rows) are coloured, light up under the
// pointer and can be picked. Position 1 shows the first rows, 0 the last.
class ItemListGfx : public SliderEndGfx {
public:
    static constexpr int kRowImageId = 354;
    static constexpr uint64_t kNoRow = UINT64_MAX;

    ItemListGfx(Camera* camera, GlWindow* window, uint64_t visibleRows, double thumbSize);
    ~ItemListGfx() override;

    void initialize() override;
    void draw() override;
    void hide() override;
    void show() override;
    void setHAlign(int align) override;
    // Slider in the right 5% of the width, rows over the left 85%.
    void setRect(float newX0, float newY0, float newX1, float newY1) override;
    // The list's own id (not -1) or any row's.
    [[nodiscard]] bool isPicked(int id) const override;
    [[nodiscard]] std::vector<LabelGfx*> getChildren() const override;
    bool scroll(MouseState& mouse, int notches) override;
    void dragX(double dx) override;
    void dragY(double dy) override;
    // The thumb's id only; rows do not count.
    [[nodiscard]] bool ownsObjId(int id) const override;
    // Fills the row widgets from the window of rows the position selects;
    // nothing while hidden.
    virtual void refreshRows();

    void setPosition(double newPosition);
    // Grows the rows to n + 1 (empty texts, clear flags) and sets row n.
    void setRow(uint64_t n, const std::string& rowText, bool flag);
    void setRowFlag(uint64_t n, bool flag);
    void clearRows();
    [[nodiscard]] uint64_t rowCount() const { return rowTexts.size(); }
    // The active row under the pointer, or kNoRow.
    [[nodiscard]] uint64_t getPickedRow();
    [[nodiscard]] std::string getPickedRowText();

    // First and last row index shown (last < first when there is none);
    // also sets wheelStep so one notch moves the window by one row.
    void rowWindow(uint64_t& first, int64_t& last);

    bool rowsDirty = false;
    uint64_t visibleRows;
    std::vector<std::string> rowTexts;
    std::vector<bool> rowFlags;
    // 0 right, 1 centre, 2 left.
    int rowAlign = 1;
    std::vector<std::unique_ptr<ButtonGfx>> rowWidgets;

private:
    void refreshRowsNow();
    void grow(uint64_t n);
};
