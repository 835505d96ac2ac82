// The begin line: the search for it, the name it gives and the output it
// starts; the 8.3 form of output names ("/8").
#include <algorithm>
#include <string>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/lines.hpp"

namespace zorv {

namespace {

bool allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '#';
}

}  // namespace

void startoutput(Decoding& d) {
    getname(d);
    if (!d.out.failed())
        say(d.voice, fmt("Start to Write => %s                  \r", {d.out.outfilename}),
            fmt("Start to Write => %s\n", {d.out.outfilename}));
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
    d.dec.lines = xx::Encoding::undecided;
    openoutput(d, std::move(name), kUuEncoding);
    d.dec.damage.begun();
}

ShortName shortname(std::string_view name) {
    // The name with an end mark, as the steps below read it.
    const int n = static_cast<int>(name.size());
    std::string temp(name);
    temp.push_back('\0');
    for (int k = 0; k < n; ++k)
        if (!allowed(temp[static_cast<std::size_t>(k)])) temp[static_cast<std::size_t>(k)] = '_';
    // The last dot; every dot before it becomes "_".
    int dotpos = n;
    while (dotpos >= 0 && temp[static_cast<std::size_t>(dotpos)] != '.') --dotpos;
    for (int k = 0; k < dotpos; ++k)
        if (temp[static_cast<std::size_t>(k)] == '.') temp[static_cast<std::size_t>(k)] = '_';
    const bool dotfound = dotpos >= 0;
    if (!dotfound) dotpos = n;

    std::string out;
    out.reserve(temp.size());
    const std::string_view t = temp;
    if (dotpos <= 8)
        out.append(t.substr(0, static_cast<std::size_t>(dotpos)));
    else
        out.append(t.substr(0, 4)).append(t.substr(static_cast<std::size_t>(dotpos - 4), 4));
    // The extension: at most three characters after the dot; a dot with
    // nothing after it is dropped.
    if (dotfound && dotpos + 1 < n) {
        out.push_back('.');
        out.append(t.substr(static_cast<std::size_t>(dotpos + 1), 3));
        out.resize(std::min(out.size(), out.find('\0')));
    }
    ShortName s;
    s.shortened = static_cast<int>(out.size()) != n;
    s.name = std::move(out);
    return s;
}

void truncation(std::string& outfilename) { outfilename = shortname(outfilename).name; }

}  // namespace zorv
