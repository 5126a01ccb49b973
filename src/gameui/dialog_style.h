#pragma once

#include <string>

class ButtonGfx;
class LabelGfx;

// The looks and placements the dialogs share, kept in one place so that
// every dialog's buttons, notes and tooltips stay alike. Main thread only.

// A dialog's action button: a dark red face with light red text.
void styleDialogButton(ButtonGfx& button);
// The same, with its caption.
void styleDialogButton(ButtonGfx& button, const std::string& caption);

// Dark brown text on no face, for names and notes written on the parchment.
void styleBrownLabel(LabelGfx& label);

// A stretch along one axis of the window, as offsets from the pointer in
// window fractions (negative: before it).
struct PointerSpan {
    double from;
    double to;
};

// Where a tooltip may stand beside the pointer: a horizontal stretch for
// either side of it and a vertical one for below and above.
struct TooltipSpans {
    PointerSpan leftOf;
    PointerSpan rightOf;
    PointerSpan below;
    PointerSpan above;
};

// Places the tooltip beside the pointer at (px, py), window fractions from
// the bottom left, on the sides the caller chose (towards the window's
// centre, as a rule); its text is aligned towards the pointer. Neither
// shows nor draws it.
void placeBesidePointer(LabelGfx& tooltip, double px, double py, bool leftOfPointer,
                        bool belowPointer, const TooltipSpans& spans);
