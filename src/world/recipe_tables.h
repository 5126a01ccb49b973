#pragma once

#include <array>
#include <cstdint>

// Recipe ids run 0..kManuRecipeCount - 1 and 0..kAlchemyRecipeCount - 1; each
// is the index of its row. A job with a recipe id at or past the count is not
// run, and a product reported for one is an unknown recipe.
inline constexpr int32_t kManuRecipeCount = 83;
inline constexpr int32_t kAlchemyRecipeCount = 24;
inline constexpr int32_t kRecipeIngredientSlots = 6;

// What a manufacturing recipe makes; the product id is an id of that kind's
// table. Travels and is stored as one byte, so code reading a row still
// refuses any other value.
enum class ProductKind : uint8_t { Item = 0, Armor = 1, Weapon = 2 };

// One ingredient slot of a recipe. The filled slots come first; an empty one
// is item 0, amount 0. A row never names one item twice.
struct RecipeIngredient {
    int32_t itemId;  // an item info id
    int64_t amount;  // units used per product; the dialogs count it in 32 bits
};

// One manufacturing recipe: the product and what making one takes.
struct ManuRecipe {
    ProductKind productKind;
    uint16_t productId;     // item, armour or weapon id by productKind
    uint8_t requiredSkill;  // the Manufacturing skill the player needs, 0..100
    std::array<RecipeIngredient, kRecipeIngredientSlots> ingredients;
};

// One alchemy recipe: the product, always an item, and what making one takes.
struct AlchemyRecipe {
    uint16_t productItemId;
    uint8_t requiredSkill;  // the Alchemy skill the player needs, 0..100
    std::array<RecipeIngredient, kRecipeIngredientSlots> ingredients;
};

// Rows by recipe id, ordered by required skill; constant, so static
// initialisers and any thread may read them.
extern const std::array<ManuRecipe, kManuRecipeCount> manuRecipeTable;
extern const std::array<AlchemyRecipe, kAlchemyRecipeCount> alchemyRecipeTable;
