// The real host: the console, the keyboard and the current directory of the
// system the program runs on.  Each host (POSIX, Win32) provides these.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/console.hpp"
#include "host/files.hpp"

namespace zorv::host {

struct Host {
    std::unique_ptr<Console> console;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Dir> dir;  // the current directory (see open_directory())
};

// Prepares the process (standard streams, signals) and makes the host.
Host make_host();

// "--json=-": standard output is given to the report, and the console
// report goes to standard error from then on.  Called before make_host().
// Null when standard output cannot be kept.
std::unique_ptr<OutFile> report_to_stdout();

// The name the program was started by, without its path.
std::string program_name(const char* argv0);

// The value of an environment variable; none when it is not set.
std::optional<std::string> environment(const char* name);

// The workers that decode postings at once ("ZORV_JOBS"): the processors
// available by default, 1 to 64; a value that is not a number in that
// range counts as not set.
std::size_t jobs();

// The process's current directory, in UTF-8 ("" when it cannot be told).
std::string current_directory();

// The time now in UTC, as "2027-01-01T18:35:00Z".
std::string utcnow();

// The command line as the run takes it, in UTF-8 (Windows: from the wide
// command line): argument 0 is program_name(), the others as given.
std::vector<std::string> arguments(int argc, char** argv);

}  // namespace zorv::host
