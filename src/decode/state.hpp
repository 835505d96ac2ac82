// The decoder's state: the input file and its current line, the held line,
// the buffer of decoded bytes; and the record of how each output ended.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/files.hpp"

namespace zorv {

// Buffer sizes that behaviour depends on.
inline constexpr int kLineSize = 500;      // inline_ and templine
inline constexpr int kLineLimit = 490;     // a longer line is cut here
inline constexpr int kOutlineSize = 30100; // outline
inline constexpr int kOutlineFlush = 30000;

struct Decoder {
    Decoder()
        : inline_(std::make_unique<char[]>(kLineSize)),
          templine(std::make_unique<char[]>(kLineSize)),
          outline(std::make_unique<unsigned char[]>(kOutlineSize)) {}

    std::unique_ptr<host::InFile> ifp;  // the current input file
    std::string input;                  // its name
    bool opened = false;                // some input file could be opened
    std::unique_ptr<char[]> inline_;    // the current line, its line feed included
    int length = 0;                     // characters of the line before its line feed
    bool endfile = false;               // no further line can be read from ifp
    std::unique_ptr<char[]> templine;   // the held line
    int t_length = 0;                   // its length
    int temp_char_length = 0;           // its encoded-character count, from its length character
    bool heldwaits = false;             // only empty lines came after the held line so far:
                                        // a terminator or an end line may still take it in
    bool uuend = false;                 // the end line of the open output has been seen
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
        std::string filename;
        int datalines = 0;  // data lines of this file decoded into the output
    };
    std::string name;            // as opened
    std::vector<Input> inputs;   // in the order read; the begin line's file first
    int endinput = -1;           // the input in which its end line was registered (-1: none)
    bool failed = false;         // it could not be created or written: its data is passed over
    std::optional<OutputEnd> how;  // set once it is finished
};

}  // namespace zorv
