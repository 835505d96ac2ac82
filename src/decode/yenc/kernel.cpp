// The plain yEnc data decoder, and the entry points through the run's
// yEnc kernel.
#include "decode/yenc/kernel.hpp"

#include <cstring>

#include "decode/yenc/crc32.hpp"

namespace zorv::yenc {

std::size_t decode_plain(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped) {
    std::size_t o = 0;
    // Writes through out may alias the caller's flag, so a local copy spares rereading it for each
    // character.
    bool esc = escaped;
    for (std::size_t i = 0; i < n; ++i) decodeone(in[i], out, o, esc);
    escaped = esc;
    return o;
}

LinesDecoded decodelines_plain(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped, bool orb) {
    LinesDecoded r;
    std::size_t at = 0;
    // A "=" as the very last character stops the run too, since the character after it is not
    // known.
    while (at < n && !stopsrun(in + at, n - at, orb)) {
        const auto* nl = static_cast<const unsigned char*>(std::memchr(in + at, '\n', n - at));
        if (!nl) break;
        const auto end = static_cast<std::size_t>(nl - in);
        if (r.lines == 0) r.first = end - at;
        ++r.lines;
        at = end + 1;
    }
    r.chars = at;
    // Decoding only what was taken leaves escaped unchanged when no line was.
    r.bytes = decode_plain(in, at, out, escaped);
    return r;
}

LinesDecoded decodelines(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped, bool orb) {
    return kernels::yenckernel().decodelines(in, n, out, escaped, orb);
}

std::size_t decode(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped) {
    return kernels::yenckernel().decode(in, n, out, escaped);
}

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
    // The kernel is picked on the first call and kept for the run.
    return kernels::yenckernel().crc32(crc, data, n);
}

}  // namespace zorv::yenc
