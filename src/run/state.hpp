// The run-wide state: every variable, buffer and file handle that outlives a
// single routine, grouped by the subsystem that owns it.  The routines of
// the five subsystems work on it directly (r.walk.namelist, r.dec.templine).
//
// Glossary of the terse names:
//   opt.logfile      "/l": the log is kept
//   opt.setdelete    "/d": the decoded parts are deleted without asking
//   opt.setoldmethod "/o": the range method (or the one-file run)
//   opt.onefile      the last two arguments are equal: one file on its own
//   walk             the name list and the walk over it (input file set)
//   dec.inline_      the current input line; dec.templine the held line,
//                    the last line not decoded at once, kept until the next
//                    line shows whether it was a short last data line
//   out.found        a begin line was taken and its output is open; its end
//                    line is not yet handled
//   out.uuend        the open output's end line has been seen
//   out.oncebeginfound  some begin line was taken in this run
//   out.opened       the decode step opened at least one input file
//   files            the log "zorv.log" and the OK list "zorv_ok.log"
#pragma once

#include <string>
#include <vector>

#include "decode/state.hpp"
#include "fileset/state.hpp"
#include "host/console.hpp"
#include "host/files.hpp"
#include "ordering/state.hpp"
#include "report/state.hpp"

namespace zorv {

using BOOLEAN = bool;

// The options of the command line.
struct Options {
    bool logfile = false;       // "/l"
    bool setdelete = false;     // "/d"
    bool setoldmethod = false;  // "/o"
    bool onefile = false;       // the last two arguments are equal
};

// Thrown when input has ended at a question that has no safe default; the
// run sequence stops the run without losing or overwriting anything.
struct InputEnded {};

struct Run {
    // A fresh run, every part at its start value and the buffers allocated.
    Run(host::Console& console, host::Keyboard& keyboard, host::Dir& directory)
        : con(console), kbd(keyboard), dir(directory) {}

    // The host: where text goes, where keys come from, where files live.
    host::Console& con;
    host::Keyboard& kbd;
    host::Dir& dir;

    Options opt;     // command line
    Walk walk;       // input file set
    Decoder dec;     // UU decoding: lines and buffers
    Output out;      // UU decoding: the output files
    RunFiles files;  // reports: the log and the OK list
};

// The run sequence: command line, the chosen run, the final report and the
// clean-up.  argv[0] is the program's name.  Returns the exit status.
int run_program(Run& r, const std::vector<std::string>& argv);

// The start of a list run: the bounds of the walk, the name list, the log
// (with "/l") and the OK list; the ordering step comes next.
void startlistrun(Run& r, std::string last, std::string secondlast);

// The key prompt: waits for a key that, folded to lower case, is one of
// `accepted`, and returns it.  When input has ended, returns `at_end`, or
// stops the run (throws InputEnded) when `at_end` is 0.
char keyprompt(Run& r, const char* accepted, char at_end);

// One typed word (the "Enter File Name: " answer); input that has ended
// stops the run.
std::string readword(Run& r);

void showusage(Run& r);
void showhelp(Run& r);

}  // namespace zorv
