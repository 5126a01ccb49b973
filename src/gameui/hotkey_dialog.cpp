#include "gameui/hotkey_dialog.h"

HotkeyDialog::HotkeyDialog(GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)ui;
}

HotkeyDialog::~HotkeyDialog() = default;

void HotkeyDialog::onChildClicked(LabelGfx* /*child*/) {}


void HotkeyDialog::refresh() {}

bool HotkeyDialog::isCapturing() const {
    return false;
}

void HotkeyDialog::keyDown(uint64_t /*key*/, KeyState& /*keys*/) {}
