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
#include <vector>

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
    std::string outfilename;             // the output's name (8.3, or as typed)
    std::unique_ptr<host::OutFile> ofp;  // null when it could not be created, or once finished
    OutputRecord rec;                    // moves to the finished records at its end
    Assembly assembly;
    // The input files each part was read from (part, file), so that an
    // article whose part went unused is kept.
    std::vector<std::pair<std::size_t, Article>> partinputs;
    bool done = false;                   // finished: verified, or the run ended
    // Its record's place among the finished ones, once it is finished: a
    // copy of a part that comes later is compared with what was written,
    // and its input file added there.
    std::size_t filed = 0;
    bool active = false;                 // among the outputs kept open (Files::active)
    std::vector<std::size_t> movedaway;  // parts that another file's output took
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

// Outputs kept open while they wait for parts, at most: the others are
// parked (their descriptors let go) until their next part comes.
inline constexpr std::size_t kOpenOutputs = 64;

struct Files {
    std::vector<OpenFile> files;
    std::deque<std::size_t> active;  // the files whose outputs are kept open, the longest so first
    std::optional<OpenPart> part;
    std::string spill;  // a line that crossed the end of the reader's buffer
    bool begun = false;  // some yEnc begin line was taken (its part refused or not)
    ByteBuffer pending;  // the open part's decoded bytes not yet handed to its assembly
};

}  // namespace zorv::yenc
