/*
 * Reads each byte as unsigned, so bytes above 127 fail the 32..126 check, and rejects the name at
 * its first bad byte.
 */
#include "session/character_file_name.h"

std::optional<std::string> characterFileName(const std::string& name, const std::string& suffix) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126 || c == '/' || c == '\\') {
            return std::nullopt;
        }
    }
    return "." + name + suffix;
}
