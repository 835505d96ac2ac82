// The look into a file without a Subject line: does its text go on from
// where a part of some posting stopped?  A reader that split a long
// article, or a save cut short, leaves the rest of a part in a file of its
// own, without headers (or with a few, but no Subject): its text begins
// with data lines, no begin line before them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "decode/damage.hpp"
#include "decode/digest/md5.hpp"
#include "decode/decode.hpp"
#include "decode/lines.hpp"
#include "decode/uu/uu.hpp"
#include "decode/yenc/header.hpp"
#include "ordering/ordering.hpp"

namespace zorv {

namespace {

// The longest line looked at; a longer one is no data line of any kind
// looked for here, and the rest of it is passed over.
constexpr std::size_t kPeekLine = 4096;
// How far a file is read for the end line of the yEnc part it is the rest
// of.
constexpr std::uint64_t kRestLimit = std::uint64_t{64} << 20;

// A header line: a field name of letters, digits and "-", a colon, and a
// blank or nothing after it.  (A uu data line may end in a colon: the
// characters before it are no field name.)
bool headerline(std::string_view line) {
    const auto namechar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    };
    std::size_t k = 0;
    while (k < line.size() && namechar(line[k])) ++k;
    return k > 0 && k < line.size() && line[k] == ':' && (k + 1 == line.size() || line[k + 1] == ' ' || line[k + 1] == '\t');
}

// The file's lines as they stand (a Ctrl-Z is yEnc data, not the end of a
// text file), each without its line end.
class Lines {
public:
    explicit Lines(host::InFile& in) : in_(in) {}
    // The next line; false at the end of the data.  Only the first
    // kPeekLine characters of a longer line are kept.
    bool next(std::string_view& line) {
        line_.clear();
        bool any = false;
        for (;;) {
            const auto a = in_.ahead();
            if (a.empty()) break;
            any = true;
            const auto* nl = static_cast<const unsigned char*>(std::memchr(a.data(), '\n', a.size()));
            const std::size_t k = nl ? static_cast<std::size_t>(nl - a.data()) : a.size();
            if (line_.size() < kPeekLine)
                line_.append(reinterpret_cast<const char*>(a.data()), std::min(k, kPeekLine - line_.size()));
            in_.consume(nl ? k + 1 : k);
            read_ += nl ? k + 1 : k;
            if (nl) break;
        }
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        line = line_;
        return any;
    }

    // The bytes read so far.
    std::uint64_t read() const { return read_; }

private:
    host::InFile& in_;
    std::string line_;
    std::uint64_t read_ = 0;
};

// A uu data line as the decode loop takes one: a full line, or a line
// whose characters fit its count.
bool uufull(std::string_view line) {
    const int n = static_cast<int>(line.size());
    if (n == 0) return false;
    const LineClass cls = lineclass(line.data(), n).cls;
    return (cls == LineClass::full || cls == LineClass::fullextra) &&
           linefit(uualphabet(), line.data(), n) == LineFit::fits;
}
bool uushort(std::string_view line) {
    const int n = static_cast<int>(line.size());
    return countfirst(uualphabet(), line.data(), n) && linefit(uualphabet(), line.data(), n) == LineFit::fits;
}
bool uuterminator(std::string_view line) { return line == "`" || line == " " || line == "``"; }

}  // namespace

// The bytes of a uu data line that fits its count.
void uubytes(std::string_view line, digest::Md5& md5) {
    const int n = (static_cast<unsigned char>(line[0]) - 32) & 63;
    unsigned char out[48];
    int got = 0;
    auto v = [&](std::size_t k) { return k < line.size() ? (static_cast<unsigned char>(line[k]) - 32) & 63 : 0; };
    for (std::size_t k = 1; got < n; k += 4) {
        const int a = v(k), b = v(k + 1), c = v(k + 2), d = v(k + 3);
        const unsigned char three[3] = {static_cast<unsigned char>(a << 2 | b >> 4), static_cast<unsigned char>(b << 4 | c >> 2),
                                        static_cast<unsigned char>(c << 6 | d)};
        for (int j = 0; j < 3 && got < n; ++j) out[got++] = three[j];
    }
    md5.update(out, static_cast<std::size_t>(n));
}

CopyScan scancopy(host::InFile& in) {
    CopyScan scan;
    Lines lines(in);
    std::string_view line;
    digest::Md5 md5;
    std::string waiting;      // a short data line, taken in when the close follows it
    bool afterdata = false;   // the line before was a data line (empty lines between at most)
    int suspect = 0;          // lines shaped like damaged data, not yet followed by data
    int nearfull = 0;         // of them, those right after data and close to full length
    bool first = true;
    while (lines.next(line)) {
        if (first && headerline(line)) {
            while (!line.empty() && lines.next(line)) {}
            first = false;
            continue;
        }
        first = false;
        const int n = static_cast<int>(line.size());
        if (line.substr(0, 6) == "begin ") {
            scan.begin = true;
            continue;
        }
        if (endonly(line.data(), n) || uuterminator(line)) {
            if (!waiting.empty()) {
                uubytes(waiting, md5);
                ++scan.datalines;
                waiting.clear();
            }
            scan.damaged += suspect;
            suspect = nearfull = 0;
            if (endonly(line.data(), n)) {
                scan.end = true;
                break;
            }
            continue;
        }
        if (line.empty()) continue;
        waiting.clear();
        if (uufull(line)) {
            uubytes(line, md5);
            ++scan.datalines;
            scan.damaged += suspect;
            suspect = nearfull = 0;
            afterdata = true;
            continue;
        }
        if (afterdata && uushort(line)) {
            waiting = line;
            continue;
        }
        // A line that begins as a full line does, with too few or too many
        // characters for it: damage when data or the close follows, or,
        // right after data and close to full length (no "MORE IN PART 2"),
        // whatever follows (a part cut there, before its signature).
        if (line[0] == 'M' && countfirst(uualphabet(), line.data(), n) &&
            linefit(uualphabet(), line.data(), n) != LineFit::text) {
            ++suspect;
            if (afterdata && n >= 50) ++nearfull;
            continue;
        }
        scan.damaged += nearfull;
        afterdata = false;
        suspect = nearfull = 0;
    }
    scan.damaged += nearfull;
    scan.uu = scan.datalines > 0;
    scan.digest = md5.finish();
    return scan;
}

std::optional<Continuation> continuationof(const Article& article, host::InFile& in) {
    Lines lines(in);
    std::string_view line;
    if (!lines.next(line)) return std::nullopt;
    // A few header lines (no Subject among them, or the scan would have
    // taken it) up to the empty line after them.
    if (headerline(line))
        while (!line.empty() && lines.next(line)) {}
    while (line.empty())
        if (!lines.next(line)) return std::nullopt;

    Continuation c;
    c.article = article;
    // uu: a full data line first, or the short last line and the close of
    // the data after it.
    if (uufull(line)) return c;
    if (uushort(line)) {
        std::string_view after;
        while (lines.next(after) && after.empty()) {}
        if (uuterminator(after) || endonly(after.data(), static_cast<int>(after.size()))) return c;
        return std::nullopt;
    }
    // yEnc: data lines, then the end line of a part (before any begin line).
    if (yenc::iskeywordline(line) || line.substr(0, 6) == "begin ") return std::nullopt;
    while (lines.next(line)) {
        // The rest of a part is no larger than a part: a long file that
        // shows no end line by then is read no further.
        if (lines.read() > kRestLimit) return std::nullopt;
        if (!yenc::iskeywordline(line)) continue;
        if (!yenc::isendline(line)) return std::nullopt;
        const yenc::EndLine end = yenc::parseend(line);
        if (end.fault != yenc::Fault::none) return std::nullopt;
        c.kind = Continuation::Kind::yenc;
        c.part = end.part.value_or(0);
        c.size = end.size;
        return c;
    }
    return std::nullopt;
}

}  // namespace zorv
