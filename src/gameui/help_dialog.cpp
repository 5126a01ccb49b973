/*
 * Reads every entry of the content folder's help folder as one page, once at construction, and
 * shows one page at a time with a "<page>/<count>" counter. The "<" and ">" buttons and the mouse
 * wheel move helpPage by one, kept within 0..count-1, and then call refresh, which rewrites both
 * labels. With no pages, refresh does nothing, so both labels keep the state they had after
 * construction.
 */
#include "gameui/help_dialog.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "core/config_mgr.h"
#include "core/file_utils.h"

namespace {

constexpr int kBackgroundImage = 426;
constexpr int kLabelImage = 319;
constexpr int kButtonImage = 354;

// The help folder, from the content folder as the first help dialog of the
// run found it.
const std::string& helpFolder() {
    // The static local is built on the first call only, so a content folder changed later in the
    // run is not picked up.
    static const std::string folder =
        ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR) + "/help/";
    return folder;
}

}  // namespace

std::vector<std::string> readHelpPages(const std::string& folder) {
    std::vector<std::string> names;
    listDirectory(folder, names);
    std::sort(names.begin(), names.end());
    // std::unique removes only adjacent duplicates, so the sort must come first; it also fixes the
    // page order as byte order of the names.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::string> pages;
    pages.reserve(names.size());
    for (const std::string& name : names) {
        std::string page;
        // A non-file entry still pushes an empty page, which keeps the page count equal to the
        // number of entries.
        if (isFile(folder + name)) {
            std::ifstream in(folder + name, std::ios::binary);
            page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // Reaching end of file sets only eof and fail, which is expected here. A bad stream
            // means a real read error, and the partial content is dropped.
            if (in.bad()) {
                page.clear();
            }
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

HelpDialog::HelpDialog(Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      pageText(camera_, window_, kLabelImage),
      pageCounter(camera_, window_, kLabelImage),
      previousButton(camera_, window_, kButtonImage),
      nextButton(camera_, window_, kButtonImage) {
    addChild(&pageText);
    addChild(&pageCounter);
    addChild(&previousButton);
    addChild(&nextButton);
    setChildRect(&pageText, 0.074f, 0.051f, 0.913f, 0.9f);
    setChildRect(&pageCounter, 0.29f, 0.004f, 0.724f, 0.038f);
    setChildRect(&previousButton, 0.233f, 0.004f, 0.29f, 0.038f);
    setChildRect(&nextButton, 0.724f, 0.004f, 0.781f, 0.038f);
    // The cast gives both pointers one type. Without it, a braced list mixing TextBlockGfx* and
    // LabelGfx* could not deduce a single element type.
    for (LabelGfx* caption : {static_cast<LabelGfx*>(&pageText), &pageCounter}) {
        caption->setColor(0, 0, 0, 0);
        caption->text->setColor(0.3, 0, 0, 1);
    }
    pageText.setHAlign(2);
    pageText.setVAlign(0);
    pageText.setTextSize(0.03);
    previousButton.setText("<");
    nextButton.setText(">");
    // The element type is named explicitly because the list mixes LabelGfx* and ButtonGfx*.
    for (LabelGfx* centred : std::initializer_list<LabelGfx*>{&pageCounter, &previousButton,
                                                            &nextButton}) {
        centred->setHAlign(1);
        centred->setVAlign(1);
    }
    for (ButtonGfx* button : {&previousButton, &nextButton}) {
        button->setColor(0.6, 0, 0, 1);
        button->text->setColor(0.4, 0.1, 0.1, 1);
    }

    helpPages = readHelpPages(helpFolder());
    showFirstPage();
    refresh();
}

HelpDialog::~HelpDialog() = default;

void HelpDialog::showFirstPage() {
    helpPage = 0;
}

void HelpDialog::refresh() {
    // This guards against the empty page list: indexing helpPages[0] there would be out of range.
    if (helpPage >= helpPages.size()) {
        return;
    }
    pageText.setText(helpPages[helpPage]);
    // The counter is one-based: helpPage 0 of 12 pages shows "1/12".
    pageCounter.setText(std::to_string(helpPage + 1) + "/" + std::to_string(helpPages.size()));
}

void HelpDialog::nextPage() {
    // Writing the test as helpPage + 1 keeps it from passing the last page. With no pages, 1 < 0
    // fails and refresh returns at once.
    if (helpPage + 1 < helpPages.size()) {
        ++helpPage;
    }
    refresh();
}

void HelpDialog::previousPage() {
    // helpPage is unsigned, so this test keeps it from wrapping below zero.
    if (helpPage > 0) {
        --helpPage;
    }
    refresh();
}

void HelpDialog::onChildClicked(LabelGfx* child) {
    if (child == &nextButton) {
        nextPage();
    } else if (child == &previousButton) {
        previousPage();
    }
}

bool HelpDialog::mouseWheel(MouseState& /*mouse*/, int notches) {
    if (notches > 0) {
        nextPage();
    } else if (notches < 0) {
        previousPage();
    } else {
        // Zero notches return false, leaving the event free for another handler.
        return false;
    }
    return true;
}
