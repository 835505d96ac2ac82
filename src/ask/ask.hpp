// Messages and questions: the ground floor that every room above the host
// talks through.  Every message of the run goes to the console and, while
// the log is kept, its log copy to the log file; console progress lines end
// with blanks and a carriage return, their log copies with a line feed.  The
// key prompt and the typed word read the keyboard.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/json.hpp"
#include "host/console.hpp"
#include "host/files.hpp"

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

// The run's own files, which are never parts: the log, the OK list, and
// the scratch file the OK list is made in.  A name that begins with a dot
// is never listed, so the scratch file is never an input file or a part; it
// takes the name kOkName only once the parts it names are known to be
// decoded and on stable storage.  One left by a run that was cut short is
// removed by the next run.
inline constexpr const char* kLogName = "zorv.log";
inline constexpr const char* kOkName = "zorv_ok.log";
inline constexpr const char* kOkScratch = ".zorv_ok.new";

// Where the run's words go and its answers come from: the console, the
// keyboard and the log.
struct Voice {
    Voice(host::Console& console, host::Keyboard& keyboard) : con(console), kbd(keyboard) {}
    host::Console& con;
    host::Keyboard& kbd;
    std::unique_ptr<host::OutFile> logfp;  // "zorv.log" while the log is kept
    bool filefailed = false;  // the log or the OK list could not be created or written
    // "--json=FILE": the report for scripts, fed beside the console; every
    // console text goes into it as a message record, and every answer read.
    ReportSink report;
};

// One record of the report for scripts, when it is kept; a report that
// cannot take it is given up once, with a word ("Could not Write FILE!"),
// and the run's status tells it.
void report(Voice& v, const JsonObject& record);
// The same for a record's line as the report file takes it (line end
// included): a record written elsewhere first, handed on.
void reportline(Voice& v, std::string_view line);

// A pair with its own console text and log copy.
void say(Voice& v, const Message& console, const Message& log);
// A pair whose log copy has the same words.
inline void say(Voice& v, const Message& both) { say(v, both, both); }
// Console only (banner, screens, prompts, the clean-up).
void tell(Voice& v, const Message& console);
// Log only (heading, end line, the sorted list).
void note(Voice& v, const Message& log);

// How far a long read of one file is, shown on a terminal alone: once the
// read has taken about a second, its "Reading........" line is drawn again
// in place, a few times a second, with the share of its bytes read and,
// where its articles are counted, how many were found so far.  Through a
// pipe or into a file, and in the log, nothing is shown.
class Progress {
public:
    Progress(Voice& v, std::string name, std::uint64_t total);
    // `done` of the total bytes read; `articles` found so far (negative:
    // not counted).
    void update(std::uint64_t done, long long articles = -1);
    // Whether a line was drawn.
    bool shown() const { return shown_; }

private:
    static constexpr std::int64_t kAfter = 1000;  // ms before the first line
    static constexpr std::int64_t kEvery = 200;   // ms between lines
    Voice& v_;
    const std::string name_;
    const std::uint64_t total_;
    const bool on_;
    std::int64_t start_ = 0;
    std::int64_t last_ = 0;
    bool shown_ = false;
};

// Whose file could not be created or written.
enum class FileOf {
    output,  // an output: said as a pair (its record keeps the failure)
    run,     // the log or the OK list: said on the console; a run file failed
};
// "Could not Create %s!" or "Could not Write %s!" (verb "Create" or
// "Write"); a run file's fault is remembered for the clean-up and the exit
// status.
void couldnot(Voice& v, std::string_view verb, std::string_view name, FileOf whose);

// Thrown when input has ended at a question that has no safe default; the
// run sequence stops the run without losing or overwriting anything.
struct InputEnded {};

// The key prompt: waits for a key that, folded to lower case, is one of
// `accepted`, and returns it.  When input has ended, returns `at_end`, or
// stops the run (throws InputEnded) when `at_end` is 0.
char keyprompt(Voice& v, const char* accepted, char at_end);

// One typed word (the "Enter File Name: " answer); input that has ended
// stops the run.
std::string readword(Voice& v);
// One line typed at the console (a name that may hold blanks), as readword()
// takes a word: its leading and trailing blanks dropped.
std::string readtypedline(Voice& v);

}  // namespace zorv
