// The registry of encodings: the one place that knows every decoder, in the
// order they are asked whether a line starts their data, and the per-file
// decode step that hands each input file to them (decode/encoding.hpp says
// how).  A new encoding is one folder, src/decode/<name>/, defining its
// Encoding, and its line in kEncodings (encodings.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "decode/encoding.hpp"

namespace zorv {

// Every decoder, in the order they are asked.
std::span<const Encoding* const> encodings();

// The part of a run of every encoding that keeps one, made for a new run.
EncodingStates makestates();

// Opens the input file `name` and decodes it: an output carried on from
// the files before goes on, and every start of encoded data in it is taken
// by the decoder of its encoding.
void processfile(Decoding& d, const Article& article);
// Closes the input file read last, which stays open after processfile()
// until the run has given its final report.
void closeinput(Decoder& dec);

// The final report, before the outputs still open are finished: what each
// encoding has to say of the run.
void reportencodings(Decoding& d);

// Finishes every output still open (`how`: open at the final report, or
// stopped): the one being streamed, then what each encoding still holds
// open (its parked outputs).
void finishall(Decoding& d, OutputEnd how);

// Some encoding has seen the end line of its output, and has not yet
// finished that output by it.
bool endlineseen(Decoding& d);

// Some start of encoded data was taken in this run (an output begun, or
// a start whose data no output took).
bool anybegun(Decoding& d);

// What the input file read last left open for the next one to go on with:
// a uu or xx output whose data has not reached its end line, or a yEnc
// part whose file ended inside it (its part number, 0 when its begin line
// gave none, and its size when its place gave one).
struct LeftOpen {
    enum class Kind { none, lines, yenc } kind = Kind::none;
    std::uint64_t part = 0;
    std::optional<std::uint64_t> size;
};
LeftOpen leftopen(const Decoding& d);

}  // namespace zorv
