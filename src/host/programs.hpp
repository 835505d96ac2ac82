// Other programs, run for the run (Debian's par2 to repair a PAR2 set),
// and the private scratch directory they work in.  A program is found
// only by an absolute path on PATH: the current directory and relative
// entries are left out, so no file among the articles can stand in for
// it.  Its standard streams go to nowhere; its result is its exit code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::host {

// The program's absolute path: the first entry of PATH that is an
// absolute directory holding an executable regular file of that name.
// None when there is none (or the host runs no programs).
std::optional<std::string> findprogram(std::string_view name);

// Runs `program` (an absolute path) with `args` in the directory `dir`,
// its standard input, output and error on the null device, and waits for
// it: its exit code, or none when it could not be run or was killed.
std::optional<int> runprogram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir);

// A new directory that only this user can enter, under the system's
// directory for temporary files; none when it cannot be made.
std::optional<std::string> makescratch();
// Removes a directory that makescratch() made, and every file in it.
void removescratch(const std::string& path);

}  // namespace zorv::host
