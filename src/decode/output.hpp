// The output lifecycle: every output file of the run is started at a begin
// line (its name, the questions about it, the file opened and its record
// begun), told each input file read while it is open, and finished in one
// place (closed, reported, its record filed).  The records are the one
// source of truth for what an output proves; every decoder writes through
// this lifecycle.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/ask.hpp"
#include "decode/state.hpp"
#include "host/files.hpp"

namespace zorv {

struct Encoding;
class EncodingStates;

// An output being written: its name, its file, its record and the decoder
// that owns it.  The one being streamed takes its data in order; a parked
// one stays open while its decoder waits for more of its data, which may
// come in any order and in any input file (a yEnc file's parts).
struct OpenOutput {
    std::string outfilename;             // its name (8.3, or as typed)
    std::unique_ptr<host::OutFile> ofp;  // null when it could not be created, or once closed
    // Its record; at its end a copy is filed among the finished records
    // (at `filed`), which its decoder may bring up to date later (an input
    // that arrives after the end and is compared with what was written).
    OutputRecord rec;
    const Encoding* owner = nullptr;     // the decoder whose data goes into it
    bool done = false;                   // finished
    std::size_t filed = 0;               // its record's place among the finished ones, once done
};

struct Outputs {
    // The output being streamed, one at a time (none between outputs);
    // its record is the open output's.
    std::optional<OpenOutput> streamed;
    // The records of every finished output.
    std::vector<OutputRecord> finished;
    // The parked outputs, in the order opened (a deque: each stays where
    // it is as more are added).
    std::deque<OpenOutput> parked;
    // Every input file opened, as it was then.
    std::vector<InputRecord> read;
    // The identities (volume, file) of the run's input files, taken the
    // first time an output's name stands for an existing file, sorted.
    std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> inputids;

    // The streamed output's record (null when none is open).
    OutputRecord* current() { return streamed ? &streamed->rec : nullptr; }
    const OutputRecord* current() const { return streamed ? &streamed->rec : nullptr; }
    // The decoder whose data goes into the streamed output (null when none is open).
    const Encoding* owner() const { return streamed ? streamed->owner : nullptr; }
    // An output is open (begun, not yet finished).
    bool isopen() const { return streamed.has_value(); }
    // The open output has failed: nothing more is written to it, and its
    // data is passed over up to its end line.
    bool failed() const { return streamed && streamed->rec.failed; }
    // Some output of the run could not be created or written.
    bool anyfailed() const;
    // Some output of the run was shown wrong by its evidence: damaged
    // data, or a check that failed.
    bool anywrong() const;
    // Some output was begun in this run.
    bool anybegun() const { return streamed || !finished.empty() || !parked.empty(); }
};

// Where a decoder's bytes go: the output it writes, appended in order (the
// streamed output) or placed by offset (a parked one).  It knows nothing
// of the encoding that decoded them.  A failed write is reported (once)
// and marks the output's record failed; while the output could not be
// created, or once a write has failed, nothing more is written.
class OutputSink {
public:
    // The sink of `out` (null: one that writes nothing).
    OutputSink(Voice& voice, OpenOutput* out) : voice_(voice), out_(out) {}
    // n bytes after those written so far.
    // Its first bytes are kept in its record.
    void append(const unsigned char* p, std::size_t n);
    // The output file's own room for the next bytes (at least `least`,
    // at most host::kSpaceLeast), for a decoder to write into in place of
    // an append(); empty when there is none (then append()).
    std::span<unsigned char> space(std::size_t least);
    // The first n bytes of that room (at p) were filled: as an append().
    void wrote(const unsigned char* p, std::size_t n);
    // n bytes at `offset` (those among its first bytes kept in its
    // record).  False when nothing was written.
    bool writeat(std::uint64_t offset, const unsigned char* p, std::size_t n);

private:
    void failedwrite();
    Voice& voice_;
    OpenOutput* out_;
};

// What decoding works on, handed in by the run: where it reports, the
// directory, the decoder's state and the outputs.
struct Decoding {
    Voice& voice;
    host::Dir& dir;
    Decoder& dec;
    Outputs& out;
    EncodingStates& states;  // each encoding's own part of the run (decode/encoding.hpp)
    bool onefile = false;  // the one-file run: a given-up output names no input read on
    bool logon = false;    // the log is kept: "zorv.log" is one of the run's own files
    bool dosnames = false; // "/8": output names in their 8.3 form, typed names one word
    std::string_view report;  // the report file's name in this directory ("--json=FILE"), "" when none
    // Why a finished output's record does not prove it whole ("" when it
    // does): the rule of the clean-up, handed in by the run, so that the
    // line told when an output is finished says what the clean-up and the
    // exit status go by.  Without it nothing is told.
    std::string (*flaw)(const OutputRecord&) = nullptr;
    // The articles the run reads: no output may be written over their files.
    std::span<const Article> inputs = {};
    // The threads the run may work on ("ZORV_JOBS"), its own among them.
    std::size_t jobs = 1;
};

// How an output ended, in one word of the report for scripts ("proven",
// "repaired", "unproven", "damaged", "incomplete", "failed"), read from its
// record and from why the run's rule of proof leaves it unproven
// (`unproven`, "" when it proves it whole).
const char* verdictof(const OutputRecord& o, const std::string& unproven);

// The output's record of the report for scripts (nothing when no report is
// written), once the run has settled how it ended.
void reportoutput(Decoding& d, const OutputRecord& o, const std::string& unproven);

// The 8.3 form of an output name: the part before the last dot keeps at
// most eight characters (its first and last four when longer), the
// extension at most three, a dot with nothing after it goes, and any
// character but letters, digits, ".", "-" and "#" becomes "_".
struct ShortName {
    std::string name;
    bool shortened = false;  // its length changed (the user is asked then)
};
ShortName shortname(std::string_view name);
// Turns an output name into its 8.3 form.
void truncation(std::string& outfilename);

// Starts an output named `name` (as the encoded data gives it): the name
// as this host holds it (its path dropped; a name that is not safe here
// made safe, and the question about it), or with dosnames its 8.3 form and
// the question about a shortened one; the question about an existing
// file, the file created (the run's own files never are), the record begun
// with the current input file.  A file that cannot be created is reported
// and its data passed over.  `by` is the decoder that writes it.
// `offered`: the name is one the program made up (the data gave none), and
// is asked about as a shortened one is.
void openoutput(Decoding& d, std::string name, const Encoding& by, bool offered = false);

// The naming rules in force and their questions for a name an output is
// to have, as openoutput() applies them (a name made safe, the 8.3 form
// under /8, the question about an existing file): the name settled on is
// left in `outfilename`.  False when no safe name was found (nothing may be
// made under it).
bool settlename(Decoding& d, std::string& outfilename, std::string name, bool offered = false);
// One of the run's own files (the OK list, its scratch file, the log while
// it is kept), which no output may take.
bool isownfile(Decoding& d, const std::string& name);

// The output just opened (openoutput) is parked: it leaves the place of
// the streamed output, which is free again.
OpenOutput& parkoutput(Decoding& d);

// The sink of the output being streamed (one that writes nothing when no
// output is open).
inline OutputSink streamsink(Decoding& d) { return {d.voice, d.out.streamed ? &*d.out.streamed : nullptr}; }

// The sink of a parked output.
inline OutputSink parkedsink(Decoding& d, OpenOutput& o) { return {d.voice, &o}; }

// Closes a parked output's file, first setting its length when one is
// given; a failure (not reported before) is reported and marks it failed.
void closeparked(Decoding& d, OpenOutput& o, std::optional<std::uint64_t> length);

// Files a copy of a parked output's record among the finished ones, ended
// `how` (its place kept in `filed`).
void fileparked(Decoding& d, OpenOutput& o, OutputEnd how);

// The current input file goes on with the open output.
void readinginput(Decoding& d);

// n data lines of the current input file went into the open output.
inline void datalines(Decoding& d, int n) {
    if (d.out.current() && !d.out.current()->inputs.empty()) d.out.current()->inputs.back().datalines += n;
}

// Marks the open output's data as damaged, `what` saying how (the first
// cause given stands): its stream item is shown wrong.
void damaged(Decoding& d, const std::string& what);

// Marks the open output as not proven whole, though nothing shows its data
// damaged: its stream item cannot hold, `why` saying why (the first cause
// given stands).
void unproven(Decoding& d, const std::string& why);
// The stream item of a line-encoded output once it is finished: it holds
// when the output ended with its registered end line, no input file failed
// to open while it was open, every input file read while it was open gave
// it at least one data line, except the file of its begin line and the
// file in which its end line was registered (either may hold nothing
// else), and, read from two files or more, it had some data at all.
// Damage found in its data keeps it wrong; a stream left unproven says why
// in its words ("END line not found", say).
void settlestream(OutputRecord& o);

// Damaged data lines met in the open uu or xx output: `lines` of them,
// `repaired` of those put right (and decoded into it).  Its damage tells
// them in words when it is finished.
inline void damagedlines(Decoding& d, int lines, int repaired) {
    if (!d.out.current()) return;
    d.out.current()->damagedlines += lines;
    d.out.current()->repaired += repaired;
}

// n data lines of the current input file that no output was open for
// (before any begin line, or after an output ended at a line that only
// began with "end").
void straydata(Decoding& d, int n);

// Hands what waits in outline to the streamed output's sink.
inline void writeout(Decoding& d) {
    if (d.dec.pos > 0) streamsink(d).append(d.dec.outline.get(), static_cast<std::size_t>(d.dec.pos));
    d.dec.pos = 0;
}

// Writes out what waits in outline and closes the output file; reports a
// failed write or close.
void closeoutput(Decoding& d);

// Finishes the open output: closes it, reports how it ended (as the place
// that finishes it reports it; known damage, or else whatever keeps its
// record from proving it whole, in a line of its own after "The UUDeCoded
// File is %s") and files its record.
void finishoutput(Decoding& d, OutputEnd how);

}  // namespace zorv
