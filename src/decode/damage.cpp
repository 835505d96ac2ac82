// Damaged data lines: the line tests, the repairs and the watch.
#include "decode/damage.hpp"

#include <algorithm>

namespace zorv {

namespace {

constexpr int kFullBytes = 45;

int countof(const LineAlphabet& a, char first) { return a.bytes[static_cast<unsigned char>(first)]; }

// The characters after the count that a line of `bytes` may have at most
// and still be a data line: its whole groups, and one more.
int mostchars(int bytes) { return 4 * ((bytes + 2) / 3) + 1; }

}  // namespace

LineFit linefit(const LineAlphabet& a, const char* line, int length) {
    if (!countfirst(a, line, length)) return LineFit::text;
    const int bytes = countof(a, line[0]);
    for (int k = 0; k < length; ++k)
        if (!a.member[static_cast<unsigned char>(line[k])]) return LineFit::text;
    const int after = length - 1;
    if (after < encodedchars(bytes)) return LineFit::tooshort;
    if (after > mostchars(bytes)) return LineFit::toolong;
    return LineFit::fits;
}

std::string padded(const LineAlphabet& a, const char* line, int length) {
    const int need = encodedchars(countof(a, line[0]));
    std::string p(line, static_cast<std::size_t>(std::min(length, need + 1)));
    p.resize(static_cast<std::size_t>(need + 1), a.zero);
    return p;
}

bool stuffedline(const LineAlphabet& a, const char* line, int length, int lastfull) {
    if (lastfull == 0) return false;
    if (linefit(a, line + 1, length - 1) != LineFit::fits) return false;
    if (linefit(a, line, length) != LineFit::fits) return true;
    const int full = encodedchars(kFullBytes) + 1;  // a full line with no extra character
    return length - 1 == mostchars(countof(a, '.')) && lastfull == full;
}

int partscutshort(std::span<const int> datalines) {
    int last = -1;  // the last part: the last input that gave data lines
    for (int k = 0; k < static_cast<int>(datalines.size()); ++k)
        if (datalines[static_cast<std::size_t>(k)] > 0) last = k;
    // The two largest counts of the middle parts: each part is measured
    // against the first part and the largest of the others.
    int top = -1, first = 0, second = 0;
    for (int k = 1; k < last; ++k) {
        const int n = datalines[static_cast<std::size_t>(k)];
        if (top < 0 || n > first) {
            second = top < 0 ? 0 : first;
            first = n;
            top = k;
        } else if (n > second) {
            second = n;
        }
    }
    int cut = 0;
    for (int k = 1; k < last; ++k) {
        const int most = std::max(datalines[0], k == top ? second : first);
        if (10 * datalines[static_cast<std::size_t>(k)] < 9 * most) ++cut;
    }
    return cut;
}

// ---------------------------------------------------------------- the watch

void DamageWatch::confirm(Run& r, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) confirmed_.lines.push_back(std::move(r.held.lines[k]));
    r = Run{};
}

namespace {

// How many lines at the start, or at the end, of a run begin as full lines do.
std::size_t fullhead(const std::vector<DamageWatch::Damage::Line>& lines) {
    std::size_t n = 0;
    while (n < lines.size() && lines[n].full) ++n;
    return n;
}
std::size_t fulltail(const std::vector<DamageWatch::Damage::Line>& lines) {
    std::size_t n = 0;
    while (n < lines.size() && lines[lines.size() - 1 - n].full) ++n;
    return n;
}

// The lines at the end of a run that may be the last data lines before the
// close: full ones, and a short one after them.
std::size_t closetail(const std::vector<DamageWatch::Damage::Line>& lines) {
    const std::size_t n = fulltail(lines);
    if (n > 0 || lines.size() < 2) return n;
    std::size_t m = 0;
    while (m + 1 < lines.size() && lines[lines.size() - 2 - m].full) ++m;
    return m > 0 ? m + 1 : 0;
}

}  // namespace

void DamageWatch::endrun() {
    if (!run_.empty() && (run_.afterdata || run_.afterbegin) && gap_.empty()) {
        const std::size_t n = fullhead(run_.held.lines);
        // The lines of the run after them follow them.
        run_.textafter = n < run_.held.lines.size();
        run_.held.lines.resize(n);
        if (n > 0) gap_ = std::move(run_);
    }
    run_ = Run{};
    wait_ = Wait::none;
}

namespace {

// Well short of a full line: a line of text, when text follows it.
constexpr int kTextShort = 50;

// A header line ("Name: ...") or a mailbox's "From " line: the start of
// another article, not text of this one.
bool articlestart(const char* text, int length) {
    if (length >= 5 && std::equal(text, text + 5, "From ")) return true;
    int k = 0;
    while (k < length && ((text[k] >= 'A' && text[k] <= 'Z') || (text[k] >= 'a' && text[k] <= 'z') ||
                          (text[k] >= '0' && text[k] <= '9') || text[k] == '-'))
        ++k;
    return k > 0 && k < length && text[k] == ':';
}

}  // namespace

void DamageWatch::textafter(const char* text, int length) {
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    if (length == 0 || gap_.held.lines.front().input != input_ || articlestart(text, length)) return;
    gap_.textafter = true;
}

void DamageWatch::confirmgap() {
    // Trailing blanks cannot have been stripped from lines that write 0 as
    // a character other than the blank.
    const bool nostrip = !a_->member[static_cast<unsigned char>(' ')] || zero_ == Zero::kept;
    for (Damage::Line& l : gap_.held.lines)
        if (!(gap_.textafter && nostrip && l.length < kTextShort)) confirmed_.lines.push_back(std::move(l));
    gap_ = Run{};
}

void DamageWatch::newfile(int input) {
    if (!run_.empty()) endrun();
    input_ = input;
    afterdata_ = false;
}

bool DamageWatch::dataafter(int length) {
    // Right before a data line: the whole run when it began right after
    // one, else its lines that begin as full lines do (those before them
    // are text).  A run that waited for the close instead ends first, so
    // that what it leaves waiting for a data line meets this one.
    const bool before = !run_.empty() && wait_ == Wait::none;
    if (!run_.empty() && !before) endrun();
    if (!gap_.empty()) confirmgap();
    if (before) {
        const std::size_t n = run_.held.lines.size();
        confirm(run_, run_.afterdata || run_.afterbegin ? 0 : n - fulltail(run_.held.lines), n);
    }
    run_ = Run{};
    wait_ = Wait::none;
    afterdata_ = true;
    afterbegin_ = false;
    lastfull_ = length;
    return !confirmed_.lines.empty();
}

void DamageWatch::begun() {
    clear();
    zero_ = Zero::unknown;
    a_ = base_;
    afterbegin_ = true;
}

void DamageWatch::use(const LineAlphabet& a) {
    a_ = &a;
    run_ = Run{};
    wait_ = Wait::none;
}

bool DamageWatch::closing() {
    if (!gap_.empty()) confirmgap();
    // Right before the close: as right before a data line, the short line
    // last.
    if (!run_.empty()) {
        const std::size_t n = run_.held.lines.size();
        confirm(run_, run_.afterdata || run_.afterbegin ? 0 : n - closetail(run_.held.lines), n);
    }
    run_ = Run{};
    wait_ = Wait::none;
    afterdata_ = false;
    afterbegin_ = false;
    return !confirmed_.lines.empty();
}

void DamageWatch::heldline(const char* text, int length) {
    const LineFit fit = linefit(*a_, text, length);
    if (fit == LineFit::tooshort || fit == LineFit::toolong) {
        if (!run_.empty() && wait_ != Wait::none) endrun();
        if (run_.empty()) {
            run_.afterdata = afterdata_;
            run_.afterbegin = afterbegin_;
        }
        run_.held.lines.push_back(
            {fit == LineFit::tooshort ? padded(*a_, text, length) : std::string(), input_, text[0] == a_->full, length});
    } else if (!run_.empty() && length == 0) {
        // A terminator of one blank that lost its blank on the way.
        wait_ = Wait::afterempty;
    } else if (!run_.empty() && fit == LineFit::fits && wait_ == Wait::none) {
        // The short last data line may follow the damaged ones.
        wait_ = Wait::aftershort;
    } else if (!run_.empty()) {
        endrun();
    }
    afterdata_ = false;
    afterbegin_ = false;
}

void DamageWatch::fileend() {
    if (!run_.empty()) endrun();
    afterdata_ = false;
    afterbegin_ = false;
}

DamageWatch::Damage DamageWatch::take() {
    Damage d = std::move(confirmed_);
    confirmed_ = Damage{};
    return d;
}

void DamageWatch::clear() {
    run_ = Run{};
    gap_ = Run{};
    confirmed_ = Damage{};
    wait_ = Wait::none;
    afterdata_ = false;
    afterbegin_ = false;
    lastfull_ = 0;
    input_ = 0;
}

}  // namespace zorv
