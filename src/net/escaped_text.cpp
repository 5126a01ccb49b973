/*
 * Writes text byte by byte, putting a backslash before quotes and backslashes and writing control
 * and non-ASCII bytes as two hex digits; operator<< routes EscapedText through the same function.
 */
#include "net/escaped_text.h"

#include <ostream>

void printEscaped(std::ostream& out, std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // The high nibble comes first, so byte 0xE9 prints as \xe9.
            out << "\\x" << kDigits[byte >> 4] << kDigits[byte & 15];
        } else {
            out << c;
        }
    }
}

std::ostream& operator<<(std::ostream& out, const EscapedText& escaped) {
    printEscaped(out, escaped.text);
    return out;
}
