#include "report/messages.hpp"

namespace zorv {

std::string fmt(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 64);
    auto arg = args.begin();
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] == '%' && k + 1 < pattern.size() && (pattern[k + 1] == 's' || pattern[k + 1] == 'i') &&
            arg != args.end()) {
            out.append(*arg++);
            ++k;
        } else {
            out.push_back(pattern[k]);
        }
    }
    return out;
}

void tell(Run& r, std::string_view console) { r.con.write(console); }

void note(Run& r, std::string_view log) {
    if (!r.opt.logfile || !r.files.logfp) return;
    if (!r.files.logfp->write(log)) {
        // A log that cannot take its copies is given up once, with a word.
        r.files.logfp.reset();
        couldnot(r, "Write", kLogName, FileOf::run);
    }
}

void couldnot(Run& r, std::string_view verb, std::string_view name, FileOf whose) {
    const std::string text = fmt("Could not %s %s!\n", {verb, name});
    if (whose == FileOf::output) {
        say(r, text);
        r.out.outputfailed = true;
    } else {
        tell(r, text);
        r.files.filefailed = true;
    }
}

void say(Run& r, std::string_view console, std::string_view log) {
    tell(r, console);
    note(r, log);
}

}  // namespace zorv
