// Message pairs: every message of the run goes to the console and, while the
// log is on, its log copy to the log file.  Console progress lines end with
// blanks and a carriage return; their log copies end with a line feed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "run/state.hpp"

namespace zorv {

// Fills the "%s" and "%i" fields of a message text, in order.
std::string fmt(std::string_view pattern, std::initializer_list<std::string_view> args);

// A pair with its own console text and log copy.
void say(Run& r, std::string_view console, std::string_view log);
// A pair whose log copy has the same words.
inline void say(Run& r, std::string_view both) { say(r, both, both); }
// Console only (banner, screens, prompts, the clean-up).
void tell(Run& r, std::string_view console);
// Log only (heading, end line, the sorted list).
void note(Run& r, std::string_view log);

// Whose file could not be created or written.
enum class FileOf {
    output,  // an output: said as a pair; some output failed
    run,     // the log or the OK list: said on the console; a run file failed
};
// "Could not Create %s!" or "Could not Write %s!" (verb "Create" or
// "Write"), and the fault remembered for the clean-up and the exit status.
void couldnot(Run& r, std::string_view verb, std::string_view name, FileOf whose);

}  // namespace zorv
