// The "mutelist.txt" reader on arbitrary text.
//
// Input: the whole file. Properties: a name never holds a line end; there
// is one name per line, the last line counting without its line end; the
// names joined by line ends give the text back without the carriage
// returns that ended lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gameui/game_ui_screen.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_mute_list: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = GameUiScreen::readMuteLines(text);
    size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    if (!text.empty() && text.back() != '\n') {
        ++lines;
    }
    check(names.size() == lines, "not one name per line");
    std::string joined;
    for (const std::string& name : names) {
        check(name.find('\n') == std::string::npos, "a line end in a name");
        joined += name + "\n";
    }
    std::string expected;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            expected += line + "\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        if (line.back() == '\r') {
            line.pop_back();
        }
        expected += line + "\n";
    }
    check(joined == expected, "names do not give the text back");
    return 0;
}
