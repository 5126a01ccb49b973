#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class AesPartyListMsg;
class AesPartyMsg;
class GameScreen;
class GameUiScreen;

class PartyDialog : public DialogGfx {
public:
    PartyDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~PartyDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void clearList();
    void setPartyList(const AesPartyListMsg& list);
    void showInvite(const AesPartyMsg& invite);
};
