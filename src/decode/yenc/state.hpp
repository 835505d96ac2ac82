// The yEnc decoder's part of the run: every yEnc file that has an output,
// and the part being read.  A yEnc file has one output for all its parts,
// which may come in any order, in any input file, several to a file; its
// output stays open until the file is verified or the run ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decode/encoding.hpp"
#include "decode/output.hpp"
#include "decode/state.hpp"
#include "decode/yenc/assembly.hpp"
#include "decode/yenc/header.hpp"
#include "decode/yenc/lines.hpp"
#include "host/files.hpp"

namespace zorv::yenc {

// Decoded bytes on their way: a buffer that grows to what it is asked to
// hold and is not cleared before it is written into.
struct ByteBuffer {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0, capacity = 0;

    // Room for n more bytes after those held.
    void room(std::size_t n) {
        if (size + n <= capacity) return;
        const std::size_t grown = std::max(size + n, 2 * capacity);
        std::unique_ptr<unsigned char[]> more(new unsigned char[grown]);
        if (size > 0) std::copy(data.get(), data.get() + size, more.get());
        data = std::move(more);
        capacity = grown;
    }
    unsigned char* end() { return data.get() + size; }
};

// One yEnc file of the run and its output.
struct OpenFile {
    std::string name;                    // name= as its begin lines give it
    std::uint64_t size = 0;              // size= as they give it
    OpenOutput* out = nullptr;           // its output, parked among the run's outputs
    Assembly assembly;
    // The input files each part was read from (part, file), so that an
    // article whose part went unused is kept.
    std::vector<std::pair<std::size_t, Article>> partinputs;
    bool active = false;                 // among the outputs kept open (Files::active)
    std::vector<std::size_t> movedaway;  // parts that another file's output took
    // The posting its first part came from (Decoder::posting), and whether
    // that part had a range (a part of a multi-part file): parts of other
    // names and sizes from that posting may join it then, as long as no
    // part came to it by its own name and size (a file those name).
    std::size_t posting = Decoder::kNoPosting;
    bool ranged = false;
    bool byname = false;
};

// The part being read, from its begin line to its end line.
struct OpenPart {
    BeginLine begin;
    bool placed = false;        // its place is known (the =ypart line came, or none was due)
    bool refused = false;       // its lines are passed over up to its end line
    std::size_t file = 0;       // its file among Files::files (once placed and not refused)
    std::size_t part = 0;       // its part in that file's assembly
    LineDecoder lines;
    bool newinput = false;      // it goes on in an input file that has given it nothing yet
    bool carried = false;       // it went on from the input file of its begin line
};

// Outputs kept open while they wait for parts, at most: the others let go
// of their descriptors (host::OutFile::park) until their next part comes.
inline constexpr std::size_t kOpenOutputs = 64;

// The yEnc decoder's part of the run.
struct Files final : EncodingState {
    std::vector<OpenFile> files;
    std::deque<std::size_t> active;  // the files whose outputs are kept open, the longest so first
    std::optional<OpenPart> part;
    std::string spill;  // a line that crossed the end of the reader's buffer
    bool begun_ = false;  // some yEnc begin line was taken (its part refused or not)
    ByteBuffer pending;  // the open part's decoded bytes not yet handed to its assembly

    // A part left open at the end of an input file goes on in the next.
    bool carries() const override { return part.has_value(); }
    bool begun() const override { return begun_; }
    std::optional<CutPart> cutpart() const override {
        if (!part || !part->newinput || !part->placed || part->refused) return std::nullopt;
        return CutPart{part->begin.part.value_or(0), files[part->file].assembly.parts()[part->part].length};
    }
    // Every yEnc output still open is finished (finishall).
    void end(Decoding& d, OutputEnd how) override;
    // No part being read, every file's output finished.
    bool idle() const override;
    // No file of the same name: a part of it would have joined that file.
    bool admits(const EncodingState& ahead) const override;
    // Its files come after this state's, their outputs where they stand now.
    void absorb(EncodingState& ahead, const Absorbing& how) override;
};

}  // namespace zorv::yenc

namespace zorv {

extern const Encoding kYencEncoding;

namespace yenc {
// The yEnc decoder's part of the run d works on.
inline Files& state(Decoding& d) { return d.states.of<Files>(kYencEncoding); }
}  // namespace yenc


// The output of a yEnc file: opened as any output (openoutput), then kept
// among the yEnc files; returns its place there.
std::size_t openyenc(Decoding& d, std::string name, std::uint64_t size, const Encoding& by);

// Finishes a yEnc file's output: its length set (a hole at its end stays
// zeros), closed, reported with its check ("The UUDeCoded File is %s" and
// the verdict), and its record filed.
void finishyenc(Decoding& d, yenc::OpenFile& f, OutputEnd how);

// The yEnc file's output is written now: it is kept open, and the one kept
// open longest lets go of its descriptor when more than kOpenOutputs are.
void yencinuse(Decoding& d, std::size_t k);

// The input files of a yEnc output whose parts went unused are marked so.
void markunused(yenc::OpenFile& f);

// A finished yEnc output read a copy of a part since: its filed record
// takes the input files as they stand now.
void refileyenc(Decoding& d, yenc::OpenFile& f);

// Finishes every yEnc output still open (the run's end).
void finishallyenc(Decoding& d, OutputEnd how);

// The bytes of a yEnc file go to its output by offset (its parked sink).
class YencSink final : public yenc::Sink {
public:
    YencSink(Decoding& d, yenc::OpenFile& f) : d_(d), f_(f) {}
    bool write(std::uint64_t offset, const unsigned char* p, std::size_t n) override {
        return parkedsink(d_, *f_.out).writeat(offset, p, n);
    }

private:
    Decoding& d_;
    yenc::OpenFile& f_;
};

}  // namespace zorv
