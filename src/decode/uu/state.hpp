// The uu decoder's part of the run: what it keeps from one line to the
// next while an output of uu or xx lines is open (the held line, the
// alphabet of the lines, the damage watch, what it knows of the end line),
// and the tests on the held line.
#pragma once

#include <cstring>
#include <memory>

#include "decode/damage.hpp"
#include "decode/encoding.hpp"
#include "decode/lines.hpp"
#include "decode/output.hpp"
#include "decode/state.hpp"
#include "decode/uu/uu.hpp"
#include "decode/xx/xx.hpp"

namespace zorv {

// How the data lines of an output are read: uu's alphabet and kernel, or
// xx's, chosen once, when the first line shaped like data tells which.
struct LineKind {
    char full;  // the length character of a full data line
    // The class of a line, and the characters its length character calls for.
    LineShape (*classify)(const char* line, int length);
    // The line is a well-formed short data line.
    bool (*shortline)(const char* line, int length);
    // Decodes the full data line in dec.inline_ from dec.count on into
    // dec.outline at dec.pos, moving both on.
    void (*line)(Decoder& dec);
    // The kernel's group decoder and full-line decoder.
    Decoded (*groups)(const char* in, int char_length, unsigned char* out);
    bool (*decodefull)(const char* in, unsigned char* out);
};
// The uu lines (also those of an output whose lines have not told yet).
const LineKind& uukind();
// The xx lines.
const LineKind& xxkind();

struct UuLines final : EncodingState {
    UuLines() : templine(std::make_unique<char[]>(kLineSize)) {}

    std::unique_ptr<char[]> templine;   // the held line
    int t_length = 0;                   // its length
    int temp_char_length = 0;           // its encoded-character count, from its length character
    bool heldwaits = false;             // only empty lines came after the held line so far:
                                        // a terminator or an end line may still take it in
    bool heldunstuffed = false;         // the held line lost the dot a news transport put before it
    bool strayshort = false;            // with no output open, a short data line came, and only
                                        // empty lines after it so far
    bool uuend = false;                 // the end line of the open output has been seen
    // A line that only begins with "end" came after the open output's data:
    // it ends the output unless data lines of it follow, in the same input
    // file or in the next before any start (it was text then).
    bool falseend = false;
    int falseendinput = -1;             // the output's input that held it
    // The alphabet of the open output's data lines, told by the first line
    // after its begin line that is shaped like data (undecided reads as uu).
    xx::Encoding lines = xx::Encoding::undecided;
    LineKind kind = uukind();           // how they are read, chosen with `lines`
    DamageWatch damage{uualphabet()};   // the open output's lines, watched for damaged data

    void newfile(Decoding& d) override;
    bool endlineseen() const override { return uuend; }
    // No end line pending, no line held (a stray short line is forgotten
    // at the next file's start).
    bool idle() const override {
        return !uuend && !falseend && t_length == 0 && (!heldwaits || !kind.shortline(templine.get(), 0));
    }
    bool admits(const EncodingState&) const override { return true; }
    void absorb(EncodingState& ahead, const Absorbing&) override { *this = std::move(static_cast<UuLines&>(ahead)); }
};

// The uu decoder's part of the run.
inline UuLines& uulines(const Decoding& d) { return d.states.of<UuLines>(kUuEncoding); }

// The held line is an end line: it begins with "end".
inline bool heldisend(const UuLines& u) { return u.t_length >= 3 && std::memcmp(u.templine.get(), "end", 3) == 0; }
// The held line is an end line and nothing else.
inline bool heldendonly(const UuLines& u) { return endonly(u.templine.get(), u.t_length); }

}  // namespace zorv
