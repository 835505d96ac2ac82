// Names and texts between the run's UTF-8 bytes and Windows' UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::host::win32 {

// UTF-8 to UTF-16.  A text that is not UTF-8 (a name from an article in an
// 8-bit code page) is taken byte by byte, each byte as the character of
// that code (U+0000 to U+00FF), so that every byte string has one fixed
// Windows name.  Nothing for a text holding a NUL.
std::optional<std::wstring> widen(std::string_view s);

// UTF-16 to UTF-8.  Nothing when the text holds a lone surrogate (a name no
// UTF-8 text can give back).
std::optional<std::string> narrow(std::wstring_view w);

}  // namespace zorv::host::win32
