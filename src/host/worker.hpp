// Threads of the host for work beside the run's own (an output's blocks
// written while the next ones are decoded).  What such a thread does is
// waited for by the run's thread before anything it did is reported.
#pragma once

#include <functional>
#include <thread>

namespace zorv::host {

// Starts body on a thread of its own, which takes no signals (they go to
// the run's own thread, which puts the terminal back).  An empty thread
// when none can be made; the caller then does the work itself.
std::thread start_worker(std::function<void()> body);

}  // namespace zorv::host
