// A shared library loaded only when a run needs it, so that every other run
// starts without it (and without the libraries it pulls in).
#pragma once

#include <memory>

namespace zorv::host {

class Library {
public:
    virtual ~Library() = default;
    // The address of one of its functions, or null.
    virtual void* symbol(const char* name) const = 0;
};

// The library of that file name, or null where it cannot be loaded (not
// installed, or a host that loads none).
std::unique_ptr<Library> loadlibrary(const char* name);

}  // namespace zorv::host
