// The log file, the OK list and the deletion of decoded parts.
#pragma once

#include <string_view>

#include "run/state.hpp"

namespace zorv {

// Creates (empties) "zorv.log" and writes its heading.
void openlogfile(Run& r);

// Opens the OK list for writing, which empties it, through deletefp.
// Reports a list that cannot be created.
void openoklist(Run& r);

// Deletes every part the OK list names, then the OK list.
void deleteokfile(Run& r);

// The "/r" option: the deletion of the parts named in an OK list left by an
// earlier run.
void removelater(Run& r);

// The clean-up at the end of a run: "/d", the empty list, or the closing
// question.
void cleanup(Run& r);

// Closes the log after its end line (the final report's last steps).
void closelogfile(Run& r);

}  // namespace zorv

namespace zorv {

// Adds one name to the OK list; closes the list after the last one.
void okwrite(Run& r, std::string_view name);
void closeoklist(Run& r);

}  // namespace zorv
