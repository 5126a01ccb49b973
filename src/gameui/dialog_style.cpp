/*
 * Applies the shared colours of dialog buttons and parchment labels, and places a tooltip beside
 * the pointer from the offsets the caller gives.
 */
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
    // Alpha 0 on the face leaves only the text visible.
    label.setColor(0.0, 0.0, 0.0, 0.0);
    label.text->setColor(0.22, 0.09, 0.0, 1.0);
}

void placeBesidePointer(LabelGfx& tooltip, double px, double py, bool leftOfPointer,
                        bool belowPointer, const TooltipSpans& spans) {
    // 0 and 2 are the kit's right and left (top and bottom): the edge that
    // faces the pointer.
    tooltip.setHAlign(leftOfPointer ? 0 : 2);
    tooltip.setVAlign(belowPointer ? 0 : 2);
    // Example: pointer x 0.5, left of it, with leftOf {−0.3, −0.01}, gives a rectangle from 0.2 to
    // 0.49 across.
    const PointerSpan across = leftOfPointer ? spans.leftOf : spans.rightOf;
    const PointerSpan upward = belowPointer ? spans.below : spans.above;
    tooltip.setRect(static_cast<float>(px + across.from), static_cast<float>(py + upward.from),
                    static_cast<float>(px + across.to), static_cast<float>(py + upward.to));
}
