#include "host/win32/names.hpp"

#include <windows.h>

#include <string>
#include <string_view>

#include "host/names.hpp"
#include "host/win32/wide.hpp"

namespace zorv::host::win32 {

bool device_name(std::string_view name) { return windowsdevice(name); }

bool bare(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\:\0", 4)) ==
                                                               std::string_view::npos &&
           !device_name(name);
}

bool creatable(std::string_view name) { return bare(name) && name.back() != '.' && name.back() != ' '; }

}  // namespace zorv::host::win32

namespace zorv::host {

NameRules hostnames() { return NameRules{true}; }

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
