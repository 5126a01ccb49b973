#include "gameui/help_dialog.h"

HelpDialog::HelpDialog(Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
}

HelpDialog::~HelpDialog() = default;

void HelpDialog::onChildClicked(LabelGfx* /*child*/) {}


void HelpDialog::showFirstPage() {}

void HelpDialog::refresh() {}
