#include <cstdlib>

#include "host/host.hpp"

namespace zorv::host {

// The variables the program reads have names and values in ASCII, which
// both hosts give alike through the C library.
std::optional<std::string> environment(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

}  // namespace zorv::host
