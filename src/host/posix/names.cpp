#include "host/names.hpp"

namespace zorv::host {

// Names are looked up ignoring the case of A to Z alone (files.hpp), so
// that is what makes two names one.
std::string foldcase(std::string_view name) { return lowered(name); }

}  // namespace zorv::host
