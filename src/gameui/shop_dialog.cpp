#include "gameui/shop_dialog.h"

ShopDialog::ShopDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

ShopDialog::~ShopDialog() = default;

void ShopDialog::onChildClicked(LabelGfx* /*child*/) {}


void ShopDialog::keyDown(uint64_t /*key*/, KeyState& /*keys*/) {}

void ShopDialog::charTyped(char /*c*/, KeyState& /*keys*/) {}

void ShopDialog::reset() {}

void ShopDialog::update() {}

void ShopDialog::openShopPanel() {}

void ShopDialog::openShopPanelKind2() {}

void ShopDialog::openShopPanelKind3() {}

void ShopDialog::openShopPanelKind4() {}

void ShopDialog::openTownPanel(uint8_t /*town*/) {}

void ShopDialog::openGuildPanel() {}

void ShopDialog::setShopList(const AesShopListMsg& /*list*/) {}

void ShopDialog::setWarehouseInventory(const AesWhInventoryMsg& /*inventory*/) {}

void ShopDialog::setSpellList(const AesSpellListMsg& /*list*/) {}

void ShopDialog::setGuildMembers(const AesGuildMembersMsg& /*members*/) {}

void ShopDialog::showGuildJoinRequest(const AesJoinGuildRequestMsg& /*request*/) {}

void ShopDialog::setHeroCape(const AesHeroCapeMsg& /*cape*/) {}

void ShopDialog::addSellSlot(uint8_t /*bagSlot*/) {}
