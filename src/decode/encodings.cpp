#include "decode/encodings.hpp"

#include "decode/decode.hpp"
#include "decode/yenc/decoder.hpp"

namespace zorv {

namespace {

// The decoders, in the order they are asked to claim a line.
constexpr const Encoding* kEncodings[] = {
    &kUuEncoding,
    &kYencEncoding,
    &kArmorEncoding,
    &kMimeEncoding,
    &kBinhexEncoding,
};

}  // namespace

std::span<const Encoding* const> encodings() { return kEncodings; }

const Encoding* findstart(Decoding& d) {
    d.dec.endfile = false;
    if (d.out.isopen()) return d.out.owner;
    // A yEnc part that the file before left open goes on here.
    if (d.out.yenc.part) return &kYencEncoding;
    while (!d.dec.endfile) {
        readline(d.dec);
        // The reader's last call at the end of the file brings no line.
        if (d.dec.endfile && d.dec.length == 0) break;
        for (const Encoding* e : kEncodings) {
            if (!e->claims(d)) continue;
            e->start(d);
            return e;
        }
        for (const Encoding* e : kEncodings)
            if (e->passed) e->passed(d);
    }
    return nullptr;
}

}  // namespace zorv
