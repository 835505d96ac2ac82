// The real host: the console, the keyboard and the current directory of the
// system the program runs on.  Each host (POSIX, Win32) provides these.
#pragma once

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

// The name the program was started by, without its path.
std::string program_name(const char* argv0);

// The value of an environment variable; none when it is not set.
std::optional<std::string> environment(const char* name);

// The command line as the run takes it, in UTF-8 (Windows: from the wide
// command line): argument 0 is program_name(), the others as given.
std::vector<std::string> arguments(int argc, char** argv);

}  // namespace zorv::host
