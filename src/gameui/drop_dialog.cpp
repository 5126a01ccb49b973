#include "gameui/drop_dialog.h"

DropDialog::DropDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 295),
      game(gameScreen),
      promptText(camera_, window_, 319),
      confirmButton(camera_, window_, 354),
      repairButton(camera_, window_, 354),
      repairAllButton(camera_, window_, 354),
      cancelButton(camera_, window_, 354),
      amountBox(camera_, window_, 354) {
}

DropDialog::~DropDialog() = default;

void DropDialog::onChildClicked(LabelGfx* /*child*/) {}


void DropDialog::keyDown(uint64_t /*key*/, KeyState& /*keys*/) {}

void DropDialog::charTyped(char /*c*/, KeyState& /*keys*/) {}

void DropDialog::showNotice(const std::string& /*prompt*/, const std::string& /*confirmCaption*/) {}
