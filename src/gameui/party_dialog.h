#pragma once

#include <cstdint>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"

class AesPartyListMsg;
class GameScreen;

// The player's party as the server's last party list gave it: its number,
// its members and a "Withdraw" button; outside a party, how to form one.
// Keeps no party state of its own. Main thread.
class PartyDialog : public DialogGfx {
public:
    PartyDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~PartyDialog() override;
    // "Withdraw" asks to leave the party; the content changes only with the
    // server's next list.
    void onChildClicked(LabelGfx* child) override;

    // Party id 0 shows the help text; any other the id and the members.
    void setList(const AesPartyListMsg& list);
    // The list of no party.
    void clearList();

    GameScreen* game;
    LabelGfx title;
    TextBlockGfx memberList;
    LabelGfx partyNumber;
    ButtonGfx withdrawButton;
};
