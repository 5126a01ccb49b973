/*
 * Runs the manufacturing dialog in two views that share one set of widgets. The list view shows
 * the manuRecipeTable rows, flagged by the player's Manufacturing skill. The panel view shows one
 * chosen recipe with product and gem icons, its needs against the bag, and the make buttons.
 * selectedRecipe picks the view. refreshRecipeFlags shows the list and hides the panel, and
 * showRecipe does the reverse; update rebuilds the panel every frame, so bag changes appear at
 * once. The free functions size and place icons, format rows, and compute and display a recipe's
 * needs. Requests and cancelling go through the game screen.
 */
#include "gameui/manu_dialog.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gameui/dialog_style.h"
#include "gfx/camera.h"
#include "gfx/text_gfx.h"
#include "session/game_screen.h"
#include "world/armor.h"
#include "world/item.h"
#include "world/player.h"
#include "world/recipe_tables.h"
#include "world/weapon.h"

namespace {

constexpr int kBackgroundImage = 301;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;
// Skill index passed to getSkill.
constexpr uint32_t kManufacturingSkill = 15;
constexpr int32_t kMagicRuby = 122;
constexpr int32_t kMagicEmerald = 123;
// The gem slot of a request without a gem.
constexpr uint8_t kNoGem = 255;

// Icon centres as fractions of the dialog: both icons share kIconY, the product on the left and
// the gem on the right. Half-sides are in camera-plane units, not fractions.
constexpr double kIconY = 0.746667;
constexpr double kProductIconX = 0.199115;
constexpr double kGemIconX = 0.799115;
constexpr double kIconHalfSide = 0.065;
// Room around an icon's centre, in fractions of the dialog's width and
// height, up to the product's name above it and the frame's inner edge
// beside it. In a narrow or short window the full half-side reaches past
// both, so the icon is shrunk to this room instead.
constexpr double kIconRoomX = 0.099;
constexpr double kIconRoomY = 0.083;

// The recipe's product in its default version; null for a kind that is
// none of the three.
std::unique_ptr<Item> makeProduct(const ManuRecipe& recipe) {
    switch (recipe.productKind) {
    case ProductKind::Item:
        return std::make_unique<Item>(recipe.productId);
    case ProductKind::Armor:
        return std::make_unique<Armor>(recipe.productId);
    case ProductKind::Weapon:
        return std::make_unique<Weapon>(recipe.productId);
    }
    return nullptr;
}

}  // namespace

double fittedHalfSide(const LabelGfx& dialog, double halfSide, double roomX, double roomY) {
    // Converts the room fractions to camera-plane units through the view's size and the dialog's
    // span. A view 2.0 wide and a dialog spanning 0.5 give width 1.0 and room 0.099, which keeps
    // the 0.065 half-side. A view 1.0 wide gives 0.0495, and the icon shrinks to that.
    const Camera::ViewRect view = dialog.camera->viewRectBeyondNear();
    const double width = (view.bottomRight - view.bottomLeft).length() * (dialog.x1 - dialog.x0);
    const double height = (view.topLeft - view.bottomLeft).length() * (dialog.y1 - dialog.y0);
    return std::min({halfSide, roomX * width, roomY * height});
}

void addDialogIcon(Item2dGfx& drawer, const LabelGfx& dialog, double fx, double fy,
                   double halfSide, const Item& item) {
    // The plane one unit beyond the near plane, where the kit draws
    // screen-anchored things: a point at window fractions lies at the same
    // fractions of its rectangle.
    const Camera::ViewRect view = dialog.camera->viewRectBeyondNear();
    // Dialog fractions become window fractions first: fx 0.5 in a dialog from 0.2 to 0.6 gives wx
    // 0.4.
    const double wx = dialog.x0 + fx * (dialog.x1 - dialog.x0);
    const double wy = dialog.y0 + fy * (dialog.y1 - dialog.y0);
    const Vec3d rightEdge = view.bottomRight - view.bottomLeft;
    const Vec3d upEdge = view.topLeft - view.bottomLeft;
    const Vec3d centre = view.bottomLeft + rightEdge * wx + upEdge * wy;
    // The half-side is applied along unit vectors of the rectangle's edges, so the icon stays
    // square whatever the window's shape.
    const Vec3d right = rightEdge.normalized() * halfSide;
    const Vec3d up = upEdge.normalized() * halfSide;
    // Three corners are passed, in the order bottom-left, bottom-right, top-right.
    drawer.addIcon(item, centre - right - up, centre + right - up, centre + right + up);
}

std::string recipeRowText(uint8_t requiredSkill, const std::string& productName) {
    std::string skill = std::to_string(requiredSkill);
    // Pads to width 3: skill 7 gives "  7:" and 150 gives "150:". A name without " (M)" is kept
    // whole because find returns npos.
    skill.insert(0, skill.size() < 3 ? 3 - skill.size() : 0, ' ');
    return skill + ":" + productName.substr(0, productName.find(" (M)"));
}

RecipeNeeds recipeNeeds(
    const Player& player, const std::array<RecipeIngredient, kRecipeIngredientSlots>& ingredients,
    int32_t extraItemId) {
    struct Need {
        int32_t itemId;
        int32_t amount;
    };
    std::vector<Need> needs;
    for (const RecipeIngredient& ingredient : ingredients) {
        // An item id of 0 marks an empty slot.
        if (ingredient.itemId == 0) {
            continue;
        }
        const auto amount = static_cast<int32_t>(ingredient.amount);
        // A repeated id adds into its first entry and keeps that entry's place. The extra item is
        // appended without merging, even when it repeats an ingredient id.
        const auto same = std::find_if(needs.begin(), needs.end(), [&](const Need& n) {
            return n.itemId == ingredient.itemId;
        });
        if (same != needs.end()) {
            same->amount += amount;
        } else {
            needs.push_back({ingredient.itemId, amount});
        }
    }
    if (extraItemId != 0) {
        needs.push_back({extraItemId, 1});
    }

    // The maximum starts at 999, and each met need lowers it to have / amount: 3 needed with 10
    // held allows 3. A shortage sets it to 0, which the later minimums keep.
    RecipeNeeds result{colorCode(0, 0, 0, 255) + "Requires:", 999};
    for (const Need& need : needs) {
        const Item unit(need.itemId);
        const uint64_t have = player.countInBag(unit);
        // An amount of 0 or less counts as a shortage, never as a divisor.
        if (need.amount <= 0 || static_cast<uint64_t>(need.amount) > have) {
            result.text += colorCode(200, 100, 100, 255);
            result.maximum = 0;
        } else {
            result.text += colorCode(100, 200, 100, 255);
            result.maximum = std::min(result.maximum, have / static_cast<uint64_t>(need.amount));
        }
        // Each line follows its own colour code, on a new line under the header.
        result.text += "\n" + std::to_string(need.amount) + "x " + unit.getName();
    }
    return result;
}

void layOutRecipePanel(DialogGfx& dialog, TextBlockGfx& requirements, ButtonGfx& cancelButton,
                       ButtonGfx& makeButton, const std::string& makeCaption,
                       ButtonGfx& makeMaxButton, const std::string& makeMaxCaption) {
    requirements.setColor(0.0, 0.0, 0.0, 0.0);
    // White underneath: every line carries its own colour code.
    requirements.text->setColor(1.0, 1.0, 1.0, 1.0);
    requirements.setHAlign(2);
    requirements.setVAlign(0);
    requirements.setTextSize(0.04);
    dialog.setChildRect(&requirements, 0.1f, 0.1f, 0.9f, 0.6f);
    styleDialogButton(cancelButton, "Cancel");
    dialog.setChildRect(&cancelButton, 0.71f, 0.1f, 0.91f, 0.15f);
    styleDialogButton(makeButton, makeCaption);
    dialog.setChildRect(&makeButton, 0.46f, 0.1f, 0.7f, 0.15f);
    styleDialogButton(makeMaxButton, makeMaxCaption);
    dialog.setChildRect(&makeMaxButton, 0.46f, 0.16f, 0.8f, 0.21f);
}

uint64_t showRecipeNeeds(const RecipeNeeds& needs, TextBlockGfx& requirements,
                         ButtonGfx& makeButton, ButtonGfx& makeMaxButton,
                         const std::string& makeMaxCaption) {
    // The make buttons are only ever hidden here. showRecipe shows them just before calling this,
    // so that order must stay.
    if (needs.maximum == 0) {
        makeButton.hide();
        makeMaxButton.hide();
    }
    // The count appears in the caption even when it is 0.
    makeMaxButton.setText(makeMaxCaption + " (" + std::to_string(needs.maximum) + ")");
    requirements.setText(needs.text);
    return needs.maximum;
}

ManuDialog::ManuDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      recipeList(camera_, window_, kVisibleRows, 0.05),
      productName(camera_, window_, kLabelImage),
      gemLine(camera_, window_, kLabelImage),
      requirements(camera_, window_, kLabelImage),
      cancelButton(camera_, window_, kButtonImage),
      manufactureButton(camera_, window_, kButtonImage),
      manufactureMaxButton(camera_, window_, kButtonImage),
      changeGenderButton(camera_, window_, kButtonImage) {
    // Every widget is a child of the dialog; which ones are visible depends on the view.
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{
             &recipeList, &productName, &gemLine, &requirements, &cancelButton,
             &manufactureButton, &manufactureMaxButton, &changeGenderButton}) {
        addChild(widget);
    }
    setChildRect(&recipeList, 0.1f, 0.1f, 0.9f, 0.9f);
    recipeList.setHAlign(2);
    styleBrownLabel(productName);
    setChildRect(&productName, 0.1f, 0.83f, 0.4f, 0.9f);
    styleBrownLabel(gemLine);
    setChildRect(&gemLine, 0.6f, 0.83f, 0.9f, 0.9f);
    layOutRecipePanel(*this, requirements, cancelButton, manufactureButton, "Manufacture",
                      manufactureMaxButton, "Manufacture Max");
    styleDialogButton(changeGenderButton, "Change Gender");
    setChildRect(&changeGenderButton, 0.1f, 0.61f, 0.34f, 0.66f);

    // The rows are plain data, made here so that a dialog never built with
    // GL lists them too.
    for (size_t r = 0; r < manuRecipeTable.size(); ++r) {
        const ManuRecipe& recipe = manuRecipeTable[r];
        const std::unique_ptr<Item> product = makeProduct(recipe);
        // Each row holds its product's default name, or an empty name when the recipe's kind makes
        // no product. Rows start unflagged.
        recipeList.setRow(r, recipeRowText(recipe.requiredSkill, product ? product->getName() : ""),
                          false);
    }
    // The dialog starts hidden.
    hide();
}

ManuDialog::~ManuDialog() = default;

void ManuDialog::initialize() {
    DialogGfx::initialize();
    icons.initialize();
    // A snapshot of 0 makes the next list-view update re-flag the rows whenever the skill is not
    // 0.
    skillSnapshot = 0;
}

void ManuDialog::draw() {
    DialogGfx::draw();
    // Icons belong to the panel view only.
    if (!hidden && selectedRecipe >= 0) {
        icons.draw();
    }
}

void ManuDialog::show() {
    recipeList.setPosition(1.0);
    selectedRecipe = -1;
    gemSlot = -1;
    refreshRecipeFlags();
    DialogGfx::show();
}

// The bag slot is unused; opening is the same as show.
void ManuDialog::open(uint8_t /*bagSlot*/) {
    show();
}

void ManuDialog::refreshRecipeFlags() {
    skillSnapshot = game->player.getSkill(kManufacturingSkill);
    for (size_t r = 0; r < manuRecipeTable.size(); ++r) {
        // A row is flagged once the skill reaches its requirement: a row needing 30 is flagged
        // from skill 30.
        recipeList.setRowFlag(r, skillSnapshot >= manuRecipeTable[r].requiredSkill);
    }
    recipeList.show();
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{
             &productName, &gemLine, &requirements, &cancelButton, &manufactureButton,
             &manufactureMaxButton, &changeGenderButton}) {
        widget->hide();
    }
}

void ManuDialog::update() {
    if (hidden) {
        return;
    }
    // The list view re-flags only when the skill has changed since the snapshot. The panel is
    // rebuilt every frame so its counts follow the bag.
    if (selectedRecipe < 0) {
        if (game->player.getSkill(kManufacturingSkill) != skillSnapshot) {
            refreshRecipeFlags();
        }
        return;
    }
    showRecipe();
}

void ManuDialog::setGemSlot(uint8_t bagSlot) {
    // A gem dropped in the list view is ignored; in the panel, showRecipe decides whether to keep
    // it.
    if (selectedRecipe < 0) {
        return;
    }
    gemSlot = bagSlot;
    showRecipe();
}

void ManuDialog::showRecipe() {
    // Hidden first, so that it shows only for gender-specific armour in this rebuild.
    changeGenderButton.hide();
    // Also guards against a selectedRecipe past the end of the table.
    if (selectedRecipe < 0 || selectedRecipe >= kManuRecipeCount) {
        return;
    }
    const ManuRecipe& recipe = manuRecipeTable[static_cast<size_t>(selectedRecipe)];
    const std::unique_ptr<Item> product = makeProduct(recipe);
    if (!product) {
        return;
    }
    if (auto* armour = dynamic_cast<Armor*>(product.get())) {
        // The armour's version follows the dialog's male/female choice before its name and icon
        // are taken.
        armour->setFemaleVersion(!maleVersion);
        if (armour->isGenderSpecific()) {
            changeGenderButton.show();
        }
    }

    recipeList.hide();
    for (LabelGfx* widget : std::initializer_list<LabelGfx*>{
             &productName, &gemLine, &requirements, &cancelButton, &manufactureButton,
             &manufactureMaxButton}) {
        widget->show();
    }
    productName.setText(product->getName());

    // The drawer is cleared on every rebuild, so the gem icon disappears as soon as the slot no
    // longer fits.
    icons.clear();
    const double halfSide = fittedHalfSide(*this, kIconHalfSide, kIconRoomX, kIconRoomY);
    addDialogIcon(icons, *this, kProductIconX, kIconY, halfSide, *product);

    // Armour takes an emerald, weapons a ruby, plain items nothing. A slot
    // that no longer holds the right gem is let go.
    const Player& player = game->player;
    const Item* gem = gemSlot >= 0 ? player.getBagItem(static_cast<uint64_t>(gemSlot)) : nullptr;
    int32_t fittingGem = 0;
    std::string hint;
    if (recipe.productKind == ProductKind::Armor) {
        fittingGem = kMagicEmerald;
        hint = "(magic emerald can be added)";
    } else if (recipe.productKind == ProductKind::Weapon) {
        fittingGem = kMagicRuby;
        hint = "(magic ruby can be added)";
    }
    // A plain item has fittingGem 0, so it always gets the empty hint and its slot is cleared.
    if (fittingGem != 0 && gem != nullptr && gem->getItemId() == fittingGem) {
        gemLine.setText(gem->getName());
        addDialogIcon(icons, *this, kGemIconX, kIconY, halfSide, *gem);
    } else {
        gemLine.setText(hint);
        gemSlot = -1;
    }

    // An accepted gem counts as one more ingredient of amount 1. Without one, the extra id is 0
    // and adds nothing.
    maximum = showRecipeNeeds(
        recipeNeeds(player, recipe.ingredients, gemSlot >= 0 ? fittingGem : 0), requirements,
        manufactureButton, manufactureMaxButton, "Manufacture Max");
}

void ManuDialog::onChildClicked(LabelGfx* child) {
    // A picked row index inside the table selects that recipe; any other value goes on to the
    // buttons.
    const uint64_t row = recipeList.getPickedRow();
    if (row < manuRecipeTable.size()) {
        selectedRecipe = static_cast<int64_t>(row);
        gemSlot = -1;
        showRecipe();
        return;
    }
    const auto backToList = [this] {
        selectedRecipe = -1;
        gemSlot = -1;
        refreshRecipeFlags();
    };
    // selectedRecipe and gemSlot are narrowed to the request's widths, with kNoGem when no gem is
    // set.
    const auto recipe = static_cast<uint16_t>(selectedRecipe);
    const uint8_t gem = gemSlot >= 0 ? static_cast<uint8_t>(gemSlot) : kNoGem;
    if (child == &cancelButton) {
        game->cancelActivities();
        backToList();
    } else if (child == &manufactureButton) {
        // Make sends a count of one and returns to the list. Make Max sends the last computed
        // maximum and stays on the panel, which update rebuilds on the next frame.
        game->requestManufacture(recipe, maleVersion ? 1 : 0, gem, 1);
        backToList();
    } else if (child == &manufactureMaxButton) {
        game->requestManufacture(recipe, maleVersion ? 1 : 0, gem, maximum);
    } else if (child == &changeGenderButton) {
        // Toggling rebuilds the panel at once with the other version's name and icon.
        maleVersion = !maleVersion;
        showRecipe();
    }
}
