// The decode loop's line classes, the held line and the damage it finds:
// the fuzz bytes are a payload, encoded here in one of the shapes that real
// encoders and mail transports produce, split into one to three parts of
// equal size as posters split them, each with text where posters put it,
// and decoded by processfile file after file.  A clean posting must give
// back the payload exactly, close the output as complete, and never be
// taken for damaged.  A posting damaged in one of the ways that transports,
// servers and readers damage them must always be found, and repaired where
// the damage is known.  Then the same articles go through a whole list run
// with "/d", watched: a clean posting's parts are all deleted; a damaged
// one's are deleted only when its output is the payload byte for byte.
//
// Input: two shape bytes, a split byte, a damage byte, then the payload.
//   shape bits 0:   zero as backquote or as blank
//              1-2: after the short line: a backquote line, a blank line,
//                   nothing (the end line follows at once), or an empty line
//                   (a transport stripped the blank)
//              3:   carriage returns before the line feeds
//              4:   the end line is the file's last line, without line feed
//              5-6: the lines: whole groups (the short line padded), only
//                   the characters the short line's bytes need, one
//                   character more on every line, or one more on every
//                   full line only
//              7:   a header line of 600 characters before the data
//   shape2 bit 0:   a Ctrl-Z and junk after the end line
//              1:   a signature after the end line
//              2:   a second terminator line after the first
//              3:   a text line shaped like a short data line ("+1 from me,
//                   too!") just before the last part's data when that
//                   begins with a full line: it must never reach the output
//              4:   a text line shaped like data ("FILE 2 OF 3") before the
//                   data of every part after the first
//              5:   a middle part's signature mark right after its data
//                   (no empty line between)
//              6:   the first part gives fewer data lines (a description
//                   took room)
//              7:   a text line before the terminator (when the data ends
//                   with a full line) or after it
//   split: bits 0-1 the number of files (1 + bits mod 3), bits 2-7 the data
//          lines of each part but the last
//   damage bits 0-2: none; trailing blanks stripped from every line (zero
//                   as a blank, one full line made to end in one); one
//                   character lost from a full line; a wire-format dump
//                   (a data line beginning with a dot stored with two);
//                   a middle part cut short (with bit 4, the lines it
//                   lost in a file of their own right after it, with bit 5
//                   the lines of other data there: joined, unproven, every
//                   file kept); a text line beginning with
//                   "end" before a data line (at the end of the part
//                   before when that line begins a part and bit 4 of the
//                   pick is set): text, the output whole all the same; a
//                   part cut inside its last line; two characters more on
//                   a full line
//          bits 3-7: which line, character or part (with shape2 bit 0,
//                   the length a part cut inside its last line keeps: 1 to
//                   60 characters); with no damage, bit 3 puts an all-caps
//                   text line beginning with "M" ("MORE IN PART 2") right
//                   after the data of every part but the last, before its
//                   signature, where the posting writes 0 as a backquote,
//                   and bits 4-5 choose it: it is text, never damage
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/uu/uu.hpp"
#include "harness.hpp"
#include "uuencode.hpp"

namespace {

enum Damage { none, stripped, lostchar, wiredump, cutshort, falseend, cutline, toolong };

struct Shape {
    char zero = '`';
    int terminator = 0;
    bool crlf = false, end_no_lf = false, long_header = false;
    int lines = 0;
    bool ctrlz = false, signature = false, twice = false, lookalike = false;
    bool filetext = false, sigmark = false, firstfewer = false, textbefore = false;
};

// The data lines of the payload, without line ends.
std::vector<std::string> encode(std::string_view data, const Shape& s) {
    std::vector<std::string> lines = zorv::test::uulines(data, s.zero);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string& line = lines[k];
        const std::size_t n = std::min<std::size_t>(45, data.size() - 45 * k);
        if (n < 45) {
            if (s.lines == 1 && n % 3 != 0) line.resize(line.size() - (3 - n % 3));  // only what the bytes need
            if (s.lines == 2) line += s.zero;                                         // one character more
        } else if (s.lines >= 2) {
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

// Some input file held data lines that went into no output.
bool anystray(const zorv::Outputs& out) {
    return std::any_of(out.read.begin(), out.read.end(), [](const zorv::InputRecord& r) { return r.straylines > 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    if (size < 4) return 0;
    Shape s;
    s.zero = (data[0] & 1) ? ' ' : '`';
    s.terminator = (data[0] >> 1) & 3;
    s.crlf = data[0] & 8;
    s.end_no_lf = data[0] & 16;
    s.lines = (data[0] >> 5) & 3;
    s.long_header = data[0] & 128;
    s.ctrlz = data[1] & 1;
    s.signature = data[1] & 2;
    s.twice = data[1] & 4;
    s.lookalike = data[1] & 8;
    s.filetext = data[1] & 16;
    s.sigmark = data[1] & 32;
    s.firstfewer = data[1] & 64;
    s.textbefore = data[1] & 128;
    Damage damage = static_cast<Damage>(data[3] & 7);
    const unsigned pick = data[3] >> 3;
    std::string payload(reinterpret_cast<const char*>(data + 4), size - 4);

    // What each kind of damage needs to be planted at all.
    std::size_t full = payload.size() / 45;  // full data lines
    if (damage == wiredump) {
        // A short line of 14 bytes begins with a dot; whole groups, or one
        // character more on every line (else a stuffed dot cannot be told).
        payload.resize(45 * std::max<std::size_t>(1, full) + 14, '\x5a');
        full = payload.size() / 45;
        if (s.lines == 1) s.lines = 0;
        if (s.lines == 3) s.lines = 2;
    }
    if (damage == stripped) {
        if (full == 0) damage = none;
        s.zero = ' ';
        // One full line ends in the value 0, and so in a blank.
        if (full > 0) payload[45 * (pick % full) + 44] &= static_cast<char>(0xC0);
    }
    if ((damage == lostchar || damage == toolong) && full == 0) damage = none;
    // A line that lost one of 62 characters is a full line of 61: only
    // where the encoder adds no character to its lines is a lost one told.
    if (damage == lostchar && s.lines >= 2) s.lines = 0;

    // The parts: each but the last gives `each` data lines (the first
    // perhaps fewer), the last the rest.
    int files = 1 + (data[2] & 3) % 3;
    const bool edges = damage == stripped || damage == lostchar || damage == toolong || damage == cutline;
    // A damaged line is told from text by the data lines beside it: where
    // damage is planted, every part but the last holds two at least.
    const std::size_t least = edges ? 2 : 1;
    if (damage == cutshort) files = 3;
    if (damage == cutline && files == 1) files = 2;
    // Where damage is planted, data follows the parts before the last: the
    // last one holds a data line too, and where every line loses its
    // trailing blanks, a full line before the short one (a short line alone
    // between text and the close is told from text by nothing).
    const bool lastfull = damage == stripped || payload.size() % 45 == 0;
    const std::size_t usable = damage != none && lastfull && full > 0 ? full - 1 : full;
    // A damaged line is told from text by a data line, the begin line or
    // the close beside it: no text line stands between the data and the
    // terminator where damage is planted.
    if (edges) s.textbefore = false;
    while (files > 1 && usable < least * static_cast<std::size_t>(files - 1)) --files;
    if (damage == cutshort && files != 3) damage = none;
    if (damage == cutline && files == 1) damage = none;
    std::size_t each = 0;
    std::vector<std::size_t> cuts;  // line indexes that begin a new part
    if (files > 1) {
        const std::size_t most = usable / static_cast<std::size_t>(files - 1);
        each = least + (data[2] >> 2) % (most - least + 1);
        std::size_t first = each;
        if (s.firstfewer && damage == none) first = std::max<std::size_t>(1, each / 2);
        for (int k = 0; k + 1 < files; ++k) cuts.push_back(first + each * static_cast<std::size_t>(k));
    }

    std::vector<std::string> lines = encode(payload, s);
    std::string expect = payload;  // what the output must hold
    std::size_t dropped = 0;       // data lines taken out of a middle part
    // A part saved in two files: the lines a middle part lost stand in a
    // file of their own, without headers, right after it in name order;
    // or in their place the lines of other data (a file that is no rest of
    // that part).
    const bool restfile = damage == cutshort && (pick & 2);
    const bool wrongrest = restfile && (pick & 4);
    std::string rest;
    if (damage == cutshort) {
        // The middle part loses its last lines (a tenth and one more).
        dropped = each / 10 + 1;
        const std::size_t at = cuts[1] - dropped;
        std::string other = payload.substr(45 * at, 45 * dropped);
        if (wrongrest)
            for (char& c : other) c = static_cast<char>(c ^ 0x5a);
        for (const std::string& l : encode(other, s)) rest += l + "\n";
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin() + static_cast<std::ptrdiff_t>(cuts[1]));
        expect.erase(45 * at, 45 * dropped);
        cuts[1] -= dropped;
    }
    // The lines before a line is damaged: a clean copy of the damaged part.
    const std::vector<std::string> cleanlines = lines;
    std::size_t target = 0;  // the full line damaged
    if (damage == lostchar || damage == toolong) {
        target = pick % full;
        std::string& l = lines[target];
        if (damage == lostchar)
            l.erase(1 + (pick * 7) % 60, 1);
        else
            l += "!!";
    }
    std::size_t endbefore = lines.size();  // the data line a false end line stands before
    if (damage == falseend && lines.empty()) damage = none;
    if (damage == falseend) endbefore = pick % lines.size();
    std::size_t cutpart = 0;  // the part cut inside its last line
    if (damage == cutline) cutpart = pick % cuts.size();
    // The characters the cut line keeps: every length from its count alone
    // to all but its last character.
    const std::size_t cutkeeps = 1 + (pick | (data[1] & 1u) << 5) % 60;
    // A text line of capitals right after a part's data: told from a data
    // line cut or stripped only where the lines write 0 as a backquote
    // (some line up to the second part's first shows one) and text follows.
    static const char* const kCapitals[] = {"MORE IN PART 2", "MIKE", "MERRY CHRISTMAS!", "MORE TO COME, ENJOY!"};
    const char* capitals = nullptr;
    if (damage == none && (pick & 1) && s.zero == '`' && !cuts.empty()) {
        bool backquote = false;
        for (std::size_t k = 0; k <= cuts.front() && k < lines.size(); ++k)
            backquote = backquote || lines[k].find('`', 1) != std::string::npos;
        if (backquote) capitals = kCapitals[(pick >> 1) & 3];
    }

    // The articles the lines make.
    bool alldamaged = false;
    const auto build = [&](const std::vector<std::string>& lines) {
        std::vector<std::string> texts(static_cast<std::size_t>(files));
        std::size_t part = 0;
        texts[0] = headers(1, files, s) + "begin 644 out.bin\n";
        bool cut = false;  // the part being written ended inside its last line
        // The part being written ends, and the next one begins.
        const auto nextpart = [&] {
            if (!cut && capitals) texts[part] += std::string(capitals) + "\n";
            if (!cut) texts[part] += s.sigmark && part > 0 ? "-- \nposter\n" : "\n-- \nposter\n";
            ++part;
            cut = false;
            texts[part] = headers(static_cast<int>(part) + 1, files, s);
            if (s.filetext) texts[part] += "FILE " + std::to_string(part + 1) + " OF " + std::to_string(files) + "\n";
        };
        // The false end line after the data of the part before.
        const bool endofpart = (pick & 16) != 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k == endbefore && endofpart && part < cuts.size() && k == cuts[part]) {
                texts[part] += "endless thanks to all posters\n";
                endbefore = lines.size();
            }
            while (part < cuts.size() && k == cuts[part]) nextpart();
            const std::size_t laststart = cuts.empty() ? 0 : cuts.back();
            if (s.lookalike && k == laststart && lines[k].size() >= 61) texts[part] += "+1 from me, too!\n";
            if (k == endbefore) texts[part] += "endless thanks to all posters\n";
            if (damage == cutline && part == cutpart && k + 1 == cuts[part]) {
                // The part ends inside this full line.
                texts[part] += lines[k].substr(0, cutkeeps);
                cut = true;
                continue;
            }
            texts[part] += lines[k] + "\n";
        }
        // A last part that holds no data line: its terminator and end line.
        while (part < cuts.size()) nextpart();
        // Whether a middle part keeps no full line whole when trailing blanks
        // are stripped.
        alldamaged = false;
        for (std::size_t p = 1; damage == stripped && p + 1 < static_cast<std::size_t>(files); ++p) {
            bool whole = false;
            for (std::size_t k = cuts[p - 1]; k < cuts[p]; ++k)
                whole = whole || lines[k].find_last_not_of(' ') + 1 >= 61;
            alldamaged = alldamaged || !whole;
        }
        std::string& last = texts.back();
        // After the short line (after the last full line when the payload is
        // a multiple of 45 bytes, or right after the begin line when it is
        // empty: then the terminator has nothing to decode).
        const bool endsfull = payload.size() % 45 == 0;
        if (s.textbefore && endsfull) last += "That's all\n";
        static const char* const kTerm[] = {"`\n", " \n", "", "\n"};
        last += kTerm[s.terminator];
        if (s.twice) last += "`\n";
        // (Text after a short line that no terminator follows drops it: an
        // empty line takes it in only right before the end line.)
        if (s.textbefore && !endsfull && s.terminator < 2) last += "That's all\n";
        last += "end";
        if (!s.end_no_lf || s.signature || s.ctrlz) last += "\n";
        if (s.signature) last += "\n-- \nposter\n";
        if (s.ctrlz) last += "\x1a" "begin 644 junk.bin\nM" + std::string(60, 'x') + "\n";
        for (std::string& t : texts) {
            std::string out;
            std::size_t at = 0;
            while (at < t.size()) {
                std::size_t lf = t.find('\n', at);
                const bool end = lf == std::string::npos;
                std::string l = t.substr(at, end ? std::string::npos : lf - at);
                at = end ? t.size() : lf + 1;
                if (damage == stripped) l.erase(l.find_last_not_of(' ') + 1);
                if (damage == wiredump && !l.empty() && l[0] == '.') l.insert(0, 1, '.');
                out += l;
                if (!end) out += s.crlf ? "\r\n" : "\n";
            }
            t = out;
        }
        return texts;
    };
    const std::vector<std::string> texts = build(lines);

    fuzz::Scratch& sc = fuzz::scratch();
    sc.clear();
    for (int k = 0; k < files; ++k) sc.put("p" + std::to_string(k + 1), texts[static_cast<std::size_t>(k)]);
    std::string got;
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
        got = sc.get("out.bin").value_or("");
        if (sc.get("junk.bin")) fuzz::fail("read past a Ctrl-Z");
        const auto why = [&] {
            std::string w = " (damage kind " + std::to_string(damage) + ", " + std::to_string(got.size()) +
                            " bytes for " + std::to_string(expect.size()) + ")\n" + con.tail;
            return w;
        };
        if (r.out.finished.empty()) fuzz::fail("no output" + why());
        const OutputRecord& o = r.out.finished.front();
        switch (damage) {
        case none:
            if (!sc.get("out.bin")) fuzz::fail("no output file" + why());
            if (got != payload) fuzz::fail("the output differs from the payload" + why());
            if (evidence::wrong(o.evidence, Evidence::Kind::stream)) fuzz::fail("a clean posting was taken for damaged" + why());
            if (anystray(r.out)) fuzz::fail("data lines of a clean posting went into no output" + why());
            break;
        case stripped:
            // A middle part whose every data line was damaged is told from
            // text by its place alone: found as a part cut short.
            if (alldamaged) {
                if (!evidence::wrong(o.evidence, Evidence::Kind::stream)) fuzz::fail("a part of damaged lines alone was not found" + why());
                break;
            }
            [[fallthrough]];
        case wiredump:
            // Known where it is, and put right byte for byte.
            if (o.damagedlines == 0 || o.repaired != o.damagedlines) fuzz::fail("damage not found or not repaired" + why());
            if (got != expect) fuzz::fail("a repaired output differs from the payload" + why());
            break;
        case lostchar:
        case cutline:
            // Found, and the output keeps its size.
            if (o.damagedlines == 0 || o.repaired == 0) fuzz::fail("damage not found or not repaired" + why());
            if (got.size() != expect.size()) fuzz::fail("a repaired output lost its size" + why());
            break;
        case toolong:
            if (o.damagedlines == 0) fuzz::fail("a line too long was not found" + why());
            break;
        case cutshort:
            if (o.cutshort == 0) fuzz::fail("a part cut short was not found" + why());
            if (got != expect) fuzz::fail("the output differs from what the parts hold" + why());
            break;
        case falseend:
            // Data lines of the output follow it: it was text.
            if (got != payload) fuzz::fail("an output cut at a line that only begins with end" + why());
            if (anystray(r.out)) fuzz::fail("data lines after a line that only begins with end went into no output" + why());
            break;
        }
    }

    // The same articles in a list run that deletes what it proved decoded.
    sc.clear();
    fuzz::Articles before;
    for (int k = 0; k < files; ++k) before.put(sc, "p" + std::to_string(k + 1), texts[static_cast<std::size_t>(k)]);
    if (restfile) before.put(sc, "p2b", rest);
    // A part posted twice: the damaged part's clean copy beside it, named
    // right after it (or the clean copy under the part's name, the damaged
    // one after it).
    const bool twice = damage == lostchar && (pick & 2);
    std::string damagedname, cleanname;
    if (twice) {
        std::size_t p = 0;
        while (p < cuts.size() && cuts[p] <= target) ++p;
        const std::string name = "p" + std::to_string(p + 1);
        const bool cleanfirst = pick & 4;
        damagedname = cleanfirst ? name + "r" : name;
        cleanname = cleanfirst ? name : name + "r";
        const std::vector<std::string> clean = build(cleanlines);
        before.put(sc, cleanname, clean[p]);
        before.put(sc, damagedname, texts[p]);
    }
    const int status = fuzz::run_checked(sc, before, {"zorv", "/d", "p*"}, "n");
    int kept = 0;
    for (int k = 0; k < files; ++k) kept += sc.get("p" + std::to_string(k + 1)) ? 1 : 0;
    if (twice) {
        // The damaged copy never goes, and the parts go only with the
        // payload written.
        const auto got = sc.get("out.bin");
        if (!sc.get(damagedname)) fuzz::fail("the damaged copy of a part posted twice was deleted");
        const bool read = got && *got == payload;
        if (!sc.get(cleanname) && !read) fuzz::fail("a part posted twice: its parts went, the output not the payload");
        fuzz::countcopy(read, !sc.get(cleanname));
    }
    if (restfile) {
        // The rest is joined; nothing in uu lines proves it the right one,
        // so every file stays and the status says so.  A wrong rest joined
        // must never let a part go.
        const auto joined = sc.get("out.bin");
        if (!wrongrest && (!joined || *joined != payload)) fuzz::fail("the rest of a part saved in two files was not joined");
        if (kept != files || !sc.get("p2b") || status != 4)
            fuzz::fail("a part joined from two files let a file go, status " + std::to_string(status));
        fuzz::countjoin(wrongrest, kept != files || !sc.get("p2b"));
    }
    if (damage == none && (kept != 0 || status != 0))
        fuzz::fail("a clean posting's parts were kept (" + std::to_string(kept) + "), status " + std::to_string(status));
    const auto out = sc.get("out.bin");
    if (kept != files && (!out || *out != payload))
        fuzz::fail("a part of a posting whose output differs from the payload was deleted (damage kind " +
                   std::to_string(damage) + ")");
    sc.clear();
    return 0;
}
