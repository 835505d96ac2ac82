// Names as the run compares and checks them, the same on every host.
#pragma once

#include <string>
#include <string_view>

namespace zorv::host {

// The letters A to Z lower-cased, nothing else changed: how names (and
// keys) are folded when they are compared ignoring case.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
std::string lowered(std::string_view s);

// A name that holds no path, so that it can only mean an entry of the
// directory itself: not empty, not "." or "..", and no "/", "\" or NUL.
bool bare(std::string_view name);

}  // namespace zorv::host
