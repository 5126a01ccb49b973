/*
 * Masks a text entry box: one '*' for each character of editText.
 */
#include "ui/password_entry_box_gfx.h"

PasswordEntryBoxGfx::PasswordEntryBoxGfx(Camera* camera_, GlWindow* window_, int imageId_)
    : TextEntryBoxGfx(camera_, window_, imageId_) {}

PasswordEntryBoxGfx::~PasswordEntryBoxGfx() = default;

std::string PasswordEntryBoxGfx::shownText() const {
    return std::string(editText.size(), '*');
}
