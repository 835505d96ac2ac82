// The log file, the OK list and the deletion of decoded parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/state.hpp"

namespace zorv {

// Creates (empties) "zorv.log" and writes its heading.
void openlogfile(Run& r);

// Starts the OK list: a scratch list left by a run that was cut short
// goes, "zorv_ok.log" is emptied, and the scratch file that becomes the
// new list is opened through deletefp.  Reports a list that cannot be
// created.
void openoklist(Run& r);

// The "/r" option: the deletion of the parts named in the OK list
// "zorv_ok.log" that an earlier run left, then of the list.
void removelater(Run& r);

// The clean-up at the end of a run, after the last output is closed and
// the final report is done.  The parts of the run's own list that were not
// decoded completely are kept (and named); then "/d", the empty list, or
// the closing question.  Before a part is deleted, or the list left for a
// later "/r", the directory is flushed to stable storage and the list
// takes the name "zorv_ok.log" in one step.
void cleanup(Run& r);

// A run that stops early gives up its list.
void stopoklist(Run& r);

// Closes the log after its end line (the final report's last steps).
void closelogfile(Run& r);

}  // namespace zorv

namespace zorv {

// Adds one name to the OK list (the run keeps it until the clean-up).
void okwrite(Run& r, std::string_view name);

// An output was decoded completely: it ended with its registered end line,
// did not fail, and every input file read while it was open gave it at
// least one data line, except the file of its begin line and the file in
// which its end line was registered (either may hold nothing else).
bool decodedcompletely(const OutputRecord& o);

// The listed parts that may be deleted, in list order: each was read by
// some output, every output that read it was decoded completely, and no
// output was written to its name (letter case ignored).  The others go to
// `kept`, in list order.
std::vector<std::string> provenparts(const std::vector<std::string>& listed, const std::vector<OutputRecord>& outputs,
                                     std::vector<std::string>* kept);

}  // namespace zorv
