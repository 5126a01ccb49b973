#include "gameui/dialog_style.h"

#include "gfx/text_gfx.h"
#include "ui/button_gfx.h"

void styleDialogButton(ButtonGfx& button) {
    button.setColor(0.6, 0.0, 0.0, 1.0);
    button.text->setColor(0.8, 0.1, 0.1, 1.0);
}

void styleDialogButton(ButtonGfx& button, const std::string& caption) {
    styleDialogButton(button);
    button.setText(caption);
}

void styleBrownLabel(LabelGfx& label) {
    label.setColor(0.0, 0.0, 0.0, 0.0);
    label.text->setColor(0.22, 0.09, 0.0, 1.0);
}
