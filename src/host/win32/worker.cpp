#include "host/worker.hpp"

#include <system_error>

namespace zorv::host {

// Console control events come on a thread of their own on Windows: there
// is no mask to set.
std::thread start_worker(std::function<void()> body) {
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error&) {
        return {};
    }
}

}  // namespace zorv::host
