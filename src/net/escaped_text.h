#pragma once

#include <iosfwd>
#include <string_view>

// Writes a text chosen by the other side (a message text, a player's name,
// an address a server named) so that it stays on one line and reads back
// unambiguously: '"' and '\' get a backslash, and every byte below 32, 127
// and every byte above as \xNN (two lower-case hex digits), the form the
// test peer prints too. A line end inside a name would otherwise start a
// forged log line.
void printEscaped(std::ostream& out, std::string_view text);

// A text to write escaped where values are streamed (a socket log line):
// out << EscapedText{text} is printEscaped(out, text). It refers to the
// text, which must outlive it.
struct EscapedText {
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const EscapedText& escaped);
