/*
 * Builds message texts that remember which byte ranges are foreign, and sends them to the console
 * and the log. tell() uses those ranges to split the text between write() and writeforeign(),
 * while note() hands over the whole text unsplit. couldnot() builds on these and also records the
 * fault in the run.
 */
#include "report/messages.hpp"

namespace zorv {

Message& Message::foreign(std::string_view s) {
    // The range is taken before the append, while text_.size() is still where the piece begins.
    if (!s.empty()) foreign_.emplace_back(text_.size(), text_.size() + s.size());
    text_.append(s);
    return *this;
}

Message& Message::operator+=(const Message& m) {
    const std::size_t base = text_.size();
    // The ranges of m count from its own start: [6, 9) added to a 10-byte text becomes [16, 19).
    for (auto [b, e] : m.foreign_) foreign_.emplace_back(base + b, base + e);
    text_.append(m.text_);
    return *this;
}

Message fmt(std::string_view pattern, std::initializer_list<std::string_view> args) {
    Message out;
    auto arg = args.begin();
    std::size_t from = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        // Once the arguments run out, a field stays in the text as written.
        if (pattern[k] == '%' && k + 1 < pattern.size() && (pattern[k + 1] == 's' || pattern[k + 1] == 'i') &&
            arg != args.end()) {
            out.own(pattern.substr(from, k - from));
            if (pattern[k + 1] == 's')
                out.foreign(*arg++);
            else
                out.own(*arg++);
            ++k;
            from = k + 1;
        }
    }
    out.own(pattern.substr(from));
    return out;
}

void tell(Run& r, const Message& console) {
    const std::string_view text = console.text();
    std::size_t at = 0;
    for (auto [b, e] : console.foreignparts()) {
        if (b > at) r.con.write(text.substr(at, b - at));
        r.con.writeforeign(text.substr(b, e - b));
        at = e;
    }
    if (at < text.size()) r.con.write(text.substr(at));
}

void note(Run& r, const Message& log) {
    if (!r.opt.logfile || !r.files.logfp) return;
    if (!r.files.logfp->write(log.text())) {
        // A log that cannot take its copies is given up once, with a word.
        r.files.logfp.reset();
        // FileOf::run reports through tell() alone, so this cannot come back into note().
        couldnot(r, "Write", kLogName, FileOf::run);
    }
}

void couldnot(Run& r, std::string_view verb, std::string_view name, FileOf whose) {
    const Message text = fmt("Could not %s %s!\n", {verb, name});
    if (whose == FileOf::output) {
        say(r, text);
        r.out.outputfailed = true;
    } else {
        tell(r, text);
        r.files.filefailed = true;
    }
}

void say(Run& r, const Message& console, const Message& log) {
    tell(r, console);
    note(r, log);
}

}  // namespace zorv
