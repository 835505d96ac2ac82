// Damaged data lines: the line tests, the repairs and the watch.
#include "decode/damage.hpp"

#include <algorithm>

namespace zorv {

namespace {

constexpr int kFullBytes = 45;

LineAlphabet makeuu() {
    LineAlphabet a;
    for (int c = 0; c < 256; ++c) {
        a.member[static_cast<std::size_t>(c)] = c >= ' ' && c <= '`';
        a.bytes[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(static_cast<signed char>(c) - 32);
    }
    a.full = 'M';
    a.zero = ' ';
    return a;
}

int countof(const LineAlphabet& a, char first) { return a.bytes[static_cast<unsigned char>(first)]; }

// The characters after the count that a line of `bytes` may have at most
// and still be a data line: its whole groups, and one more.
int mostchars(int bytes) { return 4 * ((bytes + 2) / 3) + 1; }

}  // namespace

const LineAlphabet& uualphabet() {
    static const LineAlphabet a = makeuu();
    return a;
}

LineFit linefit(const LineAlphabet& a, const char* line, int length) {
    if (length < 1) return LineFit::text;
    const int bytes = countof(a, line[0]);
    if (bytes < 1 || bytes > kFullBytes) return LineFit::text;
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

bool dotstuffed(const LineAlphabet& a, const char* line, int length, int lastfull) {
    if (lastfull == 0 || length < 3 || line[0] != '.' || line[1] != '.') return false;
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

void DamageWatch::confirm(Run& r) {
    for (Damage::Line& l : r.held.lines) confirmed_.lines.push_back(std::move(l));
    r = Run{};
}

void DamageWatch::endrun() {
    if (!run_.empty() && run_.afterdata && run_.allfull && gap_.empty()) gap_ = std::move(run_);
    run_ = Run{};
    wait_ = Wait::none;
}

void DamageWatch::newfile(int input) {
    if (!run_.empty()) endrun();
    input_ = input;
    afterdata_ = false;
}

bool DamageWatch::data(int length) {
    // What stands right before this line and may be damage; a run that
    // cannot be is ended first, so that one after a data line still waits
    // for this one.
    const bool before = !run_.empty() && wait_ == Wait::none && (run_.afterdata || run_.allfull);
    if (!run_.empty() && !before) endrun();
    if (!gap_.empty()) confirm(gap_);
    if (before) confirm(run_);
    run_ = Run{};
    wait_ = Wait::none;
    afterdata_ = true;
    lastfull_ = length;
    return !confirmed_.lines.empty();
}

bool DamageWatch::closing() {
    if (!run_.empty() && (run_.afterdata || run_.allfull)) confirm(run_);
    // The data closes: what waited for more data was text.
    run_ = Run{};
    gap_ = Run{};
    wait_ = Wait::none;
    afterdata_ = false;
    return !confirmed_.lines.empty();
}

void DamageWatch::line(const char* text, int length) {
    const LineFit fit = linefit(*a_, text, length);
    if (fit == LineFit::tooshort || fit == LineFit::toolong) {
        if (!run_.empty() && wait_ != Wait::none) endrun();
        if (run_.empty()) run_.afterdata = afterdata_;
        run_.held.lines.push_back({fit == LineFit::tooshort ? padded(*a_, text, length) : std::string(), input_});
        run_.allfull = run_.allfull && text[0] == a_->full;
        // A run that began after text, of lines that do not all begin as
        // full lines do, can never be damage.
        if (!run_.afterdata && !run_.allfull) run_ = Run{};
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
}

void DamageWatch::fileend() {
    if (!run_.empty()) endrun();
    afterdata_ = false;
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
    lastfull_ = 0;
    input_ = 0;
}

}  // namespace zorv
