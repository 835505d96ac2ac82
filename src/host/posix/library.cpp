#include "host/library.hpp"

#include <dlfcn.h>

namespace zorv::host {

namespace {

class PosixLibrary final : public Library {
public:
    explicit PosixLibrary(void* handle) : handle_(handle) {}
    ~PosixLibrary() override { dlclose(handle_); }
    void* symbol(const char* name) const override { return dlsym(handle_, name); }

private:
    void* handle_;
};

}  // namespace

std::unique_ptr<Library> loadlibrary(const char* name) {
    void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    return std::make_unique<PosixLibrary>(h);
}

}  // namespace zorv::host
