#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/label_gfx.h"
#include "ui/text_block_gfx.h"

struct MouseState;

// The pages of a help folder: one page per entry of the folder (except "."
// and ".."), in byte order of the names, each the whole content of its file;
// an entry that cannot be read as a file (a sub-folder) gives an empty page.
// No pages for a folder that is missing or empty.
[[nodiscard]] std::vector<std::string> readHelpPages(const std::string& folder);

// The game's help as numbered pages, one per file of the content folder's
// "help/" folder, with "<" and ">" buttons, the wheel and a page counter.
// The pages are read once, at construction. Main thread.
class HelpDialog : public DialogGfx {
public:
    HelpDialog(Camera* camera, GlWindow* window);
    ~HelpDialog() override;
    void onChildClicked(LabelGfx* child) override;
    // One page per event whatever its step count; false for 0 steps.
    bool mouseWheel(MouseState& mouse, int notches) override;

    void showFirstPage();
    // Shows page helpPage and "<page>/<count>"; nothing without pages.
    void refresh();

    TextBlockGfx pageText;
    LabelGfx pageCounter;
    ButtonGfx previousButton;
    ButtonGfx nextButton;
    uint64_t helpPage = 0;
    std::vector<std::string> helpPages;

private:
    void nextPage();
    void previousPage();
};
