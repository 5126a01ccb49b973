#include "gameui/party_dialog.h"

PartyDialog::PartyDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

PartyDialog::~PartyDialog() = default;

void PartyDialog::onChildClicked(LabelGfx* /*child*/) {}


void PartyDialog::clearList() {}

void PartyDialog::setPartyList(const AesPartyListMsg& /*list*/) {}

void PartyDialog::showInvite(const AesPartyMsg& /*invite*/) {}
