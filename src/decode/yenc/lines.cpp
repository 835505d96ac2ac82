// Decoding a part's data lines.
#include "decode/yenc/lines.hpp"

#include "decode/yenc/kernel.hpp"

namespace zorv::yenc {

namespace {

// Line lengths beyond this are not taken from line= (a lie or nonsense).
constexpr std::uint64_t kWidestLine = 1u << 20;

// The line ends in an escaped pair ("=" and its character).
bool endsinpair(const unsigned char* p, std::size_t n) { return n >= 2 && p[n - 2] == '='; }

}  // namespace

LineDecoder::LineDecoder(std::optional<std::uint64_t> line) {
    if (line && *line > 0 && *line <= kWidestLine) width_ = static_cast<std::size_t>(*line);
}

bool LineDecoder::isstuffed(const unsigned char* p, std::size_t n, std::optional<std::uint64_t> left) const {
    if (stuffed_) return true;
    if (width_ > 0 && (n >= width_ + 2 || (n == width_ + 1 && !endsinpair(p, n)))) return true;
    if (left) {
        // The last line: as it stands it gives one byte too many.
        bool e = escaped_;
        unsigned char scratch[1];
        std::size_t count = 0, o = 0;
        for (std::size_t i = 0; i < n; ++i) {
            o = 0;
            decodeone(p[i], scratch, o, e);
            count += o;
        }
        return count == *left + 1;
    }
    return false;
}

std::size_t LineDecoder::line(const unsigned char* p, std::size_t n, unsigned char* out,
                              std::optional<std::uint64_t> left) {
    if (n > 0 && p[n - 1] == '\r') --n;
    if (n >= 2 && p[0] == '.' && p[1] == '.' && isstuffed(p, n, left)) {
        stuffed_ = true;
        ++p;
        --n;
    } else if (n > 0 && p[0] != '.' && !endsinpair(p, n) && (!measured_ || n > width_)) {
        // The first line (which is full unless it is the part's only one)
        // shows the encoder's width better than line=, which may lie.
        width_ = n;
        measured_ = true;
    }
    return decode(p, n, out, escaped_);
}

void LineDecoder::measure(const unsigned char* p, std::size_t first) {
    if (first > 0 && p[first - 1] == '\r') --first;
    if (!measured_ && first > 0 && !endsinpair(p, first)) {
        width_ = first;
        measured_ = true;
    }
}

std::size_t LineDecoder::block(const unsigned char* p, std::size_t n, std::size_t first, unsigned char* out) {
    measure(p, first);
    return decode(p, n, out, escaped_);
}

LinesDecoded LineDecoder::lines(const unsigned char* p, std::size_t n, bool orb, bool measure, unsigned char* out) {
    const LinesDecoded r = decodelines(p, n, out, escaped_, orb);
    if (measure && r.lines > 0) this->measure(p, r.first);
    return r;
}

}  // namespace zorv::yenc
