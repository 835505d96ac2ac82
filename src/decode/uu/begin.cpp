// The begin line: the search for it, the name it gives and the output it
// starts.
#include <string>

#include "decode/lines.hpp"
#include "decode/uu/state.hpp"
#include "decode/uu/uu.hpp"

namespace zorv {

void startoutput(Decoding& d) {
    getname(d);
    if (!d.out.failed())
        say(d.voice, fmt("Start to Write => %s                  \r", {d.out.streamed->outfilename}),
            fmt("Start to Write => %s\n", {d.out.streamed->outfilename}));
}

bool begin_found(Decoding& d) {
    // An output carried on from the files before is no begin line found.
    const bool carried = d.out.isopen();
    const Encoding* e = findstart(d);
    return !carried && e != nullptr;
}

void getname(Decoding& d) {
    const char* const line = d.dec.inline_.get();
    const int n = d.dec.length;
    // Past the blank after the keyword, then past the one after the mode;
    // the name is the rest of the line, without the blanks, tabs and
    // carriage return at its end (with dosnames it runs to the next blank).
    int at = 0;
    while (at < n && line[at] != ' ') ++at;
    for (++at; at < n && line[at] != ' ';) ++at;
    std::string name;
    for (++at; at < n && line[at] != '\n' && (!d.dosnames || line[at] != ' '); ++at) name.push_back(line[at]);
    if (!d.dosnames)
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
    // Which alphabet its data lines use is told by the first of them.
    UuLines& u = uulines(d);
    u.lines = xx::Encoding::undecided;
    u.kind = uukind();
    openoutput(d, std::move(name), kUuEncoding);
    u.damage.begun();
}

}  // namespace zorv
