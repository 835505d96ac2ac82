// The uu and xx tables and the line routines over them.
#include "decode/xx/alphabet.hpp"

#include <string_view>

namespace zorv::lines {

namespace {

Alphabet makeuu() {
    Alphabet a;
    for (int c = 0; c < 256; ++c) {
        // The mask wraps every code into 0 to 63, those outside the alphabet too: a line feed (10)
        // gives -22 and 63, which is 42.
        a.value[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((c - 32) & 63);
        // Blank (32) and backquote (96) are both members and both decode to 0, so 65 codes stand
        // for the 64 values.
        a.member[static_cast<std::size_t>(c)] = c >= 32 && c <= 96;
        // The length character is read as a signed byte less 32: a code
        // below 32 or from 128 on gives a negative count.
        a.bytes[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(static_cast<signed char>(c) - 32);
    }
    a.full = 'M';
    a.zero = '`';
    return a;
}

Alphabet makexx() {
    constexpr std::string_view chars = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    Alphabet a;
    // Codes outside the alphabet keep this -1, which shortline() refuses; their value stays 0 and
    // their member flag false from the initializers.
    a.bytes.fill(-1);
    for (std::size_t v = 0; v < chars.size(); ++v) {
        const auto c = static_cast<unsigned char>(chars[v]);
        a.value[c] = static_cast<std::uint8_t>(v);
        a.member[c] = true;
        a.bytes[c] = static_cast<std::int16_t>(v);
    }
    // "h" stands at place 45 of the string, the byte count of a full line, as "M" (77 - 32) does
    // in uu.
    a.full = 'h';
    a.zero = '+';
    return a;
}

}  // namespace

const Alphabet& uu() {
    // Built at the first call. classify() knows uu by this object's address, so a copy of the
    // table would be taken for the other alphabet.
    static const Alphabet a = makeuu();
    return a;
}

const Alphabet& xx() {
    static const Alphabet a = makexx();
    return a;
}

Decoded decodegroups(const Alphabet& a, const char* in, int char_length, unsigned char* out) {
    return decodegroupsby([&a](unsigned char c) -> unsigned { return a.value[c]; }, in, char_length, out);
}

Classified classify(const Alphabet& a, const char* line, int length) {
    // An empty line's length character is its line feed.
    const auto first = static_cast<unsigned char>(length > 0 ? line[0] : '\n');
    const int cl = charlength(a.bytes[first]);
    const bool full = length > 0 && line[0] == a.full;
    if (full && length == kFullChars + 1) return {LineClass::full, cl};
    if (&a == &uu()) {
        if ((length == 1 && (line[0] == '`' || line[0] == ' ')) || (length == 2 && line[0] == '`' && line[1] == '`'))
            return {LineClass::terminator, cl};
    } else if (length == 1 && line[0] == a.zero) {
        return {LineClass::terminator, cl};
    }
    if (full && length == kFullChars + 2) return {LineClass::fullextra, cl};
    return {LineClass::other, cl};
}

bool shortline(const Alphabet& a, const char* line, int length) {
    if (length < 1) return false;
    const int bytes = a.bytes[static_cast<unsigned char>(line[0])];
    // Lines of no bytes drop out here: a blank counts 0 in uu and a backquote 64.
    if (bytes < 1 || bytes > kFullBytes) return false;
    const int after = length - 1;
    // The upper bound rounds up to whole groups and allows one extra character: 4 bytes take two
    // groups, so at most 9 characters may follow.
    return charlength(bytes) <= after && after <= 4 * ((bytes + 2) / 3) + 1;
}

bool allmembers(const Alphabet& a, const char* line, int length) {
    for (int k = 0; k < length; ++k)
        if (!a.member[static_cast<unsigned char>(line[k])]) return false;
    return true;
}

}  // namespace zorv::lines
