#pragma once

#include "ui/text_entry_box_gfx.h"

// A text entry box that shows every character as '*'.
class PasswordEntryBoxGfx : public TextEntryBoxGfx {
public:
    PasswordEntryBoxGfx(Camera* camera, GlWindow* window, int imageId);
    ~PasswordEntryBoxGfx() override;

protected:
    [[nodiscard]] std::string shownText() const override;
};
