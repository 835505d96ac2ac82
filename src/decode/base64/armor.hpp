// The base64 form that uuencode -m writes: "begin-base64 MODE NAME", lines
// of base64, and "====" as the end line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::base64 {

// The name of a "begin-base64 " line, as the name of a uu begin line is
// taken: past the mode, the rest of the line without the blanks, tabs and
// carriage return at its end, or with `word` up to the next blank.
std::optional<std::string> armorname(std::string_view line, bool word = false);
// A "begin-base64 " line: one that armorname() gives a name for.
bool armorbegin(std::string_view line);
// The end line "====" (blanks and a CR after it allowed).
bool armorend(std::string_view line);
// A line shaped as base64 data: alphabet characters only, with at most two
// "=" at its end, and not empty.
bool datashaped(std::string_view line);

}  // namespace zorv::base64
