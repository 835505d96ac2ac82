#include "host/worker.hpp"

#include <csignal>
#include <system_error>

#include <pthread.h>

namespace zorv::host {

std::thread start_worker(std::function<void()> body) {
    // The new thread inherits the mask in force when it is made.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    std::thread t;
    try {
        t = std::thread(std::move(body));
    } catch (const std::system_error&) {
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return t;
}

}  // namespace zorv::host
