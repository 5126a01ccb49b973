#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/item_list_gfx.h"
#include "ui/label_gfx.h"
#include "ui/text_block_gfx.h"
#include "world/item_icon.h"
#include "world/recipe_tables.h"

class GameScreen;
class Item;
class Player;

// The half-side, in the camera plane's units, of an icon of at most
// halfSide that keeps roomX of the dialog's width and roomY of its height
// from its centre: in a narrow or short window the full size would cover
// the texts beside it.
[[nodiscard]] double fittedHalfSide(const LabelGfx& dialog, double halfSide, double roomX,
                                    double roomY);

// Adds the item's icon to the drawer as a square of that half-side centred
// in front of the camera under the point (fx, fy) of the dialog, fractions
// of its width and height. The crafting and upgrade dialogs place their
// icons this way.
void addDialogIcon(Item2dGfx& drawer, const LabelGfx& dialog, double fx, double fy,
                   double halfSide, const Item& item);

// A recipe's list row: the required skill padded on the left to three
// characters, ":", and the product's name cut before its first " (M)".
[[nodiscard]] std::string recipeRowText(uint8_t requiredSkill, const std::string& productName);

// What a recipe asks of the bag: the "Requires:" text, a line per
// ingredient (repeated ids merged into the first) green when the bag holds
// enough and red when not, and the most products the bag allows (at most
// 999, 0 on any shortage). An extra item id other than 0 is one more
// ingredient of amount 1, listed last.
struct RecipeNeeds {
    std::string text;
    uint64_t maximum = 0;
};
[[nodiscard]] RecipeNeeds recipeNeeds(
    const Player& player, const std::array<RecipeIngredient, kRecipeIngredientSlots>& ingredients,
    int32_t extraItemId);

// Lays out what the crafting dialogs' recipe panels share: the requirements
// text under the product, and the cancel, make and make-as-many buttons at
// the bottom right with those captions.
void layOutRecipePanel(DialogGfx& dialog, TextBlockGfx& requirements, ButtonGfx& cancelButton,
                       ButtonGfx& makeButton, const std::string& makeCaption,
                       ButtonGfx& makeMaxButton, const std::string& makeMaxCaption);

// Puts the needs in the panel: the requirements text, the make buttons
// hidden when the bag allows no product, and the make-as-many button's
// caption followed by the count, " (n)". Gives back the most products.
uint64_t showRecipeNeeds(const RecipeNeeds& needs, TextBlockGfx& requirements,
                         ButtonGfx& makeButton, ButtonGfx& makeMaxButton,
                         const std::string& makeMaxCaption);

// Manufacturing: the recipes of manuRecipeTable, those within the player's
// Manufacturing skill selectable; a chosen recipe shows its product, the
// ingredients against the bag, the most products the bag allows, and takes
// a magic emerald (armour) or ruby (weapons) dropped from the bag. The job
// itself runs in the game screen. Main thread only.
class ManuDialog : public DialogGfx {
public:
    static constexpr uint64_t kVisibleRows = 10;

    ManuDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~ManuDialog() override;

    void initialize() override;
    void draw() override;
    // The list view from the top with no recipe and no gem; the male or
    // female choice stays.
    void show() override;
    void onChildClicked(LabelGfx* child) override;

    // The frame step while shown: the list follows a changed skill, a
    // chosen recipe's panel follows the bag.
    void update();
    // Opened from the bag by the manufacturing hammer in that slot.
    void open(uint8_t bagSlot);
    // A bag item dropped on the dialog becomes the gem while a recipe is
    // chosen; the panel decides whether it fits.
    void setGemSlot(uint8_t bagSlot);
    // Rows selectable from the player's skill now; the list view.
    void refreshRecipeFlags();
    // The panel of the chosen recipe; nothing for none or one past the table.
    void showRecipe();

    GameScreen* game;
    ItemListGfx recipeList;
    LabelGfx productName;
    LabelGfx gemLine;
    TextBlockGfx requirements;
    ButtonGfx cancelButton;
    ButtonGfx manufactureButton;
    ButtonGfx manufactureMaxButton;
    ButtonGfx changeGenderButton;
    // The product's icon and the gem's.
    Item2dGfx icons;
    // The Manufacturing skill the flags were last set for.
    int32_t skillSnapshot = 0;
    // -1: none (list view).
    int64_t selectedRecipe = -1;
    // -1: none; else a bag slot whose gem the panel accepted.
    int64_t gemSlot = -1;
    bool maleVersion = true;
    // The products the bag allows for the chosen recipe, as last built.
    uint64_t maximum = 0;
};
