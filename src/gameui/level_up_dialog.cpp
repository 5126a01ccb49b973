/*
 * Keeps a pending copy of the six stats and free points beside the player's values. Plus and minus
 * buttons change the pending copy within the free points and the stat bounds. refresh derives the
 * pending free points from the difference of the stat totals and redraws both text blocks. Ok
 * sends the pending values in one restat request and hides the dialog. Because refresh re-reads
 * the player on each call, a server answer that changes the stats or free points appears there.
 */
#include "gameui/level_up_dialog.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "gameui/dialog_style.h"
#include "gfx/text_gfx.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

constexpr int kBackgroundImage = 300;
constexpr int kTextImage = 319;
constexpr int kButtonImage = 354;

// The bottom and top of each stat's button pair, in stat order; the
// background picture names the stats beside them.
struct StatRow {
    float y0;
    float y1;
};
// Entry s lines up with index s of the stat arrays, from top to bottom.
constexpr std::array<StatRow, LevelUpDialog::kStatCount> kStatRows{{
    {0.603f, 0.641f},
    {0.556f, 0.594f},
    {0.506f, 0.544f},
    {0.458f, 0.496f},
    {0.41f, 0.448f},
    {0.362f, 0.4f},
}};

// Transparent background, dark grey text, size 0.034; used for both number blocks.
void styleBlock(TextBlockGfx& block) {
    block.setColor(0, 0, 0, 0);
    block.text->setColor(0.2, 0.2, 0.2, 1);
    block.setHAlign(1);
    block.setVAlign(0);
    block.setTextSize(0.034);
}

void styleStatButton(ButtonGfx& button, const char* caption) {
    button.setText(caption);
    button.setColor(0.7, 0.48, 0.25, 1);
    button.text->setColor(0.22, 0.09, 0, 1);
    button.setHAlign(1);
    button.setVAlign(1);
}

// Adds in 16 bits, casting each partial sum back to int16_t, so totals past 32767 wrap. refresh
// uses only the difference of two such sums.
int16_t sum16(const std::array<int16_t, LevelUpDialog::kStatCount>& values) {
    int16_t total = 0;
    for (const int16_t v : values) {
        total = static_cast<int16_t>(total + v);
    }
    return total;
}

}  // namespace

LevelUpDialog::LevelUpDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      baseBlock(camera_, window_, kTextImage),
      currentBlock(camera_, window_, kTextImage),
      okButton(camera_, window_, kButtonImage) {
    addChild(&baseBlock);
    addChild(&currentBlock);
    setChildRect(&baseBlock, 0.462f, 0.3f, 0.635f, 0.698f);
    setChildRect(&currentBlock, 0.646f, 0.3f, 0.82f, 0.646f);
    styleBlock(baseBlock);
    styleBlock(currentBlock);

    for (size_t s = 0; s < kStatCount; ++s) {
        plusButtons[s] = std::make_unique<ButtonGfx>(camera_, window_, kButtonImage);
        minusButtons[s] = std::make_unique<ButtonGfx>(camera_, window_, kButtonImage);
        addChild(plusButtons[s].get());
        addChild(minusButtons[s].get());
        setChildRect(plusButtons[s].get(), 0.829f, kStatRows[s].y0, 0.873f, kStatRows[s].y1);
        setChildRect(minusButtons[s].get(), 0.876f, kStatRows[s].y0, 0.92f, kStatRows[s].y1);
        styleStatButton(*plusButtons[s], "+");
        styleStatButton(*minusButtons[s], "-");
    }

    addChild(&okButton);
    setChildRect(&okButton, 0.65f, 0.056f, 0.898f, 0.137f);
    styleDialogButton(okButton, "Ok");
    okButton.setHAlign(1);
    okButton.setVAlign(1);
}

LevelUpDialog::~LevelUpDialog() = default;

std::array<int16_t, LevelUpDialog::kStatCount> LevelUpDialog::playerStats() const {
    const Player& own = game->player;
    return {static_cast<int16_t>(own.strength),     static_cast<int16_t>(own.vitality),
            static_cast<int16_t>(own.dexterity),    static_cast<int16_t>(own.intelligence),
            static_cast<int16_t>(own.magic),        static_cast<int16_t>(own.charisma)};
}

void LevelUpDialog::show() {
    baseFreePoints = static_cast<int16_t>(game->player.freeStatPoints());
    currentFreePoints = baseFreePoints;
    baseValues = playerStats();
    currentValues = baseValues;
    refresh();
    DialogGfx::show();
}

void LevelUpDialog::refresh() {
    baseValues = playerStats();
    baseFreePoints = static_cast<int16_t>(game->player.freeStatPoints());
    // Pending free points are the player's free points less what the pending copy adds. For
    // example, 3 free, a base total of 60 and a pending total of 62 give 1.
    currentFreePoints = static_cast<int16_t>(
        baseFreePoints + static_cast<int16_t>(sum16(baseValues) - sum16(currentValues)));
    // A pending total below the player's total, as when the player's stats rose since the copy was
    // made, would yield more free points than exist. In that case the pending copy starts over
    // from the base.
    if (currentFreePoints > baseFreePoints) {
        currentValues = baseValues;
        currentFreePoints = baseFreePoints;
    }

    // The base block starts with the pending free points, then one line per base stat. The current
    // block has only stat lines, white when unchanged and red when pending.
    std::string baseText = std::to_string(currentFreePoints) + "\n";
    std::string currentText;
    for (size_t s = 0; s < kStatCount; ++s) {
        baseText += std::to_string(baseValues[s]) + "\n";
        currentText += currentValues[s] == baseValues[s] ? colorCode(255, 255, 255, 255)
                                                         : colorCode(255, 25, 25, 255);
        currentText += std::to_string(currentValues[s]) + "\n";
    }
    baseBlock.setText(baseText);
    currentBlock.setText(currentText);
}

void LevelUpDialog::requestValues() {
    if (currentValues == baseValues) {
        return;
    }
    // The request carries 8 bits a stat: a larger value would arrive as a
    // lower one.
    for (const int16_t v : currentValues) {
        // Each stat is sent as one byte, so a value outside 0..255 aborts the whole request.
        if (v < 0 || v > 255) {
            std::cerr << "error requesting restat: stat value " << v << " does not fit\n";
            return;
        }
    }
    // Every value is within 0..255 here, so the byte cast keeps it unchanged.
    const auto byte = [this](size_t s) { return static_cast<uint8_t>(currentValues[s]); };
    game->requestRestat(byte(0), byte(1), byte(2), byte(3), byte(4), byte(5));
}

void LevelUpDialog::onChildClicked(LabelGfx* child) {
    if (child == &okButton) {
        // Ok hides the dialog even when nothing was sent or a value did not fit.
        requestValues();
        hide();
        return;
    }
    for (size_t s = 0; s < kStatCount; ++s) {
        if (child == plusButtons[s].get()) {
            // Plus needs a free point and stops at maxStatValue. refresh then recounts, taking the
            // point from currentFreePoints.
            if (currentFreePoints > 0 && currentValues[s] < maxStatValue) {
                ++currentValues[s];
                refresh();
            }
            return;
        }
        if (child == minusButtons[s].get()) {
            // Minus stops at the larger of the base value and kMinStatValue, so only points added
            // here come back: with base 15 and pending 17, two presses are allowed.
            if (currentValues[s] > std::max(baseValues[s], kMinStatValue)) {
                --currentValues[s];
                refresh();
            }
            return;
        }
    }
}

void LevelUpDialog::onChildDoubleClicked(LabelGfx* child) {
    onChildClicked(child);
}
