// The text-mode reader that every host's input files share.
#include <algorithm>
#include <cstring>

#include "host/files.hpp"

namespace zorv::host {

namespace {

// Copies len bytes, leaving out every carriage return; returns the number
// copied.
int copy_text(char* dst, const unsigned char* src, std::size_t len) {
    char* const start = dst;
    while (len > 0) {
        const void* cr = std::memchr(src, '\r', len);
        const std::size_t k = cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - src) : len;
        std::memcpy(dst, src, k);
        dst += k;
        if (!cr) break;
        src += k + 1;
        len -= k + 1;
    }
    return static_cast<int>(dst - start);
}

}  // namespace

bool InFile::fill() {
    if (ended_) return false;
    const std::span<const unsigned char> block = rawblock();
    if (block.empty()) {
        ended_ = true;  // the end of the file, or a read error: both end the data
        return false;
    }
    p_ = block.data();
    end_ = p_ + block.size();
    readin_ += block.size();
    if (onblock) onblock();
    if (firstblock_) {
        // Judged on the same first bytes whatever the size of a host's blocks.
        firstblock_ = false;
        const std::size_t probe = std::min(block.size(), kLineEndProbe);
        crlines_ = !std::memchr(p_, '\n', probe) && std::memchr(p_, '\r', probe);
    }
    if (aftercr_) {
        aftercr_ = false;
        // The line feed of a CR LF that the block boundary split.
        if (*p_ == '\n' && ++p_ == end_) return fill();
    }
    return true;
}

// getline() for a file whose lines end in carriage returns: a character at
// a time, as getc() takes them.
int InFile::getcrline(char* dst, int max) {
    int n = 0;
    while (n < max) {
        const int c = getc();
        if (c < 0) break;
        dst[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return n;
}

int InFile::getline(char* dst, int max) {
    if (firstblock_ && !fill()) return 0;
    if (crlines_) return getcrline(dst, max);
    int n = 0;
    while (n < max) {
        if (p_ == end_ && !fill()) break;
        // Whole runs of the buffer at a time: up to the line feed, at most
        // as many bytes as there is room for (dropped carriage returns only
        // leave more room).
        std::size_t len = std::min(static_cast<std::size_t>(end_ - p_), static_cast<std::size_t>(max - n));
        const void* lf = std::memchr(p_, '\n', len);
        if (lf) len = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - p_) + 1;
        const void* ctrlz = std::memchr(p_, 26, len);
        if (ctrlz) len = static_cast<std::size_t>(static_cast<const unsigned char*>(ctrlz) - p_);
        n += copy_text(dst + n, p_, len);
        p_ += len;
        if (ctrlz) {
            ended_ = true;
            p_ = end_;
            break;
        }
        if (lf) break;
    }
    return n;
}

}  // namespace zorv::host
