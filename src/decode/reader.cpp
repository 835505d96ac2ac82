// The line reader.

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
void readline(Decoder& dec) {
    char* const line = dec.inline_.get();
    const int n = dec.ifp->getline(line, kLineLimit + 1);
    if (n > 0 && line[n - 1] == '\n') {
        dec.length = n - 1;
        dec.endfile = false;
    } else if (n <= kLineLimit) {
        dec.length = n;
        dec.endfile = true;
    } else {
        // A long line: the rest of it goes, through its line feed.
        for (int c = dec.ifp->getc(); c >= 0 && c != '\n';) c = dec.ifp->getc();
        line[kLineLimit] = '\n';
        dec.length = kLineLimit;
        dec.endfile = false;
    }
    // The watcher sees every line (not the reader's empty last call).
    if (dec.watcher && (!dec.endfile || dec.length > 0)) dec.watcher->line(dec);
}

}  // namespace zorv
