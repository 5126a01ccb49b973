#pragma once

#include <cstdint>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/item_list_gfx.h"
#include "ui/label_gfx.h"
#include "ui/text_block_gfx.h"
#include "world/item_icon.h"

class GameScreen;

// Alchemy: the recipes of alchemyRecipeTable, those within the player's
// Alchemy skill selectable; a chosen recipe shows its product, the
// ingredients against the bag and the most products the bag allows. The
// job itself runs in the game screen. Main thread only.
class AlchemyDialog : public DialogGfx {
public:
    static constexpr uint64_t kVisibleRows = 10;

    AlchemyDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~AlchemyDialog() override;

    void initialize() override;
    void draw() override;
    // The list view from the top with no recipe.
    void show() override;
    void onChildClicked(LabelGfx* child) override;

    // The frame step while shown: the list follows a changed skill, a
    // chosen recipe's panel follows the bag.
    void update();
    // Opened from the bag by the cauldron in that slot.
    void open(uint8_t bagSlot);
    // Rows selectable from the player's skill now; the list view.
    void refreshRecipeFlags();
    // The panel of the chosen recipe; nothing for none or one past the table.
    void showRecipe();

    GameScreen* game;
    ItemListGfx recipeList;
    LabelGfx productName;
    TextBlockGfx requirements;
    ButtonGfx cancelButton;
    ButtonGfx createButton;
    ButtonGfx createMaxButton;
    Item2dGfx icons;
    // The Alchemy skill the flags were last set for.
    int32_t skillSnapshot = 0;
    // -1: none (list view).
    int64_t selectedRecipe = -1;
    // The products the bag allows for the chosen recipe, as last built.
    uint64_t maximum = 0;
};
