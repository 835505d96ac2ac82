// How the rows of the test tables show their inputs: GoogleTest prints a row
// in the test's name as ctest lists it and in every failure, and it must fit
// on one line and be read at a glance.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::test {

// One byte as it stands in a C literal.
inline std::string escaped(unsigned char c) {
    switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: break;
    }
    if (c < 32 || c >= 127) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        return buf;
    }
    return std::string(1, static_cast<char>(c));
}

// A text as quoted C literals on one line: control characters, quotes,
// backslashes and bytes from 128 on escaped, and a run of more than eight
// equal bytes shown as 'c'*N between the literals.  Once about `limit`
// characters are shown, the rest is left out and the whole length given.
inline std::string legible(std::string_view s, std::size_t limit = 100) {
    std::string out;
    bool open = false;      // inside a "..." literal
    bool afterhex = false;  // a hex digit right after \xNN would join the escape
    std::size_t k = 0;
    while (k < s.size() && out.size() < limit) {
        const auto c = static_cast<unsigned char>(s[k]);
        std::size_t run = 1;
        while (k + run < s.size() && s[k + run] == s[k]) ++run;
        if (run > 8) {
            if (open) out += '"';
            open = false;
            if (!out.empty()) out += ' ';
            out += "'" + (c == '\'' ? std::string("\\'") : escaped(c)) + "'*" + std::to_string(run);
            k += run;
            continue;
        }
        if (open && afterhex && std::isxdigit(c)) {
            out += '"';
            open = false;
        }
        if (!open) {
            if (!out.empty()) out += ' ';
            out += '"';
            open = true;
        }
        const std::string e = escaped(c);
        out += e;
        afterhex = e.size() == 4 && e[1] == 'x';
        ++k;
    }
    if (open) out += '"';
    if (out.empty()) out = "\"\"";
    if (k < s.size()) out += "...(" + std::to_string(s.size()) + " bytes)";
    return out;
}

// Several texts, as {"a", "b"}.
inline std::string legible(const std::vector<std::string>& v) {
    std::string out = "{";
    for (std::size_t k = 0; k < v.size(); ++k) out += (k ? ", " : "") + legible(v[k]);
    return out + "}";
}

}  // namespace zorv::test
