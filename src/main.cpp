// zorv: rebuilds binary files from uuencoded text spread over saved news and
// mail articles in the current directory.
#include <memory>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "run/state.hpp"

int main(int argc, char** argv) {
    zorv::host::Host host = zorv::host::make_host();

    // Argument 0 is the name the program was started by, without its path,
    // so that the run does not depend on how it was started.
    const std::vector<std::string> args = zorv::host::arguments(argc, argv);

    auto run = std::make_unique<zorv::Run>(*host.console, *host.keyboard, *host.dir);
    const int status = zorv::run_program(*run, args);
    host.console->flush();
    return status;
}
