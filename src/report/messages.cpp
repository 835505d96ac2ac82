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
    if (!r.logfile || !r.logfp) return;
    if (!r.logfp->write(log)) {
        // A log that cannot take its copies is given up once, with a word.
        r.logfp.reset();
        r.filefailed = true;
        r.con.write(fmt("Could not Write %s!\n", {kLogName}));
    }
}

void say(Run& r, std::string_view console, std::string_view log) {
    tell(r, console);
    note(r, log);
}

}  // namespace zorv
