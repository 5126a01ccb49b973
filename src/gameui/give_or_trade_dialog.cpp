#include "gameui/give_or_trade_dialog.h"

GiveOrTradeDialog::GiveOrTradeDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

GiveOrTradeDialog::~GiveOrTradeDialog() = default;

void GiveOrTradeDialog::onChildClicked(LabelGfx* /*child*/) {}


bool GiveOrTradeDialog::amountBoxShown() const {
    return false;
}

void GiveOrTradeDialog::charTyped(char /*c*/, KeyState& /*keys*/) {}

void GiveOrTradeDialog::keyDown(uint64_t /*key*/, KeyState& /*keys*/) {}
