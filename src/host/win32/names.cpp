#include "host/win32/names.hpp"

#include <windows.h>

#include <string>
#include <string_view>

#include "host/names.hpp"
#include "host/win32/wide.hpp"

namespace zorv::host::win32 {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (upper(a[k]) != upper(b[k])) return false;
    return true;
}

}  // namespace

bool device_name(std::string_view name) {
    // The device is named by what stands before the first dot, with the
    // blanks that Windows drops at its end dropped too.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (same(base, d)) return true;
    if (base.size() < 4) return false;
    const std::string_view stem = base.substr(0, 3);
    if (!same(stem, "COM") && !same(stem, "LPT")) return false;
    const std::string_view digit = base.substr(3);
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    // The superscript digits one, two and three in UTF-8.
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

bool bare(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\:\0", 4)) ==
                                                               std::string_view::npos &&
           !device_name(name);
}

bool creatable(std::string_view name) { return bare(name) && name.back() != '.' && name.back() != ' '; }

}  // namespace zorv::host::win32

namespace zorv::host {

std::string foldcase(std::string_view name) {
    auto w = win32::widen(name);
    if (!w || w->empty() || w->size() > 0x7FFFFFFF) return lowered(name);
    // Upper case by the file system's rule (the default without linguistic
    // casing), the same for every user's language.
    std::wstring up(w->size(), L'\0');
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, w->data(), static_cast<int>(w->size()),
                                up.data(), static_cast<int>(up.size()), nullptr, nullptr, 0);
    if (n <= 0) return lowered(name);
    up.resize(static_cast<std::size_t>(n));
    auto u = win32::narrow(up);
    return u ? *u : lowered(name);
}

bool withdirectory(std::string_view name) {
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive || name.find_first_of("/\\") != std::string_view::npos;
}

}  // namespace zorv::host
