#include "ask/ask.hpp"

#include <algorithm>
#include <cstring>

#include "host/names.hpp"

namespace zorv {

Message& Message::foreign(std::string_view s) {
    if (!s.empty()) foreign_.emplace_back(text_.size(), text_.size() + s.size());
    text_.append(s);
    return *this;
}

Message& Message::operator+=(const Message& m) {
    // The ranges of m count from its own start, so they shift by the old length: (2, 5) appended
    // after 10 bytes becomes (12, 15).
    const std::size_t base = text_.size();
    for (auto [b, e] : m.foreign_) foreign_.emplace_back(base + b, base + e);
    text_.append(m.text_);
    return *this;
}

Message fmt(std::string_view pattern, std::initializer_list<std::string_view> args) {
    Message out;
    auto arg = args.begin();
    std::size_t from = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        // A field with no argument left stays in the text as it is. Arguments are never scanned,
        // so a "%s" inside a name is harmless.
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

namespace {

// A message record: console text said (kind "text"; blanks that only
// pad the console's lines make none) or an answer read (kind "answer",
// `atend` when input had ended and the answer is the question's default).
void message(Voice& v, std::string_view kind, std::string_view text, bool atend = false) {
    if (!v.report.on()) return;
    if (kind == "text" && text.find_first_not_of(" \r\n") == std::string_view::npos) return;
    JsonObject m = record("message");
    m.str("kind", kind).str("text", text);
    if (kind == "answer") m.boolean("input_ended", atend);
    report(v, m);
}

}  // namespace

void tell(Voice& v, const Message& console) {
    const std::string_view text = console.text();
    message(v, "text", text);
    std::size_t at = 0;
    for (auto [b, e] : console.foreignparts()) {
        if (b > at) v.con.write(text.substr(at, b - at));
        v.con.writeforeign(text.substr(b, e - b));
        at = e;
    }
    if (at < text.size()) v.con.write(text.substr(at));
}

void report(Voice& v, const JsonObject& record) {
    if (!v.report.put(record))
        couldnot(v, "Write", v.report.name == "-" ? "the Report on Standard Output" : v.report.name, FileOf::run);
}

void reportline(Voice& v, std::string_view line) {
    if (!v.report.putline(line))
        couldnot(v, "Write", v.report.name == "-" ? "the Report on Standard Output" : v.report.name, FileOf::run);
}

void note(Voice& v, const Message& log) {
    if (!v.logfp) return;
    if (!v.logfp->write(log.text())) {
        // A log that cannot take its copies is given up once, with a word.
        v.logfp.reset();
        couldnot(v, "Write", kLogName, FileOf::run);
    }
}

void couldnot(Voice& v, std::string_view verb, std::string_view name, FileOf whose) {
    const Message text = fmt("Could not %s %s!\n", {verb, name});
    if (whose == FileOf::output) {
        say(v, text);
    } else {
        // Console only: going through the log here could lead back from a failed log write.
        tell(v, text);
        v.filefailed = true;
    }
}

Progress::Progress(Voice& v, std::string name, std::uint64_t total)
    : v_(v), name_(std::move(name)), total_(total), on_(v.con.terminal()) {
    if (on_) start_ = v_.con.millis();
}

void Progress::update(std::uint64_t done, long long articles) {
    if (!on_) return;
    const std::int64_t now = v_.con.millis();
    if (now - start_ < kAfter || (shown_ && now - last_ < kEvery)) return;
    last_ = now;
    shown_ = true;
    // A file that grows while it is read shows no more than all of it.
    const std::uint64_t part = total_ == 0 ? 100 : std::min<std::uint64_t>(100, done * 100 / total_);
    const std::string share = std::to_string(part) + "%";
    if (articles < 0)
        tell(v_, fmt("Reading........ %s %i\r", {name_, share}));
    else
        tell(v_, fmt("Reading........ %s %i, %i Articles\r", {name_, share, std::to_string(articles)}));
    v_.con.flush();
}

void say(Voice& v, const Message& console, const Message& log) {
    tell(v, console);
    note(v, log);
}

char keyprompt(Voice& v, const char* accepted, char at_end) {
    v.con.flush();
    v.kbd.newquestion();
    for (;;) {
        int c = v.kbd.key();
        if (c < 0) {
            if (at_end != 0) {
                message(v, "answer", std::string(1, at_end), true);
                return at_end;
            }
            throw InputEnded{};
        }
        if (c > 0) c = static_cast<unsigned char>(host::lower(static_cast<char>(c)));
        // Refused keys (Ctrl-C as code 3 among them) are passed over silently.
        if (c != 0 && std::strchr(accepted, c) != nullptr) {
            message(v, "answer", std::string(1, static_cast<char>(c)));
            return static_cast<char>(c);
        }
    }
}

std::string readword(Voice& v) {
    v.con.flush();
    v.kbd.newquestion();
    auto w = v.kbd.word();
    v.con.typedline();
    if (!w) throw InputEnded{};
    message(v, "answer", *w);
    return *w;
}

std::string readtypedline(Voice& v) {
    v.con.flush();
    v.kbd.newquestion();
    auto l = v.kbd.line();
    v.con.typedline();
    if (!l) throw InputEnded{};
    return *l;
}

}  // namespace zorv
