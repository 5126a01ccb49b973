// libFuzzer target for the help pages' reader: the input describes files of
// a help folder, which are written and read back as pages. Each record is a
// name length byte (0 to 31 by its value modulo 32), the name's bytes (each
// picks a character of kNameBytes by its value modulo 65; "." and ".." are
// skipped), a content length byte and up to that many content bytes; a name
// given twice keeps its last content.
// Properties: one page per distinct name, in byte order of the names, each
// exactly its file's bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gameui/help_dialog.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/fuzz_files.h"

namespace {

constexpr char kNameBytes[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";

// The help folder, emptied before each input.
const std::string& freshFolder() {
    static const std::string folder = fuzzfiles::contentDir() + "help/";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = freshFolder();
    std::map<std::string, std::string> files;
    size_t at = 0;
    while (at < size) {
        const size_t nameLength = data[at++] % 32;
        std::string name;
        for (size_t i = 0; i < nameLength && at < size; ++i) {
            name.push_back(kNameBytes[data[at++] % (sizeof kNameBytes - 1)]);
        }
        if (at >= size) {
            break;
        }
        const size_t contentLength = data[at++];
        const size_t taken = contentLength < size - at ? contentLength : size - at;
        const std::string content(reinterpret_cast<const char*>(data + at), taken);
        at += taken;
        if (name.empty() || name == "." || name == "..") {
            continue;
        }
        fuzzfiles::writeFile(folder + name, data + at - taken, taken);
        files[name] = content;
    }

    const std::vector<std::string> pages = readHelpPages(folder);
    FUZZ_CHECK(pages.size() == files.size());
    size_t page = 0;
    for (const auto& [name, content] : files) {
        FUZZ_CHECK(pages[page++] == content);
    }
    return 0;
}
