// The line reader, and the decoding of the current line.

#include <algorithm>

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
    // The MIME reader sees every line (not the reader's empty last call).
    MimeLines& m = dec.mime;
    if (m.reader && !m.quiet && (!dec.endfile || dec.length > 0)) {
        m.step = m.reader->line(std::string_view(line, static_cast<std::size_t>(dec.length)));
        if (!m.fragment && m.reader->partial()) {
            m.fragment = true;
            // A fragment is named by its article's label; the article is
            // kept, to be opened again when its set is complete.
            const std::string label = dec.input.label();
            if (std::none_of(m.fragments.begin(), m.fragments.end(),
                             [&](const Article& a) { return a.label() == label; }))
                m.fragments.push_back(dec.input);
            const mime::Partial& p = *m.reader->partial();
            if (auto set = m.partials.add(p, label)) {
                m.joined = std::move(*set);
                m.disagree = m.partials.disagrees(p.id);
            }
            if (auto set = m.partials.spoiled()) m.spoiled.push_back(std::move(*set));
        }
    }
}

// Decodes char_length characters of inline_ from count on into outline at
// pos, moving both on.
void decode(Decoder& dec) {
    const Decoded d = kernels::uukernel().groups(dec.inline_.get() + dec.count, dec.char_length, dec.outline.get() + dec.pos);
    dec.count += d.chars;
    dec.pos += d.bytes;
}

}  // namespace zorv
