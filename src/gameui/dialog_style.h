#pragma once

#include <string>

class ButtonGfx;
class LabelGfx;

// The looks the dialogs share on their parchment, kept in one place so that
// every dialog's buttons and notes stay alike. Main thread only.

// A dialog's action button: a dark red face with light red text.
void styleDialogButton(ButtonGfx& button);
// The same, with its caption.
void styleDialogButton(ButtonGfx& button, const std::string& caption);

// Dark brown text on no face, for names and notes written on the parchment.
void styleBrownLabel(LabelGfx& label);
