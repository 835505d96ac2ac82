/*
 * Each direction calls the system converter twice, first to measure the result, then to fill a
 * string of exactly that size.
 */
#include "host/win32/wide.hpp"

#include <windows.h>

namespace zorv::host::win32 {

std::optional<std::wstring> widen(std::string_view s) {
    if (s.find('\0') != std::string_view::npos) return std::nullopt;
    if (s.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n > 0) {
        std::wstring w(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), w.data(), n);
        return w;
    }
    // The strict flag makes the call give 0 on malformed UTF-8, so one bad byte sends the whole
    // text here, valid sequences included.
    std::wstring w;
    w.reserve(s.size());
    // Without the unsigned step, a signed char 0xE9 would become 0xFFE9, not 0x00E9.
    for (char c : s) w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return w;
}

std::optional<std::string> narrow(std::wstring_view w) {
    // The call fails on length 0, which would turn an empty text into nothing.
    if (w.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

}  // namespace zorv::host::win32
