// The mbox splitter.  The fuzz bytes describe messages (headers, body lines
// drawn from the hard cases: From lines with and without a date, at a
// line's start and after an empty line, >From lines quoted any number of
// times, empty lines, a Content-Length right or wrong) and how the file is
// written: mboxrd (every >*From line quoted once more), mboxcl2 (a right
// Content-Length and no quoting), or left unquoted.  Checked:
//   - for any bytes (the first fuzz byte above 0xf0 feeds the raw bytes
//     themselves): the articles begin at the file's start, follow one
//     another and join to the whole file, fed in pieces of any size alike;
//   - mboxrd and mboxcl2: exactly the messages written are found (no false
//     split, none missed), and each article read back through its reader
//     gives the message as it was before it was quoted;
//   - unquoted: a message is never split at a From line without a date,
//     nor at one after a text line (but where a Content-Length points).
// With ZORV_FUZZ_STATS set, the counts of messages written and articles
// found per form are printed at the end (the false-split figures).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "article/mbox.hpp"
#include "article/reader.hpp"
#include "harness.hpp"

namespace {

struct Stats {
    std::uint64_t written[3] = {}, found[3] = {}, files[3] = {};
    ~Stats() {
        if (!std::getenv("ZORV_FUZZ_STATS")) return;
        const char* names[3] = {"mboxrd", "mboxcl2", "unquoted"};
        for (int k = 0; k < 3; ++k)
            std::fprintf(stderr, "%s: %llu files, %llu messages written, %llu articles found\n", names[k],
                         static_cast<unsigned long long>(files[k]), static_cast<unsigned long long>(written[k]),
                         static_cast<unsigned long long>(found[k]));
    }
};
Stats stats;

struct Bytes {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

const char* const kDates[] = {"Mon Apr  3 10:00:00 1995", "Tue, 4 Apr 1995 10:00 +0200", "Fri Jul  8 12:08:34 2011"};

std::string fromwithdate(Bytes& b) { return std::string("From x") + char('a' + b.next() % 26) + "@y " + kDates[b.next() % 3]; }

// A body line of the hard kinds.
std::string bodyline(Bytes& b) {
    switch (b.next() % 9) {
    case 0: return "";
    case 1: return "From me to you";
    case 2: return fromwithdate(b);
    case 3: return std::string(1 + b.next() % 3, '>') + "From " + (b.next() % 2 ? "here" : kDates[0]);
    case 4: return ">Fro";
    case 5: return "text " + std::to_string(b.next());
    case 6: return "Content-Length: " + std::to_string(b.next());
    case 7: return "From";
    default: return "M86)C9&5F9VAI:FML;6YO<'%R<W1U=G=X>7I!0D-$149'2$E*2TQ-3D]045)3";
    }
}

std::vector<std::uint64_t> split(const std::string& text, std::size_t piece, std::vector<zorv::mbox::Splitter::Found>* out) {
    zorv::mbox::Splitter s;
    for (std::size_t at = 0; at < text.size(); at += piece) s.feed(std::string_view(text).substr(at, piece));
    s.finish();
    std::vector<std::uint64_t> starts;
    std::uint64_t next = 0;
    auto found = s.take();
    for (const auto& f : found) {
        if (f.offset != next) zorv::fuzz::fail("the articles do not follow one another");
        if (f.head != text.substr(f.offset, std::min<std::size_t>(f.length, zorv::mbox::Splitter::kHead)))
            zorv::fuzz::fail("an article's head is not its first bytes");
        next = f.offset + f.length;
        starts.push_back(f.offset);
    }
    if (!found.empty() && next != text.size()) zorv::fuzz::fail("the articles do not join to the whole file");
    if (!found.empty() && !s.ismbox()) zorv::fuzz::fail("articles of a file that is no mbox");
    if (out) *out = std::move(found);
    return starts;
}

std::string readall(zorv::host::InFile& in) {
    std::string s;
    for (int c = in.getc(); c >= 0; c = in.getc()) s.push_back(static_cast<char>(c));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    Bytes b{data, size};
    const std::uint8_t mode = b.next();
    std::string text;
    std::vector<std::string> messages;  // as the file holds them
    std::vector<std::string> originals;  // as they were before quoting
    std::vector<std::string> seps;       // the separator written after each
    const int form = mode % 3;         // 0 mboxrd, 1 mboxcl2, 2 unquoted
    if (mode >= 0xf0) {
        text.assign(reinterpret_cast<const char*>(b.p), b.n);
        const auto whole = split(text, text.size() + 1, nullptr);
        const std::size_t piece = 1 + (mode & 0x0f);
        if (split(text, piece, nullptr) != whole) fuzz::fail("pieces of another size split otherwise");
        return 0;
    }
    const int count = 1 + b.next() % 6;
    for (int m = 0; m < count; ++m) {
        const std::string from = fromwithdate(b) + "\n";
        std::string header = "Subject: m" + std::to_string(m) + "\n";
        std::string body;
        const int lines = b.next() % 12;
        for (int k = 0; k < lines; ++k) body += bodyline(b) + "\n";
        std::string quoted = body;
        if (form == 0) {
            // mboxrd: every line >*From gains one ">".
            quoted.clear();
            std::size_t at = 0;
            while (at < body.size()) {
                const std::size_t nl = body.find('\n', at);
                const std::string line = body.substr(at, nl - at);
                if (line.starts_with("From ") || mbox::quotedfrom(line)) quoted += ">";
                quoted += line + "\n";
                at = nl + 1;
            }
        }
        if (form == 1) header += "Content-Length: " + std::to_string(body.size()) + "\n";
        // An empty line ends each message but the last (as writers do).
        const std::string sep = m + 1 < count || b.next() % 2 ? "\n" : "";
        seps.push_back(sep);
        messages.push_back(from + header + "\n" + quoted + sep);
        originals.push_back(from + header + "\n" + body + sep);
        text += messages.back();
    }
    std::vector<mbox::Splitter::Found> found;
    const auto starts = split(text, text.size() + 1, &found);
    const std::size_t piece = 1 + b.next() % 64;
    if (split(text, piece, nullptr) != starts) fuzz::fail("pieces of another size split otherwise");
    ++stats.files[form];
    stats.written[form] += messages.size();
    stats.found[form] += starts.size();
    std::vector<std::uint64_t> want;
    std::uint64_t at = 0;
    for (const std::string& m : messages) {
        want.push_back(at);
        at += m.size();
    }
    if (form == 2) {
        // Every start found is a written one, or a From line with a date:
        // right after an empty line, or where the Content-Length of the
        // article before it (a false one, in such a file) points.
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::uint64_t s = starts[k];
            if (std::find(want.begin(), want.end(), s) != want.end()) continue;
            const bool afterempty = s >= 2 && text[s - 1] == '\n' && text[s - 2] == '\n';
            const bool measured = k > 0 && text.substr(starts[k - 1], s - starts[k - 1]).find("\nContent-Length: ") !=
                                               std::string::npos;
            if (!mbox::fromline(text.substr(s, text.find('\n', s) - s)) || !(afterempty || measured))
                fuzz::fail("a split where no message can begin, at " + std::to_string(s) + " in [" +
                           text.substr(s > 200 ? s - 200 : 0, 300) + "]");
        }
        // No message written is missed, unless a false start took a body
        // line "Content-Length:" as its header, which may then end its body
        // past a true start.
        if (text.find("\nContent-Length: ") == std::string::npos)
            for (std::uint64_t w : want)
                if (std::find(starts.begin(), starts.end(), w) == starts.end())
                    fuzz::fail("a message written was missed");
        return 0;
    }
    if (starts != want) fuzz::fail(std::string(form == 0 ? "mboxrd" : "mboxcl2") + ": " + std::to_string(starts.size()) +
                                   " articles found, " + std::to_string(want.size()) + " messages written");
    {
        // Read back in file order from one source: each message as it was
        // before it was quoted (an mboxcl2 body was not), without the
        // empty line that separates it from the next.
        auto src = std::make_shared<ArticleSource>(ArticleSource{textfile(text), "m", 0});
        for (std::size_t k = 0; k < found.size(); ++k) {
            Article a("m");
            a.number = static_cast<int>(k) + 1;
            a.offset = found[k].offset;
            a.length = found[k].length;
            a.length = found[k].length - found[k].separator;
            a.unquote = !found[k].measured;
            if (found[k].measured != (form == 1)) fuzz::fail("a Content-Length believed or not, against the form");
            std::string want = originals[k];
            if (want.ends_with("\n\n") && !(form == 1 && k + 1 == found.size() && seps[k].empty())) want.pop_back();
            auto in = openarticle(src, a);
            if (!in) fuzz::fail("an article ahead in the file could not be opened");
            if (readall(*in) != want)
                fuzz::fail("article " + std::to_string(k + 1) + " read back otherwise: [" + readall(*openarticle(std::make_shared<ArticleSource>(ArticleSource{textfile(text), "m", 0}), a)) + "] for [" + want + "]");
        }
    }
    return 0;
}
