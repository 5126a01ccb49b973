#include "gameui/trade_dialog.h"

TradeDialog::TradeDialog(GameScreen* game, GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
}

TradeDialog::~TradeDialog() = default;

void TradeDialog::onChildClicked(LabelGfx* /*child*/) {}


void TradeDialog::setTradeStatus(const AesTradeStatusMsg& /*status*/) {}
