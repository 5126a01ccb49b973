#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"
#include "world/item.h"
#include "world/item_icon.h"

class BagDialog;
class GameScreen;
class GameUiScreen;
class Player;
class Weapon;
struct MouseState;

// The damage range of the damage row, "min-max", from the wielded weapon and
// the worn cape (6002 takes the destruction pair, 6003 and 6004 the champion
// pair). A factor that is not finite counts as 1; every product and sum
// saturates to the 32-bit range.
[[nodiscard]] std::string damageRangeText(const Weapon& weapon, int32_t capeId,
                                          float destructionFactor, int32_t destructionBonus,
                                          float championFactor, int32_t championBonus);

// The character sheet: name, ten value rows, the six stats and a figure of
// the character wearing its equipment. The figure is the equipment panel:
// a worn piece pressed and released over the bag is unequipped there,
// released elsewhere it goes where a bag item released there would go;
// double-clicking a piece unequips it. Main thread only.
class CharacterDialog : public DialogGfx {
public:
    CharacterDialog(GameScreen* gameScreen, GameUiScreen* uiScreen, BagDialog* bagDialog,
                    Camera* camera, GlWindow* window);
    ~CharacterDialog() override;
    CharacterDialog(const CharacterDialog&) = delete;
    CharacterDialog& operator=(const CharacterDialog&) = delete;

    void initialize() override;
    void draw() override;
    // Ends a drag and shows the dialog.
    void show() override;
    // The dialog, the figure's own model or one of the slot ids.
    [[nodiscard]] bool isPicked(int id) const override;
    void setAlpha(double alpha) override;
    bool mouseDown(MouseState& mouse) override;
    bool mouseUp(MouseState& mouse) override;
    bool mouseMove(MouseState& mouse) override;
    bool doubleClick(MouseState& mouse) override;
    void onChildClicked(LabelGfx* child) override;

    // Every frame: refreshes when the player differs from its copy; nothing
    // while hidden.
    void update();
    // True when the game screen's player differs from the copy in anything
    // the dialog shows.
    [[nodiscard]] bool playerChanged() const;
    void refresh();
    // Only in the main pass and while shown.
    void drawPreview();
    void drawDraggedItem();
    void dropDraggedItem();
    // Factor and bonus of the pvp cape (6002) and of the hero capes (6003,
    // 6004), as the server's messages give them.
    void setDestructionCapeBonus(float factor, int32_t bonus);
    void setChampionCapeBonus(float factor, int32_t bonus);

    GameScreen* game;
    GameUiScreen* ui;
    BagDialog* bag;
    Item2dGfx dragDrawer;
    // The game screen's player as last shown.
    std::unique_ptr<Player> preview;
    std::unique_ptr<Item> draggedItem;
    uint64_t draggedBagIndex = 50;
    double dialogAlpha = 1.0;
    // One object id per equipment slot 1..8 (index slot - 1).
    std::array<int32_t, 8> slotIds{};
    bool previewDead = false;
    // The copy was replaced and its models are not yet prepared for drawing.
    bool previewNeedsPrepare = false;
    float destructionCapeFactor = 1.0f;
    int32_t destructionCapeBonus = 0;
    float championCapeFactor = 1.0f;
    int32_t championCapeBonus = 0;
    TextBlockGfx nameBlock;
    // Level, experience, next level, hit points, mana, stamina, weight,
    // enemy kills, damage, defence.
    std::array<std::unique_ptr<LabelGfx>, 10> rows;
    TextBlockGfx descriptionBox;
    TextBlockGfx strDexBlock;
    TextBlockGfx intMagBlock;
    TextBlockGfx vitChrBlock;
    ButtonGfx partyButton;
    ButtonGfx levelSetButton;
};
