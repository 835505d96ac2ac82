// The line reader and the group decoder: the innermost loop of decoding.
#include "decode/decode.hpp"

namespace zorv {

// Reads the next line of ifp into inline_.  A line that ends with a line
// feed is stored with it and leaves endfile clear; at the end of the data
// endfile is set, length counts what a last line without a line feed left,
// and the rest of inline_ keeps what earlier lines left there.
//
// A line longer than the buffer keeps its first kLineLimit characters (and a
// line feed after them), the rest is passed over through its line feed, and
// reading goes on with the next line: a long header line must not end the
// file.
void readline(Run& r) {
    char* const line = r.inline_.get();
    const int n = r.ifp->getline(line, kLineLimit + 1);
    if (n > 0 && line[n - 1] == '\n') {
        r.length = n - 1;
        r.endfile = false;
    } else if (n <= kLineLimit) {
        r.length = n;
        r.endfile = true;
    } else {
        // A long line: the rest of it goes, through its line feed.
        for (int c = r.ifp->getc(); c >= 0 && c != '\n';) c = r.ifp->getc();
        line[kLineLimit] = '\n';
        r.length = kLineLimit;
        r.endfile = false;
    }
}

namespace {

// The 6-bit value of an encoded character; blank and backquote both give 0.
inline unsigned value(char c) { return (static_cast<unsigned char>(c) - 32u) & 63u; }

}  // namespace

// Decodes char_length characters of inline_ from count on: whole groups of
// four give three bytes each; a tail of one to three characters left over
// gives as many bytes and reads one character more.
void decode(Run& r) {
    const char* const line = r.inline_.get();
    unsigned char* out = r.outline.get() + r.pos;
    const unsigned char* const start = out;
    int count = r.count;
    r.temp_length = r.char_length - r.char_length % 4;
    unsigned w = 0, x = 0, y = 0, z = 0;
    for (const int last = r.temp_length; count <= last; count += 4) {
        w = value(line[count]);
        x = value(line[count + 1]);
        y = value(line[count + 2]);
        z = value(line[count + 3]);
        out[0] = static_cast<unsigned char>(w << 2 | x >> 4);
        out[1] = static_cast<unsigned char>((x & 15u) << 4 | y >> 2);
        out[2] = static_cast<unsigned char>((y & 3u) << 6 | z);
        out += 3;
    }
    r.i = r.char_length - r.temp_length;
    if (r.i > 0) {
        w = value(line[count]);
        x = value(line[count + 1]);
        count += 2;
        *out++ = static_cast<unsigned char>(w << 2 | x >> 4);
        if (r.i >= 2) {
            y = value(line[count++]);
            *out++ = static_cast<unsigned char>((x & 15u) << 4 | y >> 2);
        }
        if (r.i == 3) {
            z = value(line[count++]);
            *out++ = static_cast<unsigned char>((y & 3u) << 6 | z);
        }
    }
    r.word = {0, static_cast<int>(w), static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)};
    r.count = count;
    r.pos += static_cast<int>(out - start);
}

}  // namespace zorv
