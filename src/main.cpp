// zorv: rebuilds binary files from uuencoded text spread over saved news and
// mail articles in the current directory.
#include <memory>
#include <string>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "host/host.hpp"
#include "run/state.hpp"

int main(int argc, char** argv) {
    // Argument 0 is the name the program was started by, without its path,
    // so that the run does not depend on how it was started.
    const std::vector<std::string> args = zorv::host::arguments(argc, argv);
    // "--json=-": the records take standard output, the console goes to
    // standard error, before the console is made.
    std::unique_ptr<zorv::host::OutFile> stdreport;
    if (zorv::reportonstdout(args)) stdreport = zorv::host::report_to_stdout();
    zorv::host::Host host = zorv::host::make_host();

    // The kernels' instruction set holds for the whole run: a name that
    // none of them can run on stops the program before it starts.
    namespace kernels = zorv::kernels;
    if (!kernels::refused().empty()) {
        std::string text = std::string(kernels::kTargetVariable) + "=" + std::string(kernels::refused()) +
                           ": no such instruction set here (";
        for (const std::string& t : kernels::targets()) text += (t == kernels::kPlain ? "" : " ") + t;
        host.console->write(text + ")\n");
        host.console->flush();
        return 1;
    }

    auto run = std::make_unique<zorv::Run>(*host.console, *host.keyboard, *host.dir);
    run->stdreport = std::move(stdreport);
    run->jobs = zorv::host::jobs();
    const int status = zorv::run_program(*run, args);
    host.console->flush();
    return status;
}
