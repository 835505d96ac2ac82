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
// "zorv_ok.log" that an earlier run left, then of the list.  A part whose
// entry changed after the list was written is kept, and named.
void removelater(Voice& v, host::Dir& dir);

// Why an output's own record does not prove it whole, in a few words (""
// when it does): it failed, the run was stopped before it was finished, or
// an item of its evidence does not hold (a yEnc output's sizes and CRCs;
// the stream of any other: its registered end line and data lines from
// each input file, undamaged), the item's own words saying how.
std::string recordflaw(const OutputRecord& o);

// An output was decoded completely: its record proves it (recordflaw()).
bool decodedcompletely(const OutputRecord& o);

// What the clean-up may do with the parts of the plan's complete runs.
struct PartsVerdict {
    // The parts that may be deleted, in plan order.  A part may go only
    // when its run is whole (every part of it was read, every part but a
    // part 0 by some output, and every data line found in them went into
    // an output that proves it), its run's subjects
    // are the same apart from the part numbers, it was read by some output,
    // every output that read it proves it, and no output was written to its
    // name (letter case ignored as the file system does).  An output proves what it read when it
    // is proven whole (below) and was not written over later in the run
    // (by a later output of the same name).
    std::vector<std::string> remove;
    // The other parts of complete runs, in plan order.
    std::vector<std::string> keep;
    // The files of several articles (an mbox) that the plan names, once
    // each in plan order: never changed, never deleted, whatever their
    // articles proved.
    std::vector<std::string> several;
    // The outputs that could not be created or written, in the order made.
    std::vector<std::string> failed;
    // The outputs written (created, and not failed) that are not proven
    // whole, in the order made, each with why.  A yEnc output is proven
    // whole when its record proves it (recordflaw()); any other when its
    // record proves it, every input file it read
    // gave no data lines that went into no output, none is a suspect with a
    // part number (a part of a posting whose parts are not all here), and
    // the run of every one that belongs to a complete run was read whole
    // (each of its parts opened, each but a part 0 read by some output,
    // none with data lines that went into no output, their subjects the
    // same apart from the part numbers).  The exit status and the deletion
    // go by this one rule.
    struct Unproven {
        std::size_t output;  // its place among the records
        std::string why;
    };
    std::vector<Unproven> unproven;
};
// The one place that reads the records for the clean-up and the exit
// status: the outputs and the articles read.  A file of one article is
// judged by that article; a file of several is named in `several` and
// nowhere else.
PartsVerdict decideparts(const Plan& plan, const std::vector<OutputRecord>& outputs,
                         const std::vector<InputRecord>& read);

// What the clean-up did with one part of a complete run, for the report
// for scripts: deleted, kept (`why` in the words of its console line) or
// listed for a later "/r".
struct PartFate {
    enum class Is { deleted, kept, listed };
    std::string file;
    Is is = Is::kept;
    std::string why;
};

// What the clean-up works on.
struct CleanupInput {
    Voice& voice;
    host::Dir& dir;
    RunFiles& files;
    const Plan& plan;
    const std::vector<OutputRecord>& outputs;
    const std::vector<InputRecord>& read;
    bool setdelete;  // "/d": the parts are deleted without asking
    std::vector<PartFate>* fates = nullptr;  // where what became of each part is put, when wanted
    // The verdict on these records when the run has it already (the final
    // report's): it is not decided again.
    const PartsVerdict* verdict = nullptr;
};
// The clean-up at the end of a run, after the last output is closed and
// the final report is done: the verdict on the parts, acted on.  The parts
// that were not decoded completely are kept (and named); then "/d", the
// empty list, or the closing question.  Before a part is deleted, or the
// list left for a later "/r", the directory is flushed to stable storage
// and the list takes the name "zorv_ok.log" in one step.  A part that is
// no longer the file that was read (another file, or its size or
// modification time changed) is kept, and named.
void cleanup(const CleanupInput& in);

// A run that stops early gives up its list.
void stopoklist(Voice& v, host::Dir& dir, RunFiles& files);

}  // namespace zorv
