// Attachment bodies.
#include "decode/mime/body.hpp"

#include <cstring>

namespace zorv::mime {

namespace {

// The length of a piece of a line, its trailing blanks and line end left out.
std::size_t measured(const char* p, std::size_t n) {
    while (n > 0 && (p[n - 1] == '\r' || p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
    return n;
}

// The full lines that encoders write are 60 characters at the least.
constexpr std::size_t kNarrowestFull = 60;

}  // namespace

void Body::endline(std::size_t length) {
    if (length == 0) return;
    if (lines_ == 0) width_ = length;
    last_ = length;
    if (lines_ < 2) ++lines_;
}

void Body::carry(const char* in, std::size_t n) {
    const std::size_t m = measured(in, n);
    trail_ = m > 0 ? n - m : trail_ + n;
    cur_ += n;
}

std::size_t Body::ending(const char* in, std::size_t k) {
    const std::size_t m = measured(in, k);
    const std::size_t length = m > 0 ? cur_ + m : cur_ - trail_;
    cur_ = trail_ = 0;
    return length;
}

void Body::track(const char* in, std::size_t n) {
    // Line by line up to the first line that is not empty.
    while (lines_ == 0 && n > 0) {
        const auto* nl = static_cast<const char*>(std::memchr(in, '\n', n));
        if (!nl) {
            carry(in, n);
            return;
        }
        const auto k = static_cast<std::size_t>(nl - in);
        endline(ending(in, k));
        in = nl + 1;
        n -= k + 1;
    }
    // Then only the last line that ends in this piece counts (the last one
    // that is not empty), and the line begun after it.
    std::size_t end = n;
    while (end > 0 && in[end - 1] != '\n') --end;
    if (end == 0) {
        carry(in, n);
        return;
    }
    for (std::size_t stop = end - 1;;) {
        std::size_t start = stop;
        while (start > 0 && in[start - 1] != '\n') --start;
        const std::size_t length = start == 0 ? ending(in, stop) : measured(in + start, stop - start);
        if (length > 0 || start == 0) {
            endline(length);
            break;
        }
        stop = start - 1;
    }
    cur_ = trail_ = 0;
    carry(in + end, n - end);
}

bool Body::lastshown() const {
    if (transfer_ != Transfer::base64) return true;
    if (b64_.padded()) return true;
    // A line not ended by a line feed is the last too.
    std::size_t last = last_;
    int lines = lines_;
    if (cur_ > trail_) {
        last = cur_ - trail_;
        if (lines == 0) return last < kNarrowestFull;
        lines = 2;
    }
    if (lines == 0) return false;
    return lines == 1 ? last < kNarrowestFull : last < width_;
}

std::size_t Body::line(const char* in, std::size_t n, unsigned char* out) {
    if (n > 0 && in[n - 1] == '\r') --n;
    switch (transfer_) {
    case Transfer::base64: {
        track(in, n);
        track("\n", 1);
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
