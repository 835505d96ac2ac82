#include "host/names.hpp"

namespace zorv::host {

NameRules hostnames() { return NameRules{false}; }

// Names are looked up ignoring the case of A to Z alone (files.hpp), so
// that is what makes two names one.
std::string foldcase(std::string_view name) { return lowered(name); }

// A backslash is no separator here, but a name holding one is taken as a
// path all the same: it is one on the other build, and users of both type it.
bool withdirectory(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

}  // namespace zorv::host
