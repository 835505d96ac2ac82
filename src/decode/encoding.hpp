// What an encoding is to the decode step: the hooks the registry
// (decode/encodings.hpp) calls, and the part of the run an encoding keeps
// for itself.  Every decoder's folder defines one Encoding; nothing but the
// registry names them all.
//
// The per-file decode step (processfile) opens an input file and hands its
// lines on: while an output is open at the start of a file, the decoder
// that owns it goes on with it (and an encoding whose state carries data
// over from the file before is handed the file first); otherwise the start
// search reads the file line by line (readline: the line in dec.inline_,
// dec.length characters), and asks each decoder, in the registry's order,
// whether the line starts its data.  The first that claims it takes over:
//   - start(d) opens its output through the one output lifecycle
//     (openoutput in decode/output.hpp: naming, questions, the file, the
//     record) and makes itself its owner;
//   - take(d) reads the lines after it (readline, or its own fast path over
//     dec.ifp->ahead()), writes the decoded bytes to the output's sink
//     (streamsink: straight, or from dec.outline by writeout()), counts each file's data lines with datalines(),
//     and finishes the output with finishoutput(), leaving its outcome in
//     the output's record.  It lets go at the end of the file (the output
//     may stay open, to go on in the next input file: processfile tells
//     the lifecycle of each one with readinginput()), or once its output is
//     finished, when it runs the start search again itself (findstart) and
//     returns whichever decoder claimed the next start (null: none, the
//     file is read to its end).
// A line that no decoder claims is shown to each decoder's passed(), which
// may report it (an end line without its begin line).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <memory>
#include <utility>
#include <vector>

#include "decode/state.hpp"

namespace zorv {

struct Decoding;  // what decoding works on (decode/output.hpp)

// An encoding's own part of a run, made when the run starts and kept to
// its end: what it carries from one input file to the next.
class EncodingState {
public:
    virtual ~EncodingState() = default;
    // A new input file was opened; none of its lines has been read.
    virtual void newfile(Decoding&) {}
    // The input file has been read to its end.
    virtual void filedone(Decoding&) {}
    // Data of this encoding left open at the end of the file before goes
    // on in the next one: the start search hands the file to it first.
    virtual bool carries() const { return false; }
    // Data of its own that it is ready to take waits for the end of the
    // output open now: a start it claims does not end that output.
    virtual bool waits() const { return false; }
    // Some start of its data was taken in this run.
    virtual bool begun() const { return false; }
    // A part of its data whose input file ended inside it, so that the
    // rest may be looked for in a file of its own: its part number (0 when
    // none was given) and its size, when known.
    struct CutPart {
        std::uint64_t part = 0;
        std::optional<std::uint64_t> size;
    };
    virtual std::optional<CutPart> cutpart() const { return std::nullopt; }
    // The end line of the output it streams has been seen, and that output
    // is not yet finished by it.
    virtual bool endlineseen() const { return false; }
    // The final report, before the outputs still open are finished: what
    // it has to say of the run (data it could not decode, say).
    virtual void report(Decoding&) {}
    // The run ends (`how`: open at the final report, or stopped): what it
    // still holds open is finished.
    virtual void end(Decoding&, OutputEnd) {}
};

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
    // The output it owns is about to be finished (closed, reported and
    // filed): what it found wrong is put on the record, and how it ended
    // may be settled otherwise (`how`); may be null.
    void (*finishing)(Decoding& d, OutputEnd& how) = nullptr;
    // Makes its part of a run; null when it keeps none.
    std::unique_ptr<EncodingState> (*makestate)() = nullptr;
    // The first character of every line it claims, when its claim goes by
    // the line's own first characters ('\0': any line, by its state): the
    // claim is not asked of a line that begins otherwise.
    char lead = '\0';
};

// The part of the run of every encoding that keeps one.
class EncodingStates {
public:
    void add(const Encoding& e, std::unique_ptr<EncodingState> s) { all_.emplace_back(&e, std::move(s)); }
    // The state of `e`, as the type it made (which must be S).
    template <class S>
    S& of(const Encoding& e) {
        for (auto& [k, s] : all_)
            if (k == &e) return static_cast<S&>(*s);
        std::abort();  // every encoding that keeps a state has it from the run's start
    }
    template <class S>
    const S& of(const Encoding& e) const {
        for (const auto& [k, s] : all_)
            if (k == &e) return static_cast<const S&>(*s);
        std::abort();
    }
    // The state of `e` (null when it keeps none).
    EncodingState* find(const Encoding& e) {
        for (auto& [k, s] : all_)
            if (k == &e) return s.get();
        return nullptr;
    }
    // Each state, with its encoding.
    auto begin() { return all_.begin(); }
    auto end() { return all_.end(); }

private:
    std::vector<std::pair<const Encoding*, std::unique_ptr<EncodingState>>> all_;
};

// The start search over the rest of the current input file (the
// registry's): the owner of an output that is open already, the encoding
// whose data goes on from the file before, the decoder that claimed a line
// (its output started), or null at the end of the file.
const Encoding* findstart(Decoding& d);

// The first decoder that claims the current line (not started), or null;
// `besides` (when given) is not asked.
const Encoding* claimant(const Decoding& d, const Encoding* besides = nullptr);

// Another decoder than `owner`, whose output is open, that claims the
// current line, a start that ends that output (one whose claim waits for
// the output's end does not count); null when none does.
const Encoding* interrupter(const Decoding& d, const Encoding& owner);

// The encoding whose data left open goes on where the reading goes on
// (null: none).
const Encoding* carrier(const Decoding& d);

}  // namespace zorv
