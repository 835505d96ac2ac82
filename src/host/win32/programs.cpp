// Programs are not run on Windows: a repair that needs one is said to need
// it, and is left to the user.
#include "host/programs.hpp"

namespace zorv::host {

std::optional<std::string> findprogram(std::string_view name) {
    (void)name;
    return std::nullopt;
}

std::optional<int> runprogram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir) {
    (void)program;
    (void)args;
    (void)dir;
    return std::nullopt;
}

std::optional<std::string> makescratch() { return std::nullopt; }

void removescratch(const std::string& path) { (void)path; }

}  // namespace zorv::host
