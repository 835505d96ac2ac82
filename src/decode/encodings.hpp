// The encodings an input file may hold, and the decoder of each.
//
// The per-file decode step (processfile) opens an input file and hands its
// lines on: while an output is open at the start of a file, the decoder
// that owns it goes on with it; otherwise the start search reads the file
// line by line (readline: the line in dec.inline_, dec.length characters),
// and asks each decoder in kEncodings, in order, whether the line starts
// its data.  The first that claims it takes over:
//   - start(d) opens its output through the one output lifecycle
//     (openoutput in decode/output.hpp: naming, questions, the file, the
//     record) and makes itself its owner;
//   - take(d) reads the lines after it (readline, or its own fast path over
//     dec.ifp->ahead()), writes the decoded bytes into dec.outline and
//     through writeout(), counts each file's data lines with datalines(),
//     and finishes the output with finishoutput(), leaving its outcome in
//     the output's record.  It lets go at the end of the file (the output
//     may stay open, to go on in the next input file: processfile tells
//     the lifecycle of each one with readinginput()), or once its output is
//     finished, when it runs the start search again itself and returns
//     whichever decoder claimed the next start (null: none, the file is
//     read to its end).
// A line that no decoder claims is shown to each decoder's passed(), which
// may report it (an end line without its begin line).
//
// A new encoding is one folder, src/decode/<name>/, defining its Encoding,
// and its line in kEncodings (encodings.cpp).
#pragma once

#include <span>

#include "decode/output.hpp"

namespace zorv {

struct Encoding {
    const char* name;
    // Whether the current line starts data of this encoding.
    bool (*claims)(const Decoding& d);
    // Opens the output of the data the current line starts.
    void (*start)(Decoding& d);
    // Takes lines until it lets go (see above).
    const Encoding* (*take)(Decoding& d);
    // A line that the start search passes over; may be null.
    void (*passed)(Decoding& d);
};

// The uu decoder: a begin line starts its data.
extern const Encoding kUuEncoding;
// The begin-base64 form: "begin-base64 MODE NAME" starts it, "====" ends it.
extern const Encoding kArmorEncoding;
// MIME attachments (base64, quoted-printable) and partial messages.
extern const Encoding kMimeEncoding;
// BinHex 4.0: the colon-framed text after a "(This file must be converted"
// line (decode/binhex/).
extern const Encoding kBinhexEncoding;

// After an input file: a fragment in it disagreed with the partial message
// it belongs to, which was joined already; one line each, and the outputs
// read from that message are not proven whole.
void spoiledpartials(Decoding& d);

// At the end of the decoding: the partial messages whose fragments did
// not all come, one line each.
void reportpartials(Decoding& d);

// Every decoder, in the order they are asked.
std::span<const Encoding* const> encodings();

// The start search over the rest of the current input file: the owner of
// an output that is open already, the decoder that claimed a line (its
// output started), or null at the end of the file.
const Encoding* findstart(Decoding& d);

}  // namespace zorv
