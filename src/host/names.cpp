#include "host/names.hpp"

#include <initializer_list>

namespace zorv::host {

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool bare(std::string_view name) {
    // The length 3 keeps the NUL in the set; without it the literal would end there.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

Utf8 utf8at(std::string_view text, std::size_t at) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t len = 0;
    char32_t code = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() - at < len) return {};
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return {};
        code = (code << 6) | (b(k) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, len};
}

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool sameupper(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (upper(a[k]) != upper(b[k])) return false;
    return true;
}

// One character of a name: a valid UTF-8 sequence, or a byte that is not
// part of one (its code then the byte's, `valid` false).
struct Char {
    std::size_t length;
    char32_t code;
    bool valid;
};
Char charat(std::string_view s, std::size_t at) {
    const Utf8 u = utf8at(s, at);
    if (u.length == 0) return {1, static_cast<unsigned char>(s[at]), false};
    return {u.length, u.code, true};
}

bool pathchar(char c, NameRules r) { return c == '/' || c == '\\' || c == '\0' || (r.windows && c == ':'); }

// A character that no output name keeps: a path character; a control
// character (C0, DEL, and C1, whether as a character of valid UTF-8 or as
// a byte 0x80 to 0x9F that belongs to none, which a terminal of an 8-bit
// character set takes for a control); a Unicode format character, which
// turns or hides the text around it on the screen ("photo" U+202E "gpj.exe"
// shows as "photoexe.jpg"); on Windows one of <>"|?*.
bool offending(Char c, std::string_view s, std::size_t at, NameRules r) {
    if (c.length == 1 && c.code < 0x80 && pathchar(s[at], r)) return true;
    if (c.code < 0x20 || c.code == 0x7F || (c.code >= 0x80 && c.code <= 0x9F)) return true;
    if (!c.valid) return false;
    if ((c.code >= 0x200B && c.code <= 0x200F) || (c.code >= 0x202A && c.code <= 0x202E) ||
        (c.code >= 0x2066 && c.code <= 0x2069) || c.code == 0xFEFF)
        return true;
    if (r.windows && c.length == 1) {
        for (char w : {'<', '>', '"', '|', '?', '*'})
            if (s[at] == w) return true;
    }
    return false;
}

bool validutf8(std::string_view s) {
    for (std::size_t at = 0; at < s.size();) {
        const Utf8 u = utf8at(s, at);
        if (u.length == 0) return false;
        at += u.length;
    }
    return true;
}

// The length of one character as the host counts it: bytes on POSIX;
// UTF-16 units on Windows, where a name that is not valid UTF-8 is taken
// byte by byte (each a character of its own).
std::size_t unitsof(Char c, bool utf16) {
    if (!utf16) return c.length;
    return c.code >= 0x10000 ? 2 : 1;
}
std::size_t unitsof(std::string_view s, NameRules r) {
    const bool utf16 = r.windows && validutf8(s);
    std::size_t n = 0;
    for (std::size_t at = 0; at < s.size();) {
        const Char c = charat(s, at);
        n += unitsof(c, utf16) ;
        at += c.length;
    }
    return r.windows && !utf16 ? s.size() : n;
}

bool endsbadly(std::string_view s, NameRules r) { return r.windows && !s.empty() && (s.back() == '.' || s.back() == ' '); }

// An extension kept when a long name is cut: the last dot and what follows
// it, when that is short and the dot is not the name's first character.
constexpr std::size_t kLongestExtension = 32;

}  // namespace

bool windowsdevice(std::string_view name) {
    // The device is named by what stands before the first dot, with the
    // blanks that Windows drops at its end dropped too.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (sameupper(base, d)) return true;
    if (base.size() < 4) return false;
    const std::string_view stem = base.substr(0, 3);
    if (!sameupper(stem, "COM") && !sameupper(stem, "LPT")) return false;
    const std::string_view digit = base.substr(3);
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    // The superscript digits one, two and three in UTF-8.
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

std::string_view lastcomponent(std::string_view name, NameRules rules) {
    const std::size_t sep = name.find_last_of(rules.windows ? std::string_view("/\\:") : std::string_view("/"));
    return sep == std::string_view::npos ? name : name.substr(sep + 1);
}

NameFault namefault(std::string_view name, NameRules rules) {
    if (name.empty() || name == "." || name == "..") return NameFault::cannot;
    for (char c : name)
        if (pathchar(c, rules)) return NameFault::cannot;
    if (rules.windows && windowsdevice(name)) return NameFault::cannot;
    if (name[0] == '.' || name[0] == '-' || endsbadly(name, rules) || unitsof(name, rules) > kNameLimit)
        return NameFault::unsafe;
    for (std::size_t at = 0; at < name.size();) {
        const Char c = charat(name, at);
        if (offending(c, name, at, rules)) return NameFault::unsafe;
        at += c.length;
    }
    return NameFault::none;
}

std::string madesafe(std::string_view name, NameRules rules) {
    std::string s;
    s.reserve(name.size() + 1);
    for (std::size_t at = 0; at < name.size();) {
        const Char c = charat(name, at);
        if (offending(c, name, at, rules))
            s.push_back('_');
        else
            s.append(name.substr(at, c.length));
        at += c.length;
    }
    if (s.empty()) s = "_";
    if (s[0] == '.' || s[0] == '-') s[0] = '_';
    if (rules.windows && windowsdevice(s)) {
        const std::size_t dot = s.find('.');
        s.insert(dot == std::string::npos ? s.size() : dot, "_");
    }
    if (unitsof(s, rules) > kNameLimit) {
        // The base is cut, at a character boundary, so that it and the
        // extension fit.
        const std::size_t dot = s.rfind('.');
        std::string ext;
        if (dot != std::string::npos && dot > 0 && s.size() - dot <= kLongestExtension) ext = s.substr(dot);
        const std::string base = s.substr(0, s.size() - ext.size());
        const bool utf16 = rules.windows && validutf8(s);
        const std::size_t room = kNameLimit - (rules.windows && !utf16 ? ext.size() : unitsof(ext, rules));
        std::size_t used = 0, at = 0;
        while (at < base.size()) {
            const Char c = charat(base, at);
            const std::size_t u = rules.windows && !utf16 ? c.length : unitsof(c, utf16);
            if (used + u > room) break;
            used += u;
            at += c.length;
        }
        s = base.substr(0, at) + ext;
    }
    if (endsbadly(s, rules)) s.back() = '_';
    return s;
}

}  // namespace zorv::host
