// The look into a file without a Subject line: does its text go on from
// where a part of some posting stopped?  A reader that split a long
// article, or a save cut short, leaves the rest of a part in a file of its
// own, without headers (or with a few, but no Subject): its text begins
// with data lines, no begin line before them.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "decode/damage.hpp"
#include "decode/decode.hpp"
#include "decode/lines.hpp"
#include "decode/yenc/header.hpp"
#include "ordering/ordering.hpp"

namespace zorv {

namespace {

// The longest line looked at; a longer one is no data line of any kind
// looked for here, and the rest of it is passed over.
constexpr std::size_t kPeekLine = 4096;

// A header line: a field name of printable characters, a colon, and a
// blank or nothing after it.
bool headerline(std::string_view line) {
    std::size_t k = 0;
    while (k < line.size() && line[k] > ' ' && line[k] < 127 && line[k] != ':') ++k;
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
            if (nl) break;
        }
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        line = line_;
        return any;
    }

private:
    host::InFile& in_;
    std::string line_;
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
