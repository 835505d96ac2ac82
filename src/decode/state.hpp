// The decoder's state: the input file and its current line, the held line,
// the buffer of decoded bytes; and the record of how each output ended.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "article/article.hpp"
#include "decode/base64/base64.hpp"
#include "decode/binhex/state.hpp"
#include "decode/damage.hpp"
#include "decode/digest/md5.hpp"
#include "decode/evidence.hpp"
#include "decode/mime/body.hpp"
#include "decode/mime/partials.hpp"
#include "decode/mime/reader.hpp"
#include "decode/xx/xx.hpp"
#include "host/files.hpp"

namespace zorv {

// Buffer sizes that behaviour depends on.
inline constexpr int kLineSize = 500;      // inline_ and templine
inline constexpr int kLineLimit = 490;     // a longer line is cut here
inline constexpr int kOutlineSize = 30100; // outline
inline constexpr int kOutlineFlush = 30000;

// The open begin-base64 output's data: its decoder and what its lines
// were like.
struct ArmorLines {
    base64::Decoder b64;
    std::size_t width = 0;    // the length of its first data line
    std::string held;         // a data-shaped line shorter than that, not yet decoded:
                              // the last data line, when the end line follows
    bool textafterheld = false;  // other lines came after the held line
    bool datainfile = false;  // the current input file gave it data lines
    int textafter = 0;        // other lines since this file's last data line
    std::string damage;       // what its lines showed wrong ("" when nothing)
};

// The MIME side of the current input file: its reader sees every line the
// line reader reads, so that boundaries and header blocks are known
// whichever decoder reads the lines.
// The Content-MD5 of the open attachment, checked against the bytes it
// decodes to.  A quoted-printable body is text: its digest may be of its
// canonical form, every line feed as CR LF.
struct Md5Check {
    std::array<unsigned char, 16> expected{};
    digest::Md5 plain;
    digest::Md5 canonical;
    bool text = false;
    unsigned char last = 0;  // the byte before the next ones
    void update(const unsigned char* p, std::size_t n);
    bool matches();
};

struct MimeLines {
    std::optional<mime::Reader> reader;  // for the current input file
    mime::Step step;                     // what the reader made of the line read last
    bool quiet = false;                  // the line read now is the rest of a line it saw
    bool claimed = false;                // the open attachment has its output
    bool fragment = false;               // the file's fragment of a partial message is registered
    std::optional<mime::Body> body;      // the open attachment's decoder
    std::optional<Md5Check> md5;         // its Content-MD5, when it has one
    bool disagree = false;               // the set just completed disagrees on its total
    // Sets joined before a fragment of theirs disagreed with them, each by
    // the files it was joined from.
    std::vector<std::vector<std::string>> spoiled;
    mime::Partials partials;             // fragments of partial messages, for the whole run
    std::vector<std::string> joined;     // a set just completed, to be read as one message
    std::vector<Article> fragments;      // the articles the sets' fragments were found in
    std::unique_ptr<unsigned char[]> buffer;  // decoded bytes waiting to be written
    std::size_t waiting = 0;                  // how many
};

struct Decoder {
    Decoder()
        : inline_(std::make_unique<char[]>(kLineSize)),
          templine(std::make_unique<char[]>(kLineSize)),
          outline(std::make_unique<unsigned char[]>(kOutlineSize)) {}

    std::unique_ptr<host::InFile> ifp;  // the current input file
    Article input;                      // the article it is read for
    bool opened = false;                // some input file could be opened
    std::unique_ptr<char[]> inline_;    // the current line, its line feed included
    int length = 0;                     // characters of the line before its line feed
    bool endfile = false;               // no further line can be read from ifp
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
    // The input file read now is the next part of the posting of the one
    // read before it, as the plan tells (where there is no plan, as when
    // the files are handed in one by one, each is taken to be).
    bool sameposting = true;
    // The alphabet of the open output's data lines, told by the first line
    // after its begin line that is shaped like data (undecided reads as uu).
    xx::Encoding lines = xx::Encoding::undecided;
    ArmorLines armor;
    BinhexLines binhex;
    MimeLines mime;
    int char_length = 0;                // characters that decode() takes from the line
    int count = 0;                      // position in inline_ of the next encoded character
    std::unique_ptr<unsigned char[]> outline;  // decoded bytes waiting to be written
    int pos = 0;                        // bytes waiting in outline
    DamageWatch damage{uualphabet()};   // the open uu or xx output's lines, watched for damaged data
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
    };
    std::string name;            // as opened
    std::string given;           // as the data gave it, before a rule or a question changed it
    std::string encoding;        // the decoder's name ("uu", "xx", "yenc", ...)
    std::string failure;         // the console line that said it could not be created or written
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
};

}  // namespace zorv
