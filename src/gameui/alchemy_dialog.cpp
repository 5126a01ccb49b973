/*
 * A dialog with two views over the alchemy recipe table: a list of recipes, and the panel of one
 * chosen recipe. selectedRecipe picks the view, where -1 means the list. In list view, update
 * refreshes the row flags only when the Alchemy skill changes from skillSnapshot. In panel view,
 * showRecipe rebuilds the panel every frame so the ingredient counts and the maximum follow the
 * bag. Clicks either choose a row or act on the panel's buttons, which hand the job to the game
 * screen and mostly return to the list.
 */
#include "gameui/alchemy_dialog.h"

#include <string>

#include "gameui/dialog_style.h"
#include "gameui/manu_dialog.h"
#include "session/game_screen.h"
#include "world/item.h"
#include "world/player.h"
#include "world/recipe_tables.h"

namespace {

constexpr int kBackgroundImage = 294;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;
constexpr uint32_t kAlchemySkill = 14;

constexpr double kProductIconX = 0.499115;
constexpr double kProductIconY = 0.746667;
constexpr double kIconHalfSide = 0.065;
// Room around the product icon's centre, in fractions of the dialog: up to
// the product's name above it and the frame's inner edges beside it.
constexpr double kIconRoomX = 0.399;
constexpr double kIconRoomY = 0.083;

}  // namespace

AlchemyDialog::AlchemyDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      recipeList(camera_, window_, kVisibleRows, 0.05),
      productName(camera_, window_, kLabelImage),
      requirements(camera_, window_, kLabelImage),
      cancelButton(camera_, window_, kButtonImage),
      createButton(camera_, window_, kButtonImage),
      createMaxButton(camera_, window_, kButtonImage) {
    // Each widget becomes a child before any layout call, so setChildRect places it relative to
    // this dialog.
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{
             &recipeList, &productName, &requirements, &cancelButton, &createButton,
             &createMaxButton}) {
        addChild(widget);
    }
    setChildRect(&recipeList, 0.1f, 0.1f, 0.9f, 0.9f);
    recipeList.setHAlign(2);
    styleBrownLabel(productName);
    setChildRect(&productName, 0.1f, 0.83f, 0.9f, 0.9f);
    // The requirements block and the three buttons share the layout used by other recipe dialogs;
    // only the button captions are given here.
    layOutRecipePanel(*this, requirements, cancelButton, createButton, "Create", createMaxButton,
                      "Create Max");

    // The rows are plain data, made here so that a dialog never built with
    // GL lists them too.
    for (size_t r = 0; r < alchemyRecipeTable.size(); ++r) {
        const AlchemyRecipe& recipe = alchemyRecipeTable[r];
        recipeList.setRow(r, recipeRowText(recipe.requiredSkill, Item(recipe.productItemId).getName()),
                          false);
    }
    // The dialog starts hidden; show or open brings it up.
    hide();
}

AlchemyDialog::~AlchemyDialog() = default;

void AlchemyDialog::initialize() {
    DialogGfx::initialize();
    icons.initialize();
    // Resetting the snapshot to 0 makes the next list-view update refresh the flags whenever the
    // player's skill is not 0.
    skillSnapshot = 0;
}

void AlchemyDialog::draw() {
    DialogGfx::draw();
    // The product icon is drawn after the dialog, so it sits on top, and only in panel view.
    if (!hidden && selectedRecipe >= 0) {
        icons.draw();
    }
}

void AlchemyDialog::show() {
    // The list scrolls back and the selection clears before the flags refresh, so the dialog
    // always opens in list view.
    recipeList.setPosition(1.0);
    selectedRecipe = -1;
    refreshRecipeFlags();
    DialogGfx::show();
}

// The bag slot is not used; every cauldron opens the same list.
void AlchemyDialog::open(uint8_t /*bagSlot*/) {
    show();
}

void AlchemyDialog::refreshRecipeFlags() {
    // The snapshot taken here is what update compares against to decide when to refresh again.
    skillSnapshot = game->player.getSkill(kAlchemySkill);
    for (size_t r = 0; r < alchemyRecipeTable.size(); ++r) {
        // A row is selectable when the skill reaches the recipe's requirement; for example, skill
        // 20 against a requirement of 25 leaves the row disabled.
        recipeList.setRowFlag(r, skillSnapshot >= alchemyRecipeTable[r].requiredSkill);
    }
    recipeList.show();
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{
             &productName, &requirements, &cancelButton, &createButton, &createMaxButton}) {
        widget->hide();
    }
}

void AlchemyDialog::update() {
    if (hidden) {
        return;
    }
    if (selectedRecipe < 0) {
        // List view only rebuilds when the skill changed, instead of every frame.
        if (game->player.getSkill(kAlchemySkill) != skillSnapshot) {
            refreshRecipeFlags();
        }
        return;
    }
    // Panel view is rebuilt every frame so the ingredient counts and Create Max follow the bag as
    // it changes.
    showRecipe();
}

void AlchemyDialog::showRecipe() {
    // Guards against -1 and against indices past the table, since update and onChildClicked call
    // this with whatever selectedRecipe holds.
    if (selectedRecipe < 0 || selectedRecipe >= kAlchemyRecipeCount) {
        return;
    }
    const AlchemyRecipe& recipe = alchemyRecipeTable[static_cast<size_t>(selectedRecipe)];
    const Item product(recipe.productItemId);

    recipeList.hide();
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{
             &productName, &requirements, &cancelButton, &createButton, &createMaxButton}) {
        widget->show();
    }
    productName.setText(product.getName());

    // Cleared first because this runs every frame; otherwise product icons would pile up.
    icons.clear();
    addDialogIcon(icons, *this, kProductIconX, kProductIconY,
                  fittedHalfSide(*this, kIconHalfSide, kIconRoomX, kIconRoomY), product);

    // The returned count is kept for the Create Max button, which sends it as is.
    maximum = showRecipeNeeds(recipeNeeds(game->player, recipe.ingredients, 0), requirements,
                              createButton, createMaxButton, "Create Max");
}

void AlchemyDialog::onChildClicked(LabelGfx* child) {
    // A picked row within the table takes precedence over the buttons; any other row value falls
    // through to the button checks.
    const uint64_t row = recipeList.getPickedRow();
    if (row < alchemyRecipeTable.size()) {
        selectedRecipe = static_cast<int64_t>(row);
        showRecipe();
        return;
    }
    const auto recipe = static_cast<uint16_t>(selectedRecipe);
    if (child == &cancelButton) {
        game->cancelActivities();
        selectedRecipe = -1;
        refreshRecipeFlags();
    } else if (child == &createButton) {
        // Create sends one product and returns to the list. Create Max sends maximum and keeps the
        // panel and its selection.
        game->requestAlchemy(recipe, 1);
        selectedRecipe = -1;
        refreshRecipeFlags();
    } else if (child == &createMaxButton) {
        game->requestAlchemy(recipe, maximum);
    }
}
