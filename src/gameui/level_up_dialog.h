#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"

class GameScreen;

// Spends free stat points on the six base stats, or takes back points added
// here, on a pending copy of the values; "Ok" asks the server for them in
// one request. The player changes only when the server answers.
class LevelUpDialog : public DialogGfx {
public:
    // The highest value "+" raises a stat to.
    static constexpr int16_t maxStatValue = 200;
    // The lowest value "-" lowers a stat to.
    static constexpr int16_t kMinStatValue = 10;
    // STR, VIT, DEX, INT, MAG, CHR.
    static constexpr size_t kStatCount = 6;

    LevelUpDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~LevelUpDialog() override;
    void onChildClicked(LabelGfx* child) override;
    // A double click is a second click: the kit delivers the second press
    // only as a double click.
    void onChildDoubleClicked(LabelGfx* child) override;

    // Starts from the player's values with nothing pending, refreshed, shown.
    void show() override;
    // Takes the player's values again, drops pending changes that no longer
    // fit them and rewrites both blocks.
    void refresh();

    GameScreen* game;
    int16_t baseFreePoints = 0;
    int16_t currentFreePoints = 0;
    // In stat order; base is the player's, current what "Ok" requests.
    std::array<int16_t, kStatCount> baseValues{};
    std::array<int16_t, kStatCount> currentValues{};
    TextBlockGfx baseBlock;
    TextBlockGfx currentBlock;
    std::array<std::unique_ptr<ButtonGfx>, kStatCount> plusButtons;
    std::array<std::unique_ptr<ButtonGfx>, kStatCount> minusButtons;
    ButtonGfx okButton;

private:
    // The player's six stats in stat order, as the dialog's 16-bit values.
    [[nodiscard]] std::array<int16_t, kStatCount> playerStats() const;
    void requestValues();
};
