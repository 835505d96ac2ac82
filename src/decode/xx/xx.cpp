// The xx decision and line decoder.
#include "decode/xx/xx.hpp"

#include "decode/xx/kernel.hpp"

namespace zorv::xx {

namespace {

// Looks at the length character and the length alone, 61 or 62 in all; the caller checks the other
// characters where that matters.
bool fullshape(const lines::Alphabet& a, const char* line, int length) {
    return length > 0 && line[0] == a.full && (length == lines::kFullChars + 1 || length == lines::kFullChars + 2);
}

}  // namespace

Encoding lineencoding(const char* line, int length) {
    const lines::Alphabet& uu = lines::uu();
    const lines::Alphabet& xx = lines::xx();
    // The uu tests come first because the alphabets share characters, such as the digits and
    // capitals, so a short line may fit both and then counts as uu.
    if (fullshape(uu, line, length)) return Encoding::uu;
    if (lines::shortline(uu, line, length) && lines::allmembers(uu, line, length)) return Encoding::uu;
    // The check stops after the 60 data characters, so an extra one at the end may be anything.
    if (fullshape(xx, line, length) && lines::allmembers(xx, line + 1, lines::kFullChars)) return Encoding::xx;
    if (lines::shortline(xx, line, length) && lines::allmembers(xx, line, length)) return Encoding::xx;
    return Encoding::undecided;
}

int decodeline(const lines::Alphabet& a, const char* line, int length, unsigned char* out) {
    if (length < 1) return -1;
    const int bytes = a.bytes[static_cast<unsigned char>(line[0])];
    if (bytes < 0 || bytes > lines::kFullBytes) return -1;
    const int chars = lines::charlength(bytes);
    if (length - 1 < chars) return -1;
    // A tail of one to three characters reads one character more than the
    // bytes it gives; a line padded to whole groups has it.
    unsigned char buf[48];
    // Whole groups go straight to out; with 6 characters, 4 are decoded here and 2 are left for
    // the tail.
    const int whole = chars / 4 * 4;
    const lines::Decoded d = lines::decodegroups(a, line + 1, whole, out);
    int n = d.bytes;
    if (chars > whole) {
        // The tail is filled up with characters that decode to 0, so decoding never reads beyond
        // the line's own characters.
        char group[4] = {a.zero, a.zero, a.zero, a.zero};
        for (int k = 0; k < chars - whole; ++k) group[k] = line[1 + whole + k];
        lines::decodegroups(a, group, 4, buf);
        // Copies just the bytes still owed, since the filled group decodes to more than the line
        // counts.
        for (int k = 0; n < bytes; ++k) out[n++] = buf[k];
    }
    return bytes;
}

bool fullplain(const char* in, unsigned char* out) {
    const lines::Alphabet& a = lines::xx();
    lines::decodegroups(a, in, lines::kFullChars, out);
    return lines::allmembers(a, in, lines::kFullChars);
}

}  // namespace zorv::xx
