// The run: it owns every part that outlives a single step, grouped by the
// room that works on it, and hands each step the parts it uses.
//
// Glossary of the terse names:
//   opt.logfile      "/l": the log is kept
//   opt.setdelete    "/d": the decoded parts are deleted without asking
//   opt.setoldmethod "/o": the range method (or the one-file run)
//   opt.dosnames     "/8": output names in the 8.3 form, typed names one word
//   opt.onefile      the last two arguments are equal: one file on its own
//   opt.subdirs      "/s": the subdirectories are walked too
//   names, bounds    the name list of the directory and the range walked
//   plan             what the ordering step gave: complete runs, suspects,
//                    the decode order
//   dec.inline_      the current input line
//   states           each encoding's own part of the run (the uu decoder's
//                    held line: the last line not decoded at once, kept
//                    until the next line shows whether it was a short last
//                    data line)
//   out              the outputs: the open one and the records of all
//   files            the OK list "zorv_ok.log" while the run makes it
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ask/ask.hpp"
#include "decode/encodings.hpp"
#include "decode/output.hpp"
#include "decode/state.hpp"
#include "fileset/state.hpp"
#include "host/console.hpp"
#include "host/files.hpp"
#include "ordering/state.hpp"
#include "report/report.hpp"
#include "report/state.hpp"

namespace zorv {

// The options of the command line.
struct Options {
    bool logfile = false;       // "/l"
    bool setdelete = false;     // "/d"
    bool setoldmethod = false;  // "/o"
    bool dosnames = false;      // "/8"
    bool onefile = false;       // the last two arguments are equal
    std::optional<std::string> json;  // "--json=FILE": the report for scripts goes to FILE ("-": standard output)
    bool subdirs = false;       // "/s": the subdirectories too
};

// A posting of fewer bytes than this is decoded by the walk: a thread of
// its own and the words recorded and said again would cost more than its
// decoding (a directory of many small articles would be slower).
inline constexpr std::uint64_t kAheadFrom = std::uint64_t{512} << 10;

struct Run {
    // A fresh run, every part at its start value and the buffers allocated.
    Run(host::Console& console, host::Keyboard& keyboard, host::Dir& directory)
        : voice(console, keyboard), tree(host::serialdir(host::treedir(directory))), dir(*tree) {}

    Voice voice;                      // the console, the keyboard and the log
    std::unique_ptr<host::Dir> tree;  // the directory with its subdirectories
    host::Dir& dir;                   // where files live: names may be paths below it

    Options opt;                          // command line
    std::string pattern;                  // the pattern of a normal run (its last name)
    std::vector<std::string> patterns;    // every name of a normal run given several, as typed
    std::vector<std::string> names;       // input file set: the name list
    Bounds bounds;                        // the name range
    bool walked = false;                  // a list run walked its decode order to the end
    Plan plan;                            // ordering: what the decode step reads
    Decoder dec;                          // UU decoding: lines and buffers
    Outputs out;                          // the outputs and their records
    EncodingStates states = makestates(); // each encoding's own part of the run
    RunFiles files;                       // reports: the OK list
    // "--json=-": standard output, kept for the report by the program
    // before the console was moved to standard error.
    std::unique_ptr<host::OutFile> stdreport;
    std::string reportname;               // the report file's bare name when it is in this directory
    std::string reportpath;               // the report file's path as given, without a leading "./"
    bool outputsreported = false;         // the report's output records are written
    // The threads that decode ("ZORV_JOBS"): with more than one, postings
    // are decoded ahead of the walk on workers (run/ahead.hpp).
    std::size_t jobs = 1;
    std::uint64_t aheadfrom = kAheadFrom;  // the least bytes of a posting decoded ahead

    // The parts the decode step works on.
    Decoding decoding() {
        return Decoding{voice, dir, dec, out, states, opt.onefile, opt.logfile, opt.dosnames, reportname,
                        &recordflaw, plan.decodeorder, jobs};
    }
};

// The run sequence: command line, the chosen run, the final report and the
// clean-up.  argv[0] is the program's name.  Returns the exit status.
int run_program(Run& r, const std::vector<std::string>& argv);

// The start of a list run: the bounds of the walk, the name list, the log
// (with "/l") and the OK list; the ordering step comes next.
bool startlistrun(Run& r, std::string last, std::string secondlast);

// Whether the word is "--json=-" (main moves the console for it).
bool reportonstdout(const std::vector<std::string>& argv);

void showusage(Voice& v);
void showhelp(Voice& v);

}  // namespace zorv
