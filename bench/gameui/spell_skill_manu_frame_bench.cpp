// Cost of the spell book, skills and manufacturing dialogs in the game
// screen's frame step, headless, for the record kit's crafter Edda
// (Manufacturing 25, steel and copper bars spread over 30 bag slots):
// - spellSkillManuFrame: the spell book open on its first circle, whose
//   twelve spells she is taught here, rebuilt every frame; the skills list
//   open; the manufacturing dialog open on the first recipe of steel and
//   copper bars her skill allows, whose panel counts the ingredients in the
//   bag every frame;
// - hudFrame: the same character, taught the same spells, with the
//   heads-up display alone.
#include "dialog_frame_world.h"

#include "world/recipe_tables.h"

namespace {

using namespace dialogframe;

constexpr int32_t kSteelBar = 107;
constexpr int32_t kCopperBar = 108;

bool uses(const ManuRecipe& recipe, int32_t itemId) {
    for (const RecipeIngredient& ingredient : recipe.ingredients) {
        if (ingredient.itemId == itemId) {
            return true;
        }
    }
    return false;
}

// The first recipe of both bars within the skill; -1 for none.
int64_t barRecipe(int32_t skill) {
    for (size_t r = 0; r < manuRecipeTable.size(); ++r) {
        const ManuRecipe& recipe = manuRecipeTable[r];
        if (recipe.requiredSkill <= skill && uses(recipe, kSteelBar) && uses(recipe, kCopperBar)) {
            return static_cast<int64_t>(r);
        }
    }
    return -1;
}

World& world() {
    return worldWith(
        [](World& w) {
            for (GameScreen* game : {w.hudOnly.get(), w.withDialogs.get()}) {
                for (uint32_t id = 1; id <= SpellsDialog::kRows; ++id) {
                    game->player.learnSpell(id);
                }
            }
            GameUiScreen& ui = interfaceOf(*w.withDialogs);
            ui.spellsDialog.show();
            ui.skillsDialog.show();
            ui.manuDialog.show();
            ui.manuDialog.selectedRecipe =
                barRecipe(ui.game->player.getSkill(static_cast<uint32_t>(Skill::Manufacturing)));
            ui.manuDialog.showRecipe();
        },
        [](GameUiScreen& ui) -> std::string {
            if (ui.spellsDialog.hidden || ui.skillsDialog.hidden || ui.manuDialog.hidden) {
                return "the spell book, skills or manufacturing dialog closed";
            }
            if (ui.spellsDialog.rowButtons[0]->hidden) {
                return "the spell book's first circle lists no spell";
            }
            if (ui.manuDialog.selectedRecipe < 0 || ui.manuDialog.maximum == 0) {
                return "no recipe of the bag's bars is chosen";
            }
            return "";
        });
}

void spellSkillManuFrame(benchmark::State& state) {
    World& w = world();
    runFrames(state, w, *w.withDialogs);
}

void hudFrame(benchmark::State& state) {
    World& w = world();
    runFrames(state, w, *w.hudOnly);
}

BENCHMARK(spellSkillManuFrame);
BENCHMARK(hudFrame);

}  // namespace

int main(int argc, char** argv) {
    return runAndPrintRatio(argc, argv, "spellSkillManuFrame", "hudFrame",
                            "frame step with the spell book, skills and manufacturing dialogs / "
                            "heads-up display frame step");
}
