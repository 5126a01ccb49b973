#pragma once

#include <optional>
#include <string>

// The one way a character name becomes part of a file name: "." + name +
// suffix. A name the server chose may hold anything, so one with '/', '\'
// or a byte outside the printable 32..126 gives none.
[[nodiscard]] std::optional<std::string> characterFileName(const std::string& name,
                                                           const std::string& suffix);
