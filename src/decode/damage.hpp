// Damaged data lines: how a line of a line encoding (uu, or xx in its own
// alphabet) is told apart from text when it is not a data line as it
// stands, what can be put right in it, and the watch that the decode loop
// keeps over the lines an open output takes.
//
// A data line is its length character (the count of bytes it carries, 1
// to 45) and the encoded characters for that count.  A line whose first
// character is such a count and whose characters are all of the alphabet,
// but whose length does not fit the count, is data-shaped: a data line
// that lost characters on the way (a transport that strips trailing
// blanks, a character dropped) or gained some, or a text line that
// happens to look like one.  Text is told from damage by where it stands,
// in a run of such lines (no empty line, no other text among them):
//   - right after a data line of the open output (or its begin line), the
//     run is damage when the data goes on right after it: a data line, or
//     the close of the data (a terminator or an end line, after at most a
//     short data line and empty lines, as the short last line is taken in);
//   - lines that begin as full lines do are damage right before a data
//     line or the close too (the first lines of a part), and, right after
//     a data line or the begin line, when the output takes a data line
//     again or closes after text or empty lines, in this input file or a
//     later one (the last lines of a part, before its signature, or where
//     the part was cut).
// Anything else that stands there (headers, text before the first data
// line of a part, signatures, a text line before the terminator) is text.
// So is a line at the end of a part that begins as a full line does but is
// well short of one (under 50 characters, "MORE IN PART 2"), when more
// lines that are no data follow it in the same input file (a signature, a
// note) and the output's data lines write the value 0 as a character that
// no transport strips (a backquote; any xx line): a line cut by the end of
// its article, one close to full length, or one that may have lost
// trailing blanks stays damage.
//
// A damaged line that lacks only trailing characters is padded with the
// alphabet's zero character to the length its count calls for: a line
// whose trailing blanks were stripped comes back byte for byte, and a line
// that lost a character elsewhere at least keeps the offsets of everything
// after it.  A line that is too long is not repaired (it is passed over).
//
// Needs nothing but the standard library.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorv {

// What the rules need of a line encoding's alphabet.
struct LineAlphabet {
    std::array<bool, 256> member{};         // the code is one of the alphabet's 64 characters
    std::array<std::int16_t, 256> bytes{};  // the byte count a length character stands for (below 1: none)
    char full = 0;                          // the length character of a full line (45 bytes)
    char zero = 0;                          // a character that stands for the value 0
};

// The uu alphabet: blank to backquote; a length character counts its code
// less 32; zero is the blank.
constexpr LineAlphabet makeuualphabet() {
    LineAlphabet a;
    for (int c = 0; c < 256; ++c) {
        a.member[static_cast<std::size_t>(c)] = c >= ' ' && c <= '`';
        a.bytes[static_cast<std::size_t>(c)] = static_cast<std::int16_t>((c < 128 ? c : c - 256) - 32);
    }
    a.full = 'M';
    a.zero = ' ';
    return a;
}
inline constexpr LineAlphabet kUuAlphabet = makeuualphabet();
inline const LineAlphabet& uualphabet() { return kUuAlphabet; }

// The encoded characters that a byte count takes: four for three, and a
// part group for the rest.
constexpr int encodedchars(int bytes) { return bytes * 4 / 3 + (bytes * 4 % 3 != 0 ? 1 : 0); }

// The line's first character is a byte count of a data line (1 to 45).
inline bool countfirst(const LineAlphabet& a, const char* line, int length) {
    if (length < 1) return false;
    const int bytes = a.bytes[static_cast<unsigned char>(line[0])];
    return bytes >= 1 && bytes <= 45;
}

// How a line (`length` characters, its line end not counted) stands to the
// length its first character calls for.
enum class LineFit {
    fits,      // a data line: the characters after the count at least as many as
               // it needs and at most one more than its whole groups take
    tooshort,  // data-shaped, fewer characters than the count needs
    toolong,   // data-shaped, more than one beyond its whole groups
    text,      // not data-shaped: no count as first character, or a character
               // outside the alphabet
};
LineFit linefit(const LineAlphabet& a, const char* line, int length);

// A line that fits or is too short, padded: its count and exactly the
// characters that count needs, the missing ones as the zero character.
std::string padded(const LineAlphabet& a, const char* line, int length);

// A held line that begins with two dots, in an output that has taken a
// full data line, and that is a short data line once one dot is dropped:
// the dot that the news transport put before a line beginning with one (a
// wire-format dump).  It is one when, as it stands, it does not fit, or
// when it has one character more than its whole groups take while the
// output's last full line had no extra character (`lastfull`: the length
// of that line, 0 when there was none).  An encoder that adds a character
// to its lines adds it to every line.
bool stuffedline(const LineAlphabet& a, const char* line, int length, int lastfull);
inline bool dotstuffed(const LineAlphabet& a, const char* line, int length, int lastfull) {
    return length >= 3 && line[0] == '.' && line[1] == '.' && stuffedline(a, line, length, lastfull);
}

// The parts of an output that were cut short: posters split the encoded
// lines into parts of equal size, so every part but the first and the
// last gives as many data lines as the others.  A middle part that gives
// fewer than 90% of the most that the first part or another middle part
// gave was cut, or saved in two pieces.  `datalines`: what each input file
// of the output gave, in order; the last part is the last that gave any.
int partscutshort(std::span<const int> datalines);

// The watch over the lines an open output takes, in the order it takes
// them (see the top of this file).  The loop tells it every line it takes
// while the output is open; lines the watch holds back as perhaps damaged
// are handed over by take() once they are known to be damage.
class DamageWatch {
public:
    // `a`: the alphabet of the data lines, until use() tells another.
    explicit DamageWatch(const LineAlphabet& a) : base_(&a), a_(&a) {}

    // Lines known to be damage.
    struct Damage {
        struct Line {
            std::string padded;  // the line put right; empty when it was too long
            int input;           // the input file it stood in (as newfile() numbered it)
            bool full;           // it begins as a full line does
            int length = 0;      // its characters as it stood
        };
        std::vector<Line> lines;  // in their order
    };

    // The output goes on in a new input file, numbered `input`.
    void newfile(int input);
    // A data line of `length` characters is taken.  True: lines held back
    // before it are damage, to be taken (and decoded) first.
    bool data(int length) {
        if (run_.empty() && gap_.empty()) {
            afterdata_ = true;
            afterbegin_ = false;
            lastfull_ = length;
            return false;
        }
        return dataafter(length);
    }
    // The output begins (at its begin line); its lines are of the first
    // alphabet until use() tells another.
    void begun();
    // The output's data lines are of alphabet `a` (told by its first data
    // line): nothing held back so far counts.
    void use(const LineAlphabet& a);
    const LineAlphabet& alphabet() const { return *a_; }
    // The data closes: a terminator or an end line.  True as for data().
    bool closing();
    // Any other line of the open output, as it stands.
    void line(const char* text, int length) {
        // Most such lines are text while nothing is held back.  Away from
        // the data, a line that does not begin as a full line does is never
        // damage where a run would begin (headers, text before the data).
        if (run_.empty() && (!countfirst(*a_, text, length) || (!afterdata_ && !afterbegin_ && text[0] != a_->full))) {
            afterdata_ = afterbegin_ = false;
        } else {
            heldline(text, length);
        }
        if (!gap_.empty()) textafter(text, length);
    }
    // How the output's data lines write the value 0, as far as they showed
    // it: zeros() looks at a data line until it is known.  An alphabet
    // without the blank (xx) has nothing to show: no line of it can have
    // lost trailing blanks, so its lines are not looked at.
    bool zerosknown() const { return zero_ != Zero::unknown || !a_->member[static_cast<unsigned char>(' ')]; }
    void zeros(const char* text, int length) {
        for (int k = 1; k < length && zero_ == Zero::unknown; ++k) {
            if (text[k] == ' ') zero_ = Zero::blank;
            if (text[k] == '`') zero_ = Zero::kept;
        }
    }
    // The input file has no further line.
    void fileend();
    // The held-back lines known to be damage.
    Damage take();
    // The output ends, or a new one begins: nothing held back.
    void clear();

    // The length of the output's last full data line (0: none yet).
    int lastfull() const { return lastfull_; }
    // Full data lines were taken without the watch being told one by one
    // (the bulk path); the last of them was `length` characters long.
    void sawdata(int length) {
        afterdata_ = true;
        lastfull_ = length;
    }

private:
    // A run of data-shaped lines, or the lines it left waiting.
    struct Run {
        Damage held;
        bool afterdata = false;   // it began right after a data line
        bool afterbegin = false;  // it began right after the begin line
        bool textafter = false;   // lines that are no data followed it in its input file
        bool empty() const { return held.lines.empty(); }
    };
    enum class Wait { none, aftershort, afterempty };
    enum class Zero { unknown, blank, kept };
    // A line that follows the run waiting for the next data line.
    void textafter(const char* text, int length);
    // That run's lines are damage, but for those that are text after all
    // (see the top of this file).
    void confirmgap();
    void heldline(const char* text, int length);
    bool dataafter(int length);
    // The run ends without the data going on right after it: its lines
    // that begin as full lines do, right after the data line before it,
    // wait for the output's next data line; the rest goes.
    void endrun();
    // Lines [from, to) of a run are damage.
    void confirm(Run& r, std::size_t from, std::size_t to);

    const LineAlphabet* base_;
    const LineAlphabet* a_;
    int input_ = 0;
    bool afterdata_ = false;  // the line taken last was a data line, in this input file
    bool afterbegin_ = false; // no line was taken since the begin line
    int lastfull_ = 0;
    Zero zero_ = Zero::unknown;
    Run run_;                 // the current run
    Wait wait_ = Wait::none;  // what came after it that may still lead to the close
    Run gap_;                 // a run that waits for the output's next data line
    Damage confirmed_;        // known damage, not yet taken
};

}  // namespace zorv
