#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class AesTradeStatusMsg;
class GameScreen;
class GameUiScreen;

class TradeDialog : public DialogGfx {
public:
    TradeDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~TradeDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void setTradeStatus(const AesTradeStatusMsg& status);
};
