// The decoder's state: the input file and its current line, the buffer of
// decoded bytes; and the record of how each output ended.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "article/article.hpp"
#include "decode/damage.hpp"
#include "decode/evidence.hpp"
#include "host/files.hpp"

namespace zorv {

// Buffer sizes that behaviour depends on.
inline constexpr int kLineSize = 500;      // inline_ and the uu decoder's held line
inline constexpr int kLineLimit = 490;     // a longer line is cut here
inline constexpr int kOutlineSize = 30100; // outline
inline constexpr int kOutlineFlush = 30000;

struct Decoder;

// What watches every line the line reader reads, whichever decoder reads
// it (the MIME reader, which must know boundaries and header blocks).
class LineWatcher {
public:
    // The line just read (dec.inline_, dec.length characters).
    virtual void line(const Decoder& dec) = 0;

protected:
    ~LineWatcher() = default;
};

struct Decoder {
    Decoder()
        : inline_(std::make_unique<char[]>(kLineSize)),
          outline(std::make_unique<unsigned char[]>(kOutlineSize)) {}

    std::unique_ptr<host::InFile> ifp;  // the current input file
    Article input;                      // the article it is read for
    // The files of several articles that changed after their articles were
    // found (said once each).
    std::vector<std::string> changedfiles;
    bool opened = false;                // some input file could be opened
    std::uint64_t shortby = 0;          // bytes a part read from the current input came short
                                        // of its range by (its check failed so)
    std::unique_ptr<char[]> inline_;    // the current line, its line feed included
    int length = 0;                     // characters of the line before its line feed
    bool endfile = false;               // no further line can be read from ifp
    // The input file read now is the next part of the posting of the one
    // read before it, as the plan tells (where there is no plan, as when
    // the files are handed in one by one, each is taken to be).
    bool sameposting = true;
    // The posting (the plan's run of articles by subject) that the input
    // file read now belongs to; kNoPosting where none does (a suspect, or
    // files handed in one by one).
    static constexpr std::size_t kNoPosting = static_cast<std::size_t>(-1);
    std::size_t posting = kNoPosting;
    // The input file read now is taken as the rest of the part that the
    // one before left open (a part saved in two files).
    bool joining = false;
    // The input file read now is one of several copies of a part, and
    // another copy as clean gave other bytes.
    bool copiesdiffer = false;
    LineWatcher* watcher = nullptr;     // sees every line read (null: none does)
    int char_length = 0;                // characters that decode() takes from the line
    int count = 0;                      // position in inline_ of the next encoded character
    std::unique_ptr<unsigned char[]> outline;  // decoded bytes waiting to be written
    int pos = 0;                        // bytes waiting in outline
};

// How an output file ended.
enum class OutputEnd {
    endline,   // its end line was registered
    givenup,   // a begin line came before its end line
    open,      // still open at the final report
    stopped,   // the run was stopped (input ended at a question)
};

// One output file of the run: opened at a begin line, told each input file
// read while it was open, finished in one place.
struct OutputRecord {
    struct Input {
        Article article;
        int datalines = 0;  // data lines of this file decoded into the output
        bool joined = false;  // it was taken as the rest of the part of the input before it
        bool differs = false; // it is one of copies of a part that differ, all clean
        // Some of its data was left unused (a yEnc copy that failed its
        // check, or that differs from what was written): it proves nothing.
        bool unused = false;
    };
    std::string name;            // as opened
    std::string given;           // as the data gave it, before a rule or a question changed it
    std::string encoding;        // the decoder's name ("uu", "xx", "yenc", ...)
    std::string failure;         // the console line that said it could not be created or written
    std::string reason;          // the console line that tells how it ended (the report for scripts)
    std::vector<Input> inputs;   // in the order read; the begin line's file first
    int endinput = -1;           // the input in which its end line was registered (-1: none)
    bool failed = false;         // it could not be created or written: its data is passed over
    // What its bytes prove (decode/evidence.hpp): the one thing that says
    // whether it is whole.  Damage found in its data, told in a few words,
    // is its stream item shown wrong.
    EvidenceList evidence;
    // The damaged data lines of a uu or xx output (decode/damage.hpp),
    // which its damage tells in words.
    int damagedlines = 0;        // damaged data lines that went into it, or were passed over
    int repaired = 0;            // of them, those put right (padded, or a stuffed dot dropped)
    int cutshort = 0;            // middle parts that gave clearly fewer data lines than the others
    std::optional<OutputEnd> how;  // set once it is finished
    bool created = false;        // its file was made (it replaced whatever stood at its name)
    bool missedinput = false;    // an input file could not be opened while it was open
    // A line told, when it was finished, why it is not proven whole
    // (damaged data, a failed check, what its record lacks): what shows
    // only later is told at the end of the run.
    bool told = false;
    // Its first bytes as written (up to 8): a PAR2 file among the outputs
    // is told by them without opening the others.
    std::string lead;
};

// One article the decode step opened, in the order opened.
struct InputRecord {
    Article article;
    std::optional<host::FileStamp> stamp;  // its file as it was when opened
    // Data lines found in it that went into no output: after an output had
    // ended (at a false end line) or before any begin line.
    int straylines = 0;
    // Begin lines found in it that no output read (one that no decoder
    // could take): the data after them went nowhere.
    int unreadbegins = 0;
    bool par2 = false;  // its file begins as a PAR2 file does
};

}  // namespace zorv
