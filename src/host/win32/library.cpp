#include "host/library.hpp"

namespace zorv::host {

// The Windows build loads no library of its own at run time.
std::unique_ptr<Library> loadlibrary(const char*) { return nullptr; }

}  // namespace zorv::host
