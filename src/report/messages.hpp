// Message pairs: every message of the run goes to the console and, while the
// log is on, its log copy to the log file.  Console progress lines end with
// blanks and a carriage return; their log copies end with a line feed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/state.hpp"

namespace zorv {

// A message: the program's own words with foreign text in it (names and
// texts that come from articles or directory entries), which the console
// may have to show in a safe form.  The log gets every byte as it is.
class Message {
public:
    Message() = default;
    Message(std::string_view own) : text_(own) {}
    Message(const char* own) : text_(own) {}
    Message(const std::string& own) : text_(own) {}

    Message& own(std::string_view s) {
        text_.append(s);
        return *this;
    }
    Message& foreign(std::string_view s);
    Message& operator+=(std::string_view s) { return own(s); }
    Message& operator+=(const char* s) { return own(s); }
    Message& operator+=(const Message& m);

    const std::string& text() const { return text_; }
    // Where the foreign pieces stand in the text: [begin, end) pairs.
    const std::vector<std::pair<std::size_t, std::size_t>>& foreignparts() const { return foreign_; }

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> foreign_;
};

// Fills the "%s" and "%i" fields of a message text, in order; a "%s" field
// holds foreign text.
Message fmt(std::string_view pattern, std::initializer_list<std::string_view> args);

// A pair with its own console text and log copy.
void say(Run& r, const Message& console, const Message& log);
// A pair whose log copy has the same words.
inline void say(Run& r, const Message& both) { say(r, both, both); }
// Console only (banner, screens, prompts, the clean-up).
void tell(Run& r, const Message& console);
// Log only (heading, end line, the sorted list).
void note(Run& r, const Message& log);

// Whose file could not be created or written.
enum class FileOf {
    output,  // an output: said as a pair; some output failed
    run,     // the log or the OK list: said on the console; a run file failed
};
// "Could not Create %s!" or "Could not Write %s!" (verb "Create" or
// "Write"), and the fault remembered for the clean-up and the exit status.
void couldnot(Run& r, std::string_view verb, std::string_view name, FileOf whose);

}  // namespace zorv
