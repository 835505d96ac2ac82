// zorv: rebuilds binary files from uuencoded text spread over saved news and
// mail articles in the current directory.
#include <memory>
#include <string>
#include <vector>

#include "host/console.hpp"
#include "host/files.hpp"
#include "run/state.hpp"

int main(int argc, char** argv) {
    zorv::host::prepare_process();
    zorv::host::StdConsole console;
    zorv::host::StdKeyboard keyboard;
    zorv::host::Dir dir;

    // Argument 0 is the name the program was started by, without its path,
    // so that the run does not depend on how it was started.
    std::vector<std::string> args;
    std::string self = argc > 0 && argv[0] ? argv[0] : "zorv";
    if (auto slash = self.rfind('/'); slash != std::string::npos) self.erase(0, slash + 1);
    args.push_back(self);
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);

    auto run = std::make_unique<zorv::Run>(console, keyboard, dir);
    int status = zorv::main(*run, args);
    console.flush();
    return status;
}
