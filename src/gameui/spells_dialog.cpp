/*
 * Draws the spell book one circle per page: a title with that circle's cast chance, twelve row
 * slots filled from the top with the known, usable spells of that circle, a column of their mana
 * costs beside them, and ten tabs to change page. refresh rebuilds the whole page from the player
 * and the last mana saving, and the page-changing, update and reset calls all go through it. A
 * left press on a shown row starts a drag that mouseUp hands to the interface for binding, while a
 * click on the row casts the spell. rowSpells links each filled row back to its spell id.
 */
#include "gameui/spells_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameui/game_ui_screen.h"
#include "gfx/image_pack.h"
#include "scene/environment.h"
#include "scene/spell/spell.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

constexpr int kBackgroundImage = 305;
constexpr int kLabelImage = 319;
constexpr int kHotAreaImage = 354;
constexpr int kMagicButtonImage = 351;

// Rows run down from the top of the list, twelve in 0.6088 of the dialog.
constexpr double kListTop = 0.8624;
// Each row is a twelfth of that span, about 0.0507 of the dialog; row 0 runs from 0.8624 down to
// about 0.8117, and row 11 ends at 0.2536.
constexpr double kRowHeight = 0.6088 / 12.0;
// The ten tabs sit side by side from x 0.0782, so the last one ends at 0.0782 + 10 × 0.08245 =
// 0.9027.
constexpr double kTabLeft = 0.0782;
constexpr double kTabWidth = 0.08245;
// Just above the kit's drawing threshold: the hot areas still write their
// ids for picking but hardly show on the picture.
constexpr double kHotAreaAlpha = 0.007;

constexpr ColorRgba kRowText{0.09f, 0.016f, 0.275f, 1.0f};
// A hovered row's text: each channel of kRowText raised by 0.2.
constexpr ColorRgba kRowHoverText{0.29f, 0.216f, 0.475f, 1.0f};
constexpr ColorRgba kTabText{0.251f, 0.122f, 0.063f, 1.0f};
// The current circle's tab: each channel of kTabText raised by 0.6.
constexpr ColorRgba kCurrentTabText{0.851f, 0.722f, 0.663f, 1.0f};

// Indexed by circle minus one, so circle 1 is entry 0; refresh reads the name, and tab i shows the
// numeral of circle i + 1.
constexpr const char* kCircleNames[SpellsDialog::kCircles] = {
    "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
constexpr const char* kTabTexts[SpellsDialog::kCircles] = {"I",  "II",  "III",  "IV", "V",
                                                           "VI", "VII", "VIII", "IX", "X"};

// Row i's bottom is row i + 1's top, so the rows tile the list without gaps.
double rowTop(size_t row) {
    return kListTop - static_cast<double>(row) * kRowHeight;
}
double rowBottom(size_t row) {
    return kListTop - static_cast<double>(row + 1) * kRowHeight;
}

void setTextColour(LabelGfx& label, const ColorRgba& c) {
    label.text->setColor(c.r, c.g, c.b, c.a);
}

// The label shows that image from now on, also after a later initialise;
// the texture is looked up only when the image changes.
void showImage(LabelGfx& label, int imageId) {
    if (label.imageId != imageId) {
        label.imageId = imageId;
        label.setImageTexture(static_cast<int>(getImageTexture(imageId)));
    }
}

}  // namespace

SpellsDialog::SpellsDialog(GameScreen* gameScreen, GameUiScreen* uiScreen, Camera* camera_,
                           GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(uiScreen),
      titleBlock(camera_, window_, kLabelImage),
      manaColumn(camera_, window_, kLabelImage),
      dragIconLabel(camera_, window_, kMagicButtonImage) {
    addChild(&titleBlock);
    setChildRect(&titleBlock, 0.068f, 0.1001f, 0.9187f, 0.8946f);
    titleBlock.setColor(0, 0, 0, 0);
    titleBlock.text->setColor(0, 0, 0, 1);
    titleBlock.setTextSize(0.02175);
    titleBlock.setHAlign(1);
    titleBlock.setVAlign(0);

    // Each row is a hot-area button for the name plus a separate icon label to its left, and
    // either of them being picked counts as the row.
    for (size_t i = 0; i < kRows; ++i) {
        rowButtons[i] = std::make_unique<ButtonGfx>(camera_, window_, kHotAreaImage);
        rowIcons[i] = std::make_unique<LabelGfx>(camera_, window_, kLabelImage);
        ButtonGfx& button = *rowButtons[i];
        LabelGfx& icon = *rowIcons[i];
        addChild(&button);
        setChildRect(&button, 0.1282f, static_cast<float>(rowBottom(i)), 0.9041f,
                     static_cast<float>(rowTop(i)));
        button.setColor(0, 0, 0, kHotAreaAlpha);
        setTextColour(button, kRowText);
        button.text->setFont(2);
        button.setHAlign(2);
        button.setVAlign(1);
        addChild(&icon);
        // The icon is inset 0.005 at top and bottom, so row 0's icon spans about 0.8167 to 0.8574.
        setChildRect(&icon, 0.08f, static_cast<float>(rowBottom(i) + 0.005), 0.125f,
                     static_cast<float>(rowTop(i) - 0.005));
    }

    addChild(&manaColumn);
    // One text block with one line per filled row; its line height must match the row height for
    // each cost to sit beside its spell.
    setChildRect(&manaColumn, 0.7f, 0.2f, 0.8718f, static_cast<float>(kListTop));
    manaColumn.setColor(0, 0, 0, 0);
    setTextColour(manaColumn, kRowText);
    manaColumn.text->setFont(2);
    // setRect later replaces this with the first row's height as laid out.
    manaColumn.setTextSize(kRowHeight);
    manaColumn.setHAlign(0);
    manaColumn.setVAlign(0);

    for (size_t i = 0; i < circleTabs.size(); ++i) {
        circleTabs[i] = std::make_unique<ButtonGfx>(camera_, window_, kHotAreaImage);
        ButtonGfx& tab = *circleTabs[i];
        addChild(&tab);
        // Tab i starts at kTabLeft + i × kTabWidth; tab 3, circle IV, spans about 0.3256 to
        // 0.4080.
        const double left = kTabLeft + static_cast<double>(i) * kTabWidth;
        setChildRect(&tab, static_cast<float>(left), 0.1829f, static_cast<float>(left + kTabWidth),
                     0.2222f);
        tab.setColor(0, 0, 0, kHotAreaAlpha);
        setTextColour(tab, kTabText);
        tab.setText(kTabTexts[i]);
        tab.setHAlign(1);
        tab.setVAlign(1);
    }
}

SpellsDialog::~SpellsDialog() = default;

void SpellsDialog::initialize() {
    DialogGfx::initialize();
    // The drag icon is not added as a child, so it is initialised here alongside the dialog.
    dragIconLabel.initialize();
    // Drawn at the cursor, it must never stand between the cursor and the
    // shortcut button it is dropped on.
    dragIconLabel.setObjId(-1);
}

void SpellsDialog::show() {
    // Without this, a drag left over from before the dialog was hidden would make the next left
    // release bind that spell.
    draggedSpell.reset();
    DialogGfx::show();
}

void SpellsDialog::setRect(float newX0, float newY0, float newX1, float newY1) {
    DialogGfx::setRect(newX0, newY0, newX1, newY1);
    // Runs after the base has laid the children out, so the height is current; all rows share it,
    // so row 0 stands for every row.
    const ButtonGfx& firstRow = *rowButtons[0];
    manaColumn.setTextSize(firstRow.getY1() - firstRow.getY0());
}

std::optional<size_t> SpellsDialog::rowUnderCursor() const {
    const int id = pickedId();
    for (size_t i = 0; i < kRows; ++i) {
        // Hidden rows are skipped because their rowSpells entries are stale.
        if (rowButtons[i]->hidden) {
            continue;
        }
        if (rowButtons[i]->isPicked(id) || rowIcons[i]->isPicked(id)) {
            return i;
        }
    }
    return std::nullopt;
}

void SpellsDialog::colourRows() {
    // Called on every pointer move and every rebuild; the picked id decides the hover colour.
    const int id = pickedId();
    for (size_t i = 0; i < kRows; ++i) {
        const bool hover = rowButtons[i]->isPicked(id) || rowIcons[i]->isPicked(id);
        setTextColour(*rowButtons[i], hover ? kRowHoverText : kRowText);
    }
}

void SpellsDialog::colourTabs() {
    for (size_t i = 0; i < circleTabs.size(); ++i) {
        // circle is 1-based and i is 0-based, so tab 0 is lit for circle 1.
        const bool current = static_cast<int>(i) + 1 == circle;
        setTextColour(*circleTabs[i], current ? kCurrentTabText : kTabText);
    }
}

void SpellsDialog::refresh() {
    const Player& player = game->player;
    const double chance = player.castProbability(circle, Environment::instance()->getRainLevel());
    // The cast truncates, so a chance of 0.876 reads 87%; the 25 blank lines push that line far
    // down the title block.
    titleBlock.setText("Circle " + std::string(kCircleNames[circle - 1]) + std::string(25, '\n') +
                       "Cast Probability: " + std::to_string(static_cast<int>(chance * 100.0)) +
                       "%");

    std::string manaText;
    size_t row = 0;
    // Circle c holds spell ids (c − 1) × 12 + 1 to c × 12; circle 3 covers ids 25 to 36.
    const int32_t first = (circle - 1) * static_cast<int32_t>(kRows) + 1;
    for (int32_t id = first; id < first + static_cast<int32_t>(kRows); ++id) {
        const Spell spell(id);
        // A spell that is unknown, not in use or above the player's INT gets no row, so shown
        // spells pack upward and a row's index no longer matches id − first.
        if (!player.knowsSpell(static_cast<uint32_t>(id)) || !spell.isUsed() ||
            player.intelligence < spell.getMinInt()) {
            continue;
        }
        rowButtons[row]->setText(spell.getName());
        showImage(*rowIcons[row], spell.getIconImage());
        rowSpells[row] = id;
        rowButtons[row]->show();
        rowIcons[row]->show();
        // Rounded up after the saving: a cost of 10 with a saving of 0.25 gives ceil(7.5) = 8.
        const double cost = std::ceil(spell.getManaCost() * (1.0 - manaSaving));
        manaText += std::to_string(static_cast<int64_t>(cost)) + "\n";
        ++row;
    }
    // Rows past the last filled one are hidden but keep their old text and spell id.
    for (; row < kRows; ++row) {
        rowButtons[row]->hide();
        rowIcons[row]->hide();
    }
    manaColumn.setText(manaText);
    colourRows();
    colourTabs();
}

void SpellsDialog::setCircle(int newCircle) {
    // An out-of-range value or a click on the current tab returns before the rebuild.
    if (newCircle < 1 || newCircle > kCircles || newCircle == circle) {
        return;
    }
    circle = newCircle;
    refresh();
}

void SpellsDialog::resetCircle() {
    draggedSpell.reset();
    circle = 1;
    refresh();
}

void SpellsDialog::update(double newManaSaving) {
    // While hidden, neither the saving nor the page changes; the first update after show brings
    // both up to date.
    if (hidden) {
        return;
    }
    manaSaving = newManaSaving;
    refresh();
}

bool SpellsDialog::isDraggingSpell() const {
    return draggedSpell.has_value();
}

LabelGfx* SpellsDialog::dragIcon() {
    return &dragIconLabel;
}

bool SpellsDialog::mouseDown(MouseState& mouse) {
    // Any press ends a drag under way; only a left press on a shown row starts a new one.
    draggedSpell.reset();
    if (mouse.leftDown) {
        if (const std::optional<size_t> row = rowUnderCursor()) {
            draggedSpell = rowSpells[*row];
            showImage(dragIconLabel, Spell(*draggedSpell).getIconImage());
        }
    }
    // The press also counts towards a click on the row.
    return DialogGfx::mouseDown(mouse);
}

bool SpellsDialog::mouseUp(MouseState& mouse) {
    // The binding runs before the base sees the release, so the same release can still complete a
    // click on a row.
    if (!mouse.leftDown && draggedSpell) {
        // Over a row of the book this finds no shortcut, and the click casts.
        ui->bindSpellToShortcut(*draggedSpell);
        draggedSpell.reset();
    }
    return DialogGfx::mouseUp(mouse);
}

bool SpellsDialog::mouseMove(MouseState& mouse) {
    if (draggedSpell) {
        // While dragging, the move is claimed here: rows keep their colours and the base never
        // sees it.
        return true;
    }
    colourRows();
    return DialogGfx::mouseMove(mouse);
}

bool SpellsDialog::mouseWheel(MouseState& /*mouse*/, int notches) {
    // Widening to 64 bits keeps circle + notches from overflowing; circle 9 turned by 3 clamps to
    // 10, and turned by −20 clamps to 1.
    const int64_t turned = std::clamp<int64_t>(int64_t{circle} + notches, 1, kCircles);
    if (turned != circle) {
        circle = static_cast<int>(turned);
        refresh();
    }
    return true;
}

void SpellsDialog::onChildClicked(LabelGfx* child) {
    // Tabs are checked first; a child that is neither a tab nor a row is ignored.
    for (size_t i = 0; i < circleTabs.size(); ++i) {
        if (child == circleTabs[i].get()) {
            setCircle(static_cast<int>(i) + 1);
            return;
        }
    }
    for (size_t i = 0; i < kRows; ++i) {
        if (child != rowButtons[i].get() && child != rowIcons[i].get()) {
            continue;
        }
        // The book closes and the spell becomes the interface's selection before the cast request
        // goes to the game screen.
        hide();
        ui->selectedSpell = rowSpells[i];
        ui->selectionIsSpell = true;
        game->castSpell(rowSpells[i]);
        return;
    }
}
