#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class AesGuildMembersMsg;
class AesHeroCapeMsg;
class AesJoinGuildRequestMsg;
class AesShopListMsg;
class AesSpellListMsg;
class AesWhInventoryMsg;
class GameScreen;

// The panels of the shop dialog, the value of its `panel`.
enum class ShopPanel : uint8_t {
    Shop = 0,
    Amount = 1,
    Sell = 2,
    Warehouse = 3,
    SpellShop = 4,
    Town = 5,
    GuildMenu = 6,
    GuildName = 7,
    GuildMembers = 8,
    GuildDisband = 9,
    GuildWithdraw = 10,
    GuildJoinRequest = 11,
};

// The window a shopkeeper-like NPC opens: one dialog whose widgets are
// rearranged into twelve panels.
class ShopDialog : public DialogGfx {
public:
    ShopDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~ShopDialog() override;
    void onChildClicked(LabelGfx* child) override;
    void keyDown(uint64_t key, KeyState& keys) override;
    void charTyped(char c, KeyState& keys) override;

    void reset();
    void update();
    void openShopPanel();
    void openShopPanelKind2();
    void openShopPanelKind3();
    void openShopPanelKind4();
    void openTownPanel(uint8_t town);
    void openGuildPanel();
    void setShopList(const AesShopListMsg& list);
    void setWarehouseInventory(const AesWhInventoryMsg& inventory);
    void setSpellList(const AesSpellListMsg& list);
    void setGuildMembers(const AesGuildMembersMsg& members);
    void showGuildJoinRequest(const AesJoinGuildRequestMsg& request);
    void setHeroCape(const AesHeroCapeMsg& cape);
    // A bag item dropped onto the sell panel.
    void addSellSlot(uint8_t bagSlot);

    // The panel takes typed characters and keys.
    [[nodiscard]] bool takesTyping() const {
        return !hidden && (panel == ShopPanel::Amount || panel == ShopPanel::GuildName);
    }

    ShopPanel panel = ShopPanel::Shop;
};
