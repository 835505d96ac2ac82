/*
 * Lower-cases names byte by byte and tells bare names from paths.
 */
#include "host/names.hpp"

namespace zorv::host {

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool bare(std::string_view name) {
    // The length 3 keeps the NUL in the set; without it the literal would end there.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace zorv::host
