// The output lifecycle: every output file of the run is started at a begin
// line (its name, the questions about it, the file opened and its record
// begun), told each input file read while it is open, and finished in one
// place (closed, reported, its record filed).  The records are the one
// source of truth for what an output proves; every decoder writes through
// this lifecycle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ask/ask.hpp"
#include "decode/state.hpp"
#include "decode/yenc/state.hpp"
#include "host/files.hpp"

namespace zorv {

struct Encoding;

struct Outputs {
    std::unique_ptr<host::OutFile> ofp;  // the open output file (null when it could not be created)
    std::string outfilename;             // its name (8.3, or as typed)
    const Encoding* owner = nullptr;     // the decoder whose data goes into the open output
    // The open output's record, and those of every finished output.
    std::optional<OutputRecord> current;
    std::vector<OutputRecord> finished;
    // The yEnc files, whose outputs stay open beside it.
    yenc::Files yenc;
    // Every input file opened, as it was then.
    std::vector<InputRecord> read;

    // An output is open (begun, not yet finished).
    bool isopen() const { return current.has_value(); }
    // The open output has failed: nothing more is written to it, and its
    // data is passed over up to its end line.
    bool failed() const { return current && current->failed; }
    // Some output of the run could not be created or written.
    bool anyfailed() const;
    // Some output of the run was shown wrong by its evidence: damaged
    // data, or a check that failed.
    bool anywrong() const;
    // Some begin line was taken in this run.
    bool anybegun() const { return current || !finished.empty() || yenc.begun; }
};

// What decoding works on, handed in by the run: where it reports, the
// directory, the decoder's state and the outputs.
struct Decoding {
    Voice& voice;
    host::Dir& dir;
    Decoder& dec;
    Outputs& out;
    bool onefile = false;  // the one-file run: a given-up output names no input read on
    bool logon = false;    // the log is kept: "zorv.log" is one of the run's own files
    bool dosnames = false; // "/8": output names in their 8.3 form, typed names one word
    std::string_view report;  // the report file's name in this directory ("--json=FILE"), "" when none
};

// How an output ended, in one word of the report for scripts ("proven",
// "repaired", "unproven", "damaged", "incomplete", "failed"), read from its
// record.
const char* verdictof(const OutputRecord& o);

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

// The output of a yEnc file: opened as any output (openoutput), then kept
// among the yEnc files; returns its place there.
std::size_t openyenc(Decoding& d, std::string name, std::uint64_t size, const Encoding& by);

// Finishes a yEnc file's output: its length set (a hole at its end stays
// zeros), closed, reported with its check ("The UUDeCoded File is %s" and
// the verdict), and its record filed.
void finishyenc(Decoding& d, yenc::OpenFile& f, OutputEnd how);

// Finishes every yEnc output still open (the run's end).
void finishallyenc(Decoding& d, OutputEnd how);

// The bytes of a yEnc file go to its output by offset; a failed write is
// reported (once) and marks its record failed.
class YencSink final : public yenc::Sink {
public:
    YencSink(Decoding& d, yenc::OpenFile& f) : d_(d), f_(f) {}
    bool write(std::uint64_t offset, const unsigned char* p, std::size_t n) override;

private:
    Decoding& d_;
    yenc::OpenFile& f_;
};

// The current input file goes on with the open output.
void readinginput(Decoding& d);

// n data lines of the current input file went into the open output.
inline void datalines(Decoding& d, int n) {
    if (d.out.current && !d.out.current->inputs.empty()) d.out.current->inputs.back().datalines += n;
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
// Damage found in its data keeps it wrong.
void settlestream(OutputRecord& o);

// Damaged data lines met in the open uu or xx output: `lines` of them,
// `repaired` of those put right (and decoded into it).  Its damage tells
// them in words when it is finished.
inline void damagedlines(Decoding& d, int lines, int repaired) {
    if (!d.out.current) return;
    d.out.current->damagedlines += lines;
    d.out.current->repaired += repaired;
}

// n data lines of the current input file that no output was open for
// (before any begin line, or after an output ended at a line that only
// began with "end").
void straydata(Decoding& d, int n);

// Writes n bytes to the open output straight from `data`, as writeout()
// writes outline.
void writebytes(Decoding& d, const unsigned char* data, std::size_t n);

// Hands what waits in outline to the output file.  Once a write has failed
// the rest of that file is dropped (and reported only the once); while the
// output could not be created there is nothing to write to.
void writeout(Decoding& d);

// Writes out what waits in outline and closes the output file; reports a
// failed write or close.
void closeoutput(Decoding& d);

// Finishes the open output: closes it, reports how it ended (as the place
// that finishes it reports it; known damage in a line of its own right
// after "The UUDeCoded File is %s") and files its record.
void finishoutput(Decoding& d, OutputEnd how);

}  // namespace zorv
