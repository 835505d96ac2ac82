// The 8.3 naming: a begin line's name field of the fuzz bytes, converted,
// and checked against a plain model of the conversion and for safety.
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/uu/uu.hpp"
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
    return 0;
}
