// The uu and xx tables and the line routines over them.
#include "decode/xx/alphabet.hpp"

#include <string_view>

namespace zorv::lines {

namespace {

Alphabet makeuu() {
    Alphabet a;
    for (int c = 0; c < 256; ++c) {
        a.value[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((c - 32) & 63);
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
    a.bytes.fill(-1);
    for (std::size_t v = 0; v < chars.size(); ++v) {
        const auto c = static_cast<unsigned char>(chars[v]);
        a.value[c] = static_cast<std::uint8_t>(v);
        a.member[c] = true;
        a.bytes[c] = static_cast<std::int16_t>(v);
    }
    a.full = 'h';
    a.zero = '+';
    return a;
}

}  // namespace

const Alphabet& uu() {
    static const Alphabet a = makeuu();
    return a;
}

const Alphabet& xx() {
    static const Alphabet a = makexx();
    return a;
}

Decoded decodegroups(const Alphabet& a, const char* in, int char_length, unsigned char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    unsigned char* o = out;
    const auto v = [&a](unsigned char c) -> unsigned { return a.value[c]; };
    const int groups = char_length > 0 ? char_length / 4 : 0;
    for (int g = 0; g < groups; ++g, p += 4, o += 3) {
        const unsigned w = v(p[0]), x = v(p[1]), y = v(p[2]), z = v(p[3]);
        o[0] = static_cast<unsigned char>(w << 2 | x >> 4);
        o[1] = static_cast<unsigned char>((x & 15u) << 4 | y >> 2);
        o[2] = static_cast<unsigned char>((y & 3u) << 6 | z);
    }
    const int rest = char_length > 0 ? char_length % 4 : 0;
    if (rest > 0) {
        const unsigned w = v(p[0]), x = v(p[1]);
        p += 2;
        *o++ = static_cast<unsigned char>(w << 2 | x >> 4);
        if (rest >= 2) {
            const unsigned y = v(*p++);
            *o++ = static_cast<unsigned char>((x & 15u) << 4 | y >> 2);
            if (rest == 3) {
                const unsigned z = v(*p++);
                *o++ = static_cast<unsigned char>((y & 3u) << 6 | z);
            }
        }
    }
    return {static_cast<int>(p - reinterpret_cast<const unsigned char*>(in)), static_cast<int>(o - out)};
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
    if (bytes < 1 || bytes > kFullBytes) return false;
    const int after = length - 1;
    return charlength(bytes) <= after && after <= 4 * ((bytes + 2) / 3) + 1;
}

bool allmembers(const Alphabet& a, const char* line, int length) {
    for (int k = 0; k < length; ++k)
        if (!a.member[static_cast<unsigned char>(line[k])]) return false;
    return true;
}

}  // namespace zorv::lines
