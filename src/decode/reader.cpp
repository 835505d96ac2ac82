// The line reader, and the decoding of the current line.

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
    char* const line = r.dec.inline_.get();
    const int n = r.dec.ifp->getline(line, kLineLimit + 1);
    if (n > 0 && line[n - 1] == '\n') {
        r.dec.length = n - 1;
        r.dec.endfile = false;
    } else if (n <= kLineLimit) {
        r.dec.length = n;
        r.dec.endfile = true;
    } else {
        // A long line: the rest of it goes, through its line feed.
        for (int c = r.dec.ifp->getc(); c >= 0 && c != '\n';) c = r.dec.ifp->getc();
        line[kLineLimit] = '\n';
        r.dec.length = kLineLimit;
        r.dec.endfile = false;
    }
}

// Decodes char_length characters of inline_ from count on into outline at
// pos, moving both on.
void decode(Run& r) {
    const Decoded d = kernels::uukernel().groups(r.dec.inline_.get() + r.dec.count, r.dec.char_length, r.dec.outline.get() + r.dec.pos);
    r.dec.count += d.chars;
    r.dec.pos += d.bytes;
}

}  // namespace zorv
