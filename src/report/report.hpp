// The log file, the OK list and the deletion of decoded parts.
#pragma once

#include <string>
#include <vector>

#include "ask/ask.hpp"
#include "decode/state.hpp"
#include "host/files.hpp"
#include "ordering/state.hpp"
#include "report/state.hpp"

namespace zorv {

// Creates (empties) "zorv.log" and writes its heading.
void openlogfile(Voice& v, host::Dir& dir);

// Closes the log after its end line (the final report's last steps).
void closelogfile(Voice& v);

// Starts the OK list: a scratch list left by a run that was cut short
// goes, the scratch file that becomes the new list is opened, and
// "zorv_ok.log" is emptied, so that no list of an earlier run is left for
// a later "/r".  A "zorv_ok.log" that cannot be emptied (a read-only one)
// is replaced by an empty list the way the list is published at the end.
// False, with "Could not Create zorv_ok.log!", when none of it can be
// done: the run must not go on, and nothing has been changed.
bool openoklist(Voice& v, host::Dir& dir, RunFiles& files);

// The "/r" option: the deletion of the parts named in the OK list
// "zorv_ok.log" that an earlier run left, then of the list.
void removelater(Voice& v, host::Dir& dir);

// An output was decoded completely: a yEnc output when its check proved it
// whole; any other when it ended with its registered end line,
// did not fail, and every input file read while it was open gave it at
// least one data line, except the file of its begin line and the file in
// which its end line was registered (either may hold nothing else).
bool decodedcompletely(const OutputRecord& o);

// What the clean-up may do with the parts of the plan's complete runs.
struct PartsVerdict {
    // The parts that may be deleted, in plan order: each was read by some
    // output, every output that read it was decoded completely, and no
    // output was written to its name (letter case ignored as the file system does).
    std::vector<std::string> remove;
    // The other parts of complete runs, in plan order.
    std::vector<std::string> keep;
    // Some output failed: no part is deleted, now or by a later "/r" (every
    // part is kept).
    bool outputfailed = false;
};
// The one place that reads the output records for the clean-up.
PartsVerdict decideparts(const Plan& plan, const std::vector<OutputRecord>& outputs);

// What the clean-up works on.
struct CleanupInput {
    Voice& voice;
    host::Dir& dir;
    RunFiles& files;
    const Plan& plan;
    const std::vector<OutputRecord>& outputs;
    bool setdelete;  // "/d": the parts are deleted without asking
};
// The clean-up at the end of a run, after the last output is closed and
// the final report is done: the verdict on the parts, acted on.  The parts
// that were not decoded completely are kept (and named); then "/d", the
// empty list, or the closing question.  Before a part is deleted, or the
// list left for a later "/r", the directory is flushed to stable storage
// and the list takes the name "zorv_ok.log" in one step.
void cleanup(const CleanupInput& in);

// A run that stops early gives up its list.
void stopoklist(Voice& v, host::Dir& dir, RunFiles& files);

}  // namespace zorv
