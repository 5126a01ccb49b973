#include "gameui/game_ui_screen.h"

#include "gfx/gl_window.h"
#include "session/game_screen.h"
#include "world/npc.h"
#include "world/player.h"

namespace {

// Shopkeeper NPC types, each in two looks.
bool isNpcOfTypes(const Npc& npc, NpcType a, NpcType b) {
    return npc.getType() == a || npc.getType() == b;
}

}  // namespace

// A bag item released outside the bag (or a worn piece released outside the
// character dialog and the bag): the first of these that is under the cursor
// takes it.
void GameUiScreen::dropBagItem(uint8_t bagSlot) {
    const int id = static_cast<int>(window->pickedObjId);
    Entity* entity = game->entityUnderCursor();
    if (const auto* other = dynamic_cast<Player*>(entity);
        other != nullptr && other != &game->player) {
        giveOrTradeDialog.showPrompt(bagSlot, other->getName());
        return;
    }
    if (tradeDialog.isPicked(id)) {
        dropDialog.showTradeAddPrompt(bagSlot);
        return;
    }
    // In battle mode shopkeepers are passed over.
    if (const auto* npc = dynamic_cast<Npc*>(entity); npc != nullptr && !game->player.battleMode) {
        if (isNpcOfTypes(*npc, 52, 53)) {
            dropDialog.showSellOrRepairPrompt(bagSlot);
            return;
        }
        if (isNpcOfTypes(*npc, 54, 55)) {
            dropDialog.showSellPrompt(bagSlot);
            return;
        }
        if (isNpcOfTypes(*npc, 56, 57)) {
            dropDialog.showDepositPrompt(bagSlot);
            return;
        }
    }
    if (shopDialog.isPicked(id)) {
        if (shopDialog.panel == ShopPanel::Warehouse) {
            dropDialog.showDepositPrompt(bagSlot);
        } else {
            shopDialog.addSellSlot(bagSlot);
        }
        return;
    }
    if (manuDialog.isPicked(id)) {
        // Taken only while a recipe is selected; the dialog decides.
        manuDialog.setGemSlot(bagSlot);
        return;
    }
    if (upgradeDialog.isPicked(id)) {
        upgradeDialog.setUpgradeItem(bagSlot);
        return;
    }
    if (id == -1) {
        dropDialog.showDropPrompt(bagSlot);
    }
}
