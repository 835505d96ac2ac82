// The bulk path of the decode loop: runs of full data lines are decoded
// straight from the reader's buffer.  A file of encoded data is nearly all
// such lines, and taking each through the line buffer and its classes
// costs more than decoding it.
#include <cstddef>

#include "decode/lines.hpp"
#include "decode/uu/state.hpp"
#include "decode/uu/uu.hpp"
#include "decode/xx/kernel.hpp"

namespace zorv {

namespace {

constexpr int kFullChars = 60;  // encoded characters of a full data line
constexpr int kFullBytes = 45;

// The length (line feed not counted) and the raw size (its line end
// included) of the full data line at the start of the n raw bytes at p,
// when the text rules leave it as it stands but for a carriage return
// before its line feed; 0 for anything else, a line cut by the end of the
// buffer too.  The characters from position 1 to 60 are checked by the
// decoder.
struct Raw {
    int length = 0;
    int size = 0;
};
Raw rawfull(const unsigned char* p, std::size_t n, unsigned char full) {
    if (n < kFullChars + 2 || p[0] != full) return {};
    const unsigned char* e = p + kFullChars + 1;  // what follows the 60 characters
    const std::size_t left = n - (kFullChars + 1);
    if (e[0] == '\n') return {61, 62};
    if (e[0] == '\r') return left >= 2 && e[1] == '\n' ? Raw{61, 63} : Raw{};
    if (e[0] < 32 || left < 2) return {};  // the one extra character must stand as it is
    if (e[1] == '\n') return {62, 63};
    if (e[1] == '\r' && left >= 3 && e[2] == '\n') return {62, 64};
    return {};
}

}  // namespace

int takefull(Decoding& d) {
    Decoder& dec = d.dec;
    UuLines& u = uulines(d);
    char* const line = dec.inline_.get();
    // The plain loop takes the first line of every run, so whatever it does
    // at the change from other lines to data lines is done there.
    // xx lines are taken the same way, "h" their full length character.
    const char full = u.kind.full;
    if (dec.endfile || line[0] != full || (dec.length != 61 && dec.length != 62)) return 0;
    host::InFile& in = *dec.ifp;
    const auto decodefull = u.kind.decodefull;
    int taken = 0;
    for (;;) {
        const auto buf = in.ahead();
        const unsigned char* p = buf.data();
        const unsigned char* const end = p + buf.size();
        int lastlength = 0;  // of the last line taken from this buffer
        while (dec.pos <= kOutlineFlush) {
            const Raw raw = rawfull(p, static_cast<std::size_t>(end - p), static_cast<unsigned char>(full));
            if (raw.size == 0) break;
            if (!decodefull(reinterpret_cast<const char*>(p) + 1, dec.outline.get() + dec.pos)) break;
            // (Until the lines have shown how they write 0.)
            if (!u.damage.zerosknown()) u.damage.zeros(reinterpret_cast<const char*>(p), raw.length);
            dec.pos += kFullBytes;
            ++taken;
            lastlength = raw.length;
            p += raw.size;
        }
        if (lastlength == 0) break;
        // The current line stays a full data line (its first character, "M",
        // is all that the next step looks at before it reads a line).
        dec.length = lastlength;
        in.consume(static_cast<std::size_t>(p - buf.data()));
        // Only a buffer used up to its end goes on into the next one.
        if (p != end || dec.pos > kOutlineFlush) break;
    }
    if (taken == 0) return 0;
    datalines(d, taken);
    u.damage.sawdata(dec.length);
    return taken;
}

}  // namespace zorv
