#include "article/mbox.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace zorv::mbox {

namespace {

bool ismonth(std::string_view w) {
    static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    if (w.size() < 3 || w.size() > 9) return false;
    std::string l;
    for (char c : w) l.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return std::find(kMonths.begin(), kMonths.end(), std::string_view(l).substr(0, 3)) != kMonths.end() &&
           (l.size() == 3 || std::isalpha(static_cast<unsigned char>(l.back())));
}

bool digits(std::string_view w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// h:mm, hh:mm or hh:mm:ss
bool istime(std::string_view w) {
    const std::size_t c = w.find(':');
    if (c == std::string_view::npos || c == 0 || c > 2 || !digits(w.substr(0, c))) return false;
    const std::string_view rest = w.substr(c + 1);
    if (rest.size() == 2) return digits(rest);
    return rest.size() == 5 && digits(rest.substr(0, 2)) && rest[2] == ':' && digits(rest.substr(3));
}

bool isyear(std::string_view w) { return w.size() == 4 && digits(w); }

bool startsnocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[k])) != prefix[k]) return false;
    return true;
}

}  // namespace

bool fromline(std::string_view line) {
    if (!line.starts_with("From ")) return false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = line.substr(5);
    bool sender = false, month = false, time = false, year = false;
    int words = 0;
    while (!rest.empty()) {
        const std::size_t b = rest.find_first_not_of(" \t");
        if (b == std::string_view::npos) break;
        rest.remove_prefix(b);
        const std::size_t e = std::min(rest.find_first_of(" \t"), rest.size());
        std::string_view w = rest.substr(0, e);
        rest.remove_prefix(e);
        if (++words > 16) return false;  // a sentence, not a date
        if (!sender) {
            sender = true;
            continue;
        }
        if (!w.empty() && w.back() == ',') w.remove_suffix(1);
        month = month || ismonth(w);
        time = time || istime(w);
        year = year || isyear(w);
    }
    return sender && month && time && year;
}

bool quotedfrom(std::string_view line) {
    const std::size_t n = line.find_first_not_of('>');
    return n != 0 && n != std::string_view::npos && line.substr(n).starts_with("From ");
}

void Splitter::feed(std::span<const unsigned char> bytes) {
    const unsigned char* p = bytes.data();
    const unsigned char* const end = p + bytes.size();
    while (p < end) {
        const unsigned char* nl = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const unsigned char* stop = nl ? nl + 1 : end;
        const std::string_view piece(reinterpret_cast<const char*>(p), static_cast<std::size_t>(stop - p));
        if (linebuf_.size() < kHead) linebuf_.append(piece.substr(0, kHead - linebuf_.size()));
        for (Open& o : open_)
            if (o.found.head.size() < kHead) o.found.head.append(piece.substr(0, kHead - o.found.head.size()));
        at_ += piece.size();
        p = stop;
        if (!nl) break;
        std::string_view text(linebuf_);
        text.remove_suffix(text.size() && text.back() == '\n' ? 1 : 0);
        const std::uint64_t length = at_ - linestart_;
        line(linestart_, text, length);
        prevlength_ = length;
        linestart_ = at_;
        linebuf_.clear();
    }
}

void Splitter::finish() {
    if (at_ > linestart_) {
        line(linestart_, linebuf_, at_ - linestart_);
        prevlength_ = at_ - linestart_;
        linestart_ = at_;
        linebuf_.clear();
    }
    // A body measured to the end of the file has no separator after it,
    // but for the empty line that followed it.
    bool measuredtoend = false, gap = gap_;
    if (target_) {
        measuredtoend = *target_ == at_;
        resolve(measuredtoend);
    }
    const std::uint64_t lastsep = measuredtoend && !gap ? 0 : prevempty_ ? prevlength_ : 0;
    for (std::size_t k = 0; k < open_.size(); ++k) {
        const bool last = k + 1 == open_.size();
        const std::uint64_t end = last ? at_ : open_[k + 1].found.offset;
        close(open_[k].found, end - open_[k].found.offset, last ? lastsep : open_[k + 1].sepbefore);
    }
    open_.clear();
}

std::vector<Splitter::Found> Splitter::take() {
    std::vector<Found> out = std::move(done_);
    done_.clear();
    return out;
}

void Splitter::close(Found& f, std::uint64_t length, std::uint64_t separator) {
    // Its head took the bytes of the line that began the next one too.
    f.length = length;
    // The separating line is one of its own lines, never its first.
    f.separator = separator < length ? separator : 0;
    if (f.head.size() > length) f.head.resize(static_cast<std::size_t>(length));
    done_.push_back(std::move(f));
}

void Splitter::begin(std::uint64_t offset, bool pending) {
    open_.push_back({Found{offset, 0, 0, false, linebuf_}, pending, prevempty_ ? prevlength_ : 0});
    if (pending) return;
    inheader_ = true;
    length_.reset();
    // The articles before this one are whole now.
    while (open_.size() >= 2 && !open_[0].pending && !open_[1].pending) {
        close(open_[0].found, open_[1].found.offset - open_[0].found.offset, open_[1].sepbefore);
        open_.erase(open_.begin());
    }
}

void Splitter::resolve(bool honoured) {
    // Honoured: the starts inside the measured body were body text.
    // Not believed: they are starts like any other.
    std::vector<Open> kept;
    if (honoured)
        for (Open& o : open_)
            if (!o.pending) o.found.measured = true;  // the last final one: the measured message
    for (Open& o : open_) {
        if (!o.pending) {
            kept.push_back(std::move(o));
        } else if (!honoured) {
            o.pending = false;
            kept.push_back(std::move(o));
        }
    }
    open_ = std::move(kept);
    target_.reset();
    gap_ = false;
    pendings_ = 0;
    while (open_.size() >= 2) {
        close(open_[0].found, open_[1].found.offset - open_[0].found.offset, open_[1].sepbefore);
        open_.erase(open_.begin());
    }
}

void Splitter::line(std::uint64_t start, std::string_view text, std::uint64_t length) {
    const bool empty = text.empty() || text == "\r";
    if (first_) {
        first_ = false;
        mbox_ = fromline(text);
        if (mbox_) begin(start, false);
        prevempty_ = empty;
        return;
    }
    if (!mbox_) return;
    if (target_) {
        if (start == *target_) {
            if (fromline(text)) {
                // Only the empty line after the measured body separates.
                const bool gap = gap_;
                resolve(true);
                begin(start, false);
                if (!gap) open_.back().sepbefore = 0;
                prevempty_ = false;
                return;
            }
            if (empty && !gap_) {
                gap_ = true;
                target_ = start + length;
                prevempty_ = true;
                return;
            }
            resolve(false);
        } else if (start > *target_) {
            resolve(false);
        } else {
            // Inside the measured body: a start here waits for the verdict.
            if (prevempty_ && fromline(text)) {
                if (pendings_ >= kMostPending) {
                    resolve(false);
                    begin(start, false);
                    prevempty_ = false;
                    return;
                }
                ++pendings_;
                begin(start, true);
            }
            prevempty_ = empty;
            return;
        }
    }
    if (prevempty_ && fromline(text)) {
        begin(start, false);
        prevempty_ = false;
        return;
    }
    if (inheader_) {
        if (empty) {
            inheader_ = false;
            if (length_) {
                target_ = start + length + *length_;
                gap_ = false;
            }
        } else if (startsnocase(text, "content-length:")) {
            std::string_view v = text.substr(15);
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
            if (digits(v) && v.size() <= 15) {
                std::uint64_t n = 0;
                for (char c : v) n = n * 10 + static_cast<std::uint64_t>(c - '0');
                length_ = n;
            }
        }
    }
    prevempty_ = empty;
}

}  // namespace zorv::mbox
