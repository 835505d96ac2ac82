// The run-wide state: every variable, buffer and file handle that outlives a
// single routine, under one roof.  The routines of the five subsystems work on
// it directly.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/console.hpp"
#include "host/files.hpp"

namespace zorv {

using BOOLEAN = bool;

// Buffer sizes that behaviour depends on.
inline constexpr int kLineSize = 500;      // inline_ and templine
inline constexpr int kLineLimit = 490;     // a longer line is cut here
inline constexpr int kOutlineSize = 30100; // outline
inline constexpr int kOutlineFlush = 30000;

inline constexpr const char* kLogName = "zorv.log";
inline constexpr const char* kOkName = "zorv_ok.log";

// The record of one input file in the ordering step.
struct node {
    std::string subject;   // the Subject text as the part-number parser left it
    std::string filename;  // the input file's name
    std::string datetime;  // what follows "Date:", at most 40 characters
    char duplicated = 0;
    int left = 0;          // part number
    int right = 0;         // part total
};

// Thrown when input has ended at a question that has no safe default; the
// run sequence stops the run without losing or overwriting anything.
struct InputEnded {};

struct Run {
    Run(host::Console& console, host::Keyboard& keyboard, host::Dir& directory)
        : con(console), kbd(keyboard), dir(directory) {}

    // The host: where text goes, where keys come from, where files live.
    host::Console& con;
    host::Keyboard& kbd;
    host::Dir& dir;

    // ---- options and run mode
    BOOLEAN logfile = false;      // "/l"
    BOOLEAN setdelete = false;    // "/d"
    BOOLEAN setoldmethod = false; // "/o"
    BOOLEAN onefile = false;      // the last two arguments are equal

    // ---- name list and name walk (grows as needed; same format)
    std::string namelist;
    int listlength = 0;
    int index = 0;
    std::string filename;
    std::string wildcard;
    std::string tempname1;
    std::string tempname2;
    BOOLEAN firstname = false;
    BOOLEAN allread = false;
    BOOLEAN namefound = false;

    // ---- ordering step (grows with the number of input files)
    std::vector<node*> subject_node;
    std::vector<node*> temp_sub_node;

    // ---- input line and decoding
    std::unique_ptr<host::InFile> ifp;
    std::unique_ptr<char[]> inline_;   // the current line, its line feed included
    int length = 0;
    BOOLEAN endfile = false;
    std::unique_ptr<char[]> templine;  // the held line
    int t_length = 0;
    int temp_char_length = 0;
    int bytes = 0;
    int char_length = 0;
    int temp_length = 0;
    int count = 0;
    std::array<int, 5> word{};
    std::unique_ptr<unsigned char[]> outline;
    int pos = 0;

    // ---- output file
    std::unique_ptr<host::OutFile> ofp;
    std::string outfilename;
    int namelength = 0;
    std::string tempname;
    int dotpos = 0;
    BOOLEAN dotfound = false;
    BOOLEAN found = false;
    BOOLEAN uuend = false;
    BOOLEAN oncebeginfound = false;
    BOOLEAN opened = false;

    // ---- files of the run
    std::unique_ptr<host::OutFile> logfp;     // "zorv.log"
    std::unique_ptr<host::OutFile> deletefp;  // "zorv_ok.log" while it is written
    std::unique_ptr<host::InFile> tempfp;     // existence test of a listed part
    // The listing reads the directory itself, so no scratch listing file is
    // ever opened: nfp stays null.
    std::unique_ptr<host::InFile> nfp;

    // ---- scratch indexes shared by the routines
    int i = 0;
    int j = 0;

    // ---- faults the run met (for the exit status and the clean-up)
    BOOLEAN outputfailed = false;  // an output file could not be created or written
    BOOLEAN filefailed = false;    // the log or the OK list could not be created or written
    BOOLEAN skipping = false;      // the open output failed: data is skipped to its end line
    int exitstatus = 0;
};

// The run sequence: command line, the chosen run, the final report and the
// clean-up.  argv[0] is the program's name.  Returns the exit status.
int main(Run& r, const std::vector<std::string>& argv);

// Set-up of the three heap buffers and the start values.
void setup(Run& r);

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
