// Attachment bodies.
#include "decode/mime/body.hpp"

namespace zorv::mime {

// Each line goes to the base64 or quoted-printable decoder that transfer_ picks, and another
// encoding writes nothing. The decoders carry state between calls, so lines must come in order
// with finish() after the last; damage() and what() read the tallies kept there.
std::size_t Body::line(const char* in, std::size_t n, unsigned char* out) {
    if (n > 0 && in[n - 1] == '\r') --n;
    switch (transfer_) {
    case Transfer::base64: {
        std::size_t w = b64_.feed(in, n, out);
        // The line end, as the kernel would pass over it.
        return w + b64_.feed("\n", 1, out + w);
    }
    case Transfer::quotedprintable:
        return qp_.line(in, n, out);
    default:
        return 0;
    }
}

std::size_t Body::finish(unsigned char* out) {
    // A repeated call writes nothing, so the base64 decoder is finished only once.
    if (finished_) return 0;
    finished_ = true;
    return transfer_ == Transfer::base64 ? b64_.finish(out) : 0;
}

std::size_t Body::damage() const {
    if (transfer_ == Transfer::quotedprintable) return qp_.damaged();
    const base64::Verdict& v = b64_.verdict();
    // The two flags add at most one each.
    return v.stray + v.badpadding + (v.afterpadding ? 1 : 0) + (v.unpadded ? 1 : 0);
}

std::string Body::what() const {
    if (transfer_ == Transfer::quotedprintable)
        return qp_.damaged() == 0   ? ""
               : qp_.damaged() == 1 ? "1 damaged escape"
                                    : std::to_string(qp_.damaged()) + " damaged escapes";
    return base64::describe(b64_.verdict());
}

}  // namespace zorv::mime
