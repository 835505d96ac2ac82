// The quoted-printable line decoder.
#include "decode/mime/qp.hpp"

namespace zorv::mime {

namespace {

int hexvalue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Lower case is not what encoders write, but it is plain what it means.
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::size_t QpDecoder::line(const char* in, std::size_t n, unsigned char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    unsigned char* o = out;
    // The hard break of the line before is paid here, which is why out needs n + 1 bytes. The last
    // line's break stays unwritten.
    if (pendingbreak_) *o++ = '\n';
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t' || p[n - 1] == '\r')) --n;
    bool soft = false;
    for (std::size_t k = 0; k < n; ++k) {
        if (p[k] != '=') {
            *o++ = p[k];
            continue;
        }
        if (k + 1 == n) {
            soft = true;
            break;
        }
        const int hi = hexvalue(p[k + 1]);
        // A "=" with one character after it has no second digit; -1 sends it to the damaged branch
        // without reading past n.
        const int lo = k + 2 < n ? hexvalue(p[k + 2]) : -1;
        if (hi >= 0 && lo >= 0) {
            *o++ = static_cast<unsigned char>(hi << 4 | lo);
            k += 2;
        } else {
            // Only the "=" is consumed, so "=4G" gives "=", then "4" and "G" as plain characters
            // on the next turns.
            ++damaged_;
            *o++ = '=';
        }
    }
    // An empty line is a hard break too, and gives its line feed when the next line comes.
    pendingbreak_ = !soft;
    return static_cast<std::size_t>(o - out);
}

}  // namespace zorv::mime
