// The decode loop's line classes and the held line: the fuzz bytes are a
// payload, encoded here in one of the shapes that real encoders and mail
// transports produce, spread over one to three input files, and decoded by
// processfile file after file.  Every shape must give back the payload
// exactly and close the output as complete.
//
// Input: two shape bytes, a split byte, then the payload.
//   shape bits 0:   zero as backquote or as blank
//              1-2: after the short line: a backquote line, a blank line,
//                   nothing (the end line follows at once), or an empty line
//                   (a transport stripped the blank)
//              3:   carriage returns before the line feeds
//              4:   the end line is the file's last line, without line feed
//              5-6: the short line: whole groups (padded), only the
//                   characters its bytes need, or padded and one more;
//                   or every full line with one extra character
//              7:   a header line of 600 characters before the data
//   shape2 bit 0:   a Ctrl-Z and junk after the end line
//              1:   a signature after the end line
//              2:   a second terminator line after the first
//              3:   a text line shaped like a short data line ("+1 from me,
//                   too!") just before the last part's data when that
//                   begins with a full line: it must never reach the output
//   split: the number of input files (1 + low two bits mod 3) and where the
//          parts are cut (before a full line or before the short line).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "harness.hpp"
#include "uuencode.hpp"

namespace {

struct Shape {
    char zero = '`';
    int terminator = 0;
    bool crlf = false, end_no_lf = false, long_header = false;
    int shortline = 0;
    bool ctrlz = false, signature = false, twice = false, lookalike = false;
};

// The data lines of the payload, without line ends.
std::vector<std::string> encode(std::string_view data, const Shape& s) {
    std::vector<std::string> lines = zorv::test::uulines(data, s.zero);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string& line = lines[k];
        const std::size_t n = std::min<std::size_t>(45, data.size() - 45 * k);
        if (n < 45) {
            if (s.shortline == 1 && n % 3 != 0) line.resize(line.size() - (3 - n % 3));  // only what the bytes need
            if (s.shortline == 2) line += s.zero;                                   // one character more
        } else if (s.shortline == 3) {
            line += s.zero;
        }
    }
    return lines;
}

std::string headers(int part, int total, const Shape& s) {
    std::string h = "From: poster@example.org\nNewsgroups: alt.binaries.test\n";
    h += "Subject: out.bin (" + std::to_string(part) + "/" + std::to_string(total) + ")\n";
    if (s.long_header) h += "References: " + std::string(600, 'r') + "\n";
    h += "Path: news.example.org!not-for-mail\n\n";
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    if (size < 3) return 0;
    Shape s;
    s.zero = (data[0] & 1) ? ' ' : '`';
    s.terminator = (data[0] >> 1) & 3;
    s.crlf = data[0] & 8;
    s.end_no_lf = data[0] & 16;
    s.shortline = (data[0] >> 5) & 3;
    s.long_header = data[0] & 128;
    s.ctrlz = data[1] & 1;
    s.signature = data[1] & 2;
    s.twice = data[1] & 4;
    s.lookalike = data[1] & 8;
    const std::string_view payload(reinterpret_cast<const char*>(data + 3), size - 3);

    const std::vector<std::string> lines = encode(payload, s);
    const std::size_t full = payload.size() / 45;  // lines before which a part may be cut
    int files = 1 + (data[2] & 3) % 3;
    if (full == 0) files = 1;
    std::vector<std::size_t> cuts;  // line indexes that begin a new part
    for (int k = 1; k < files; ++k) {
        std::size_t at = 1 + ((data[2] >> (2 + 3 * (k - 1))) & 7) % full;
        if (at > full) at = full;
        if (cuts.empty() || at > cuts.back()) cuts.push_back(at);
    }
    files = static_cast<int>(cuts.size()) + 1;

    std::vector<std::string> texts(static_cast<std::size_t>(files));
    std::size_t part = 0;
    texts[0] = headers(1, files, s) + "begin 644 out.bin\n";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (part < cuts.size() && k == cuts[part]) {
            texts[part] += "\n-- \nposter\n";
            ++part;
            texts[part] = headers(static_cast<int>(part) + 1, files, s);
        }
        const std::size_t laststart = cuts.empty() ? 0 : cuts.back();
        if (s.lookalike && k == laststart && lines[k].size() >= 61) texts[part] += "+1 from me, too!\n";
        texts[part] += lines[k] + "\n";
    }
    std::string& last = texts.back();
    // After the short line (after the last full line when the payload is
    // a multiple of 45 bytes, or right after the begin line when it is
    // empty: then the terminator has nothing to decode).
    static const char* const kTerm[] = {"`\n", " \n", "", "\n"};
    last += kTerm[s.terminator];
    if (s.twice) last += "`\n";
    last += "end";
    if (!s.end_no_lf || s.signature || s.ctrlz) last += "\n";
    if (s.signature) last += "\n-- \nposter\n";
    if (s.ctrlz) last += "\x1a" "begin 644 junk.bin\nM" + std::string(60, 'x') + "\n";
    if (s.crlf)
        for (std::string& t : texts) {
            std::string withcr;
            for (char c : t) {
                if (c == '\n') withcr += '\r';
                withcr += c;
            }
            t = withcr;
        }

    fuzz::Scratch& sc = fuzz::scratch();
    sc.clear();
    for (int k = 0; k < files; ++k) sc.put("p" + std::to_string(k + 1), texts[static_cast<std::size_t>(k)]);
    {
        fuzz::Console con;
        fuzz::Keyboard kbd("");
        auto dirp = host::open_directory(sc.work());
        host::Dir& dir = *dirp;
        Run r(con, kbd, dir);
        r.opt.onefile = files == 1;
        Decoding d = r.decoding();
        for (int k = 0; k < files; ++k) processfile(d, "p" + std::to_string(k + 1));
        if (r.out.isopen()) fuzz::fail("the output was not closed as complete:\n" + con.tail);
        r.dec.ifp.reset();
        const auto out = sc.get("out.bin");
        if (!out) fuzz::fail("no output file:\n" + con.tail);
        if (*out != payload)
            fuzz::fail("the output differs from the payload: " + std::to_string(out->size()) + " bytes for " +
                       std::to_string(payload.size()) + "\n" + con.tail);
        if (sc.get("junk.bin")) fuzz::fail("read past a Ctrl-Z");
    }
    sc.clear();
    return 0;
}
