// Output names: a begin line's name field of the fuzz bytes, in its 8.3
// form ("/8") checked against a plain model of the conversion, and as this
// system's hosts hold it (the path dropped, made safe when it is not)
// checked against a plain list of what a safe name never holds, for the
// rules of both hosts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/uu/uu.hpp"
#include "host/names.hpp"
#include "harness.hpp"

namespace {

bool allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '#';
}

// The part before the last dot keeps at most eight characters (its first
// four and last four when longer), the extension at most three; a dot with
// nothing after it goes; every other dot and every character outside
// letters, digits, "-" and "#" becomes "_".
std::string model(const std::string& name) {
    std::string t = name;
    for (char& c : t)
        if (!allowed(c)) c = '_';
    const std::size_t dot = t.rfind('.');
    std::string base = dot == std::string::npos ? t : t.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : t.substr(dot + 1);
    for (char& c : base)
        if (c == '.') c = '_';
    if (base.size() > 8) base = base.substr(0, 4) + base.substr(base.size() - 4);
    if (ext.empty()) return base;
    return base + "." + ext.substr(0, 3);
}

bool in(unsigned char c, const char* set) {
    for (; *set; ++set)
        if (c == static_cast<unsigned char>(*set)) return true;
    return false;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// What makes a name unsafe, told without the rules' own code: "" when it
// is safe.
std::string unsafe(const std::string& n, bool windows) {
    if (n.empty() || n == "." || n == "..") return "empty or a directory";
    if (n[0] == '.' || n[0] == '-') return "a leading dot or dash";
    for (std::size_t k = 0; k < n.size(); ++k) {
        const auto c = static_cast<unsigned char>(n[k]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return "a control or path character";
        // A C1 character in UTF-8 (C2 80 to C2 9F), and a byte 0x80 to 0x9F
        // that no valid UTF-8 sequence can hold (at the start or after an
        // ASCII byte).
        const auto before = k > 0 ? static_cast<unsigned char>(n[k - 1]) : 0;
        if (c >= 0x80 && c <= 0x9F && (k == 0 || before < 0x80 || before == 0xC2)) return "a C1 control";
        if (windows && in(c, "<>:\"|?*")) return "a character Windows refuses";
    }
    for (const char* f : {"\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x80\x8E", "\xE2\x80\x8F",
                          "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                          "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9", "\xEF\xBB\xBF"})
        if (n.find(f) != std::string::npos) return "a format character";
    if (!windows) return n.size() > 255 ? "over 255 bytes" : "";
    if (n.back() == '.' || n.back() == ' ') return "a dot or blank at the end";
    std::string base = upper(n.substr(0, n.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (base == d) return "a device name";
    if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '1' && base[3] <= '9')
        return "a device name";
    // UTF-16 units: no more than the bytes, and for valid UTF-8 one for each
    // lead byte, two for a four-byte one.
    std::size_t units = 0;
    for (unsigned char c : n) units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
    if (units > 255 && n.size() > 255) return "over 255 UTF-16 units";
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    // A name field ends at a blank or a line feed; a text line holds no NUL
    // that the field could keep.
    std::string name;
    for (std::size_t k = 0; k < size; ++k) {
        const char c = static_cast<char>(data[k]);
        if (c == ' ' || c == '\n' || c == '\0') break;
        name.push_back(c);
    }

    std::string got = name;
    truncation(got);
    const std::string expect = model(name);
    const ShortName core = shortname(name);
    if (got != expect || core.name != expect || core.shortened != (expect.size() != name.size()))
        fuzz::fail("8.3 name of [" + name + "]: got [" + got + "] shortened " + std::to_string(core.shortened) +
                   ", expected [" + expect + "]");
    // Whatever came in, the result names a file of this directory.
    if (!got.empty() && !host::bare(got)) fuzz::fail("unsafe 8.3 name [" + got + "]");

    // Without /8 the name is the rest of the line, less the blanks, tabs
    // and carriage return at its end; as a host holds it (its path dropped,
    // kept when it is safe, else made safe), what is written is safe.
    std::string whole;
    for (std::size_t k = 0; k < size && data[k] != '\n' && data[k] != '\0'; ++k) whole.push_back(static_cast<char>(data[k]));
    while (!whole.empty() && (whole.back() == ' ' || whole.back() == '\t' || whole.back() == '\r')) whole.pop_back();
    for (const bool windows : {false, true}) {
        const host::NameRules rules{windows};
        const std::string taken(host::lastcomponent(whole, rules));
        const host::NameFault fault = host::namefault(taken, rules);
        const std::string written = fault == host::NameFault::none ? taken : host::madesafe(taken, rules);
        const std::string why = unsafe(written, windows);
        const std::string host = windows ? "Windows" : "POSIX";
        if (!why.empty() || host::namefault(written, rules) != host::NameFault::none)
            fuzz::fail(host + " name of [" + whole + "] written as [" + written + "]: " +
                       (why.empty() ? "its own test refuses it" : why));
        if (fault == host::NameFault::none && written != taken)
            fuzz::fail(host + " safe name [" + taken + "] changed");
        if (host::madesafe(written, rules) != written) fuzz::fail(host + " safe name [" + written + "] changed again");
    }
    return 0;
}
