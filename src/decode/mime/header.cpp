// Header blocks, structured field values and their parameters, encoded
// words and character sets.
#include "decode/mime/header.hpp"

#include <algorithm>
#include <map>

#include "decode/base64/kernel.hpp"

namespace zorv::mime {

namespace {

// Turns the raw header lines of a message into named fields and reads field values as UTF-8.
// HeaderBlock::add() must get the lines in order, since a folded line extends the field just
// before it. A value goes through decodewords() when it is free text, or through parsestructured()
// when it is a type with parameters. Both use tocharset() for encoded text, which clears
// Text::known when the bytes do not fit a known character set. partialof() then works on what
// parsestructured() returned. Letter case is folded for ASCII alone, so the locale has no
// influence.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

int hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length of the valid UTF-8 sequence at s[at], or 0.
std::size_t utf8sequence(std::string_view s, std::size_t at) {
    // The caller must keep at below s.size(); only the bytes after the first are checked against
    // the end here.
    const auto c = static_cast<unsigned char>(s[at]);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned min;
    // 0xc0 and 0xc1 could only start overlong forms and 0xf5 upwards only values above 0x10ffff,
    // so neither is accepted as a first byte.
    if (c >= 0xc2 && c <= 0xdf) n = 2, min = 0x80;
    else if (c >= 0xe0 && c <= 0xef) n = 3, min = 0x800;
    else if (c >= 0xf0 && c <= 0xf4) n = 4, min = 0x10000;
    else return 0;
    if (at + n > s.size()) return 0;
    // Keeps the payload bits of the first byte: for n = 3 the mask is 0x7f >> 3 = 0x0f, for n = 2
    // it is 0x1f.
    unsigned cp = c & (0x7fu >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[at + k]);
        if ((d & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3fu);
    }
    // min catches overlong forms that the first byte lets through: e0 80 80 gives 0, below 0x800.
    // The last test drops surrogates, such as ed a0 80 for 0xd800.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

bool validutf8(std::string_view s) {
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t n = utf8sequence(s, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

// The bytes of a B-encoded word: the alphabet characters, padding and any
// other character passed over.
std::string frombase64(std::string_view s) {
    std::string out;
    unsigned bits = 0;
    int n = 0;
    for (char c : s) {
        const int v = base64::value(static_cast<unsigned char>(c));
        if (v < 0) continue;
        bits = bits << 6 | static_cast<unsigned>(v);
        if (++n == 4) {
            out.push_back(static_cast<char>(bits >> 16 & 0xff));
            out.push_back(static_cast<char>(bits >> 8 & 0xff));
            out.push_back(static_cast<char>(bits & 0xff));
            bits = 0;
            n = 0;
        }
    }
    // Two characters left over hold 12 bits, so the shift is 4 and one byte comes out; three hold
    // 18, so the shifts are 10 and 2 for two bytes. "TWE" gives "Ma" this way. A single left-over
    // character has just 6 bits and is dropped.
    if (n >= 2) out.push_back(static_cast<char>(bits >> (6 * n - 8) & 0xff));
    if (n == 3) out.push_back(static_cast<char>(bits >> 2 & 0xff));
    return out;
}

// The bytes of a Q-encoded word ("_" is a blank), or of an RFC 2231
// value (percent-escapes; q false).
std::string fromescapes(std::string_view s, char escape, bool q) {
    std::string out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (q && s[k] == '_') {
            out.push_back(' ');
        } else if (s[k] == escape && k + 2 < s.size() && hexvalue(s[k + 1]) >= 0 && hexvalue(s[k + 2]) >= 0) {
            // An escape without two hex digits inside the text falls to the last branch and stays
            // as written, so "=4" at the end remains "=4". The loop's own step passes the escape
            // character, hence k moves on by two.
            out.push_back(static_cast<char>(hexvalue(s[k + 1]) << 4 | hexvalue(s[k + 2])));
            k += 2;
        } else {
            out.push_back(s[k]);
        }
    }
    return out;
}

// One encoded word at s[at] ("=?charset?E?text?="): its decoded text and
// its length, or nothing.
struct Word {
    Text text;
    std::size_t length = 0;
};
std::optional<Word> encodedword(std::string_view s, std::size_t at) {
    // at may not lie beyond the end of s, or compare() throws; the loop in decodewords()
    // guarantees that.
    if (s.compare(at, 2, "=?") != 0) return std::nullopt;
    const std::size_t q1 = s.find('?', at + 2);
    if (q1 == std::string_view::npos || q1 + 2 >= s.size() || s[q1 + 2] != '?') return std::nullopt;
    const char enc = lower(s[q1 + 1]);
    if (enc != 'b' && enc != 'q') return std::nullopt;
    // The search starts behind the third question mark because a Q text may itself begin with "=".
    // In "=?utf-8?q?=41?=" q1 is 7, and a search from 9 would take "?=" there as the end; from 10
    // it finds the real one at 13.
    const std::size_t end = s.find("?=", q1 + 3);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view charset = s.substr(at + 2, q1 - at - 2);
    // RFC 2231 lets a language follow the character set: "utf-8*en".
    charset = charset.substr(0, charset.find('*'));
    const std::string_view body = s.substr(q1 + 3, end - q1 - 3);
    // With a blank in the body this is no encoded word, and decodewords() then copies the
    // characters as plain text.
    if (charset.empty() || body.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
    Word w;
    w.text = tocharset(enc == 'b' ? frombase64(body) : fromescapes(body, '=', true), charset);
    w.length = end + 2 - at;
    return w;
}

}  // namespace

bool HeaderBlock::fieldline(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    // Bytes from 0x80 up are refused whether char is signed or not: they are negative in the one
    // case and above '~' in the other.
    for (std::size_t k = 0; k < colon; ++k)
        if (line[k] <= ' ' || line[k] > '~') return false;
    return true;
}

void HeaderBlock::add(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        // The continuation of a line that was not kept is dropped too; otherwise it would be glued
        // to an earlier, unrelated field. open_ is set only after a push, so back() has a field to
        // return.
        if (!open_) return;
        std::string& v = fields_.back().value;
        // This cannot wrap below zero: a stored value starts at no more than kFieldLimit and each
        // append is held to the room left. The blank that starts the folded line is kept and
        // separates the joined parts.
        const std::size_t room = kFieldLimit - v.size();
        if (line.size() > room) cut_ = true;
        v.append(line.substr(0, room));
        return;
    }
    // Cleared before the tests below, so that a line refused by one of them also ends the last
    // field.
    open_ = false;
    // Other fields go at their first letter.
    if (mimeonly_ && (line.empty() || (lower(line[0]) != 'c' && lower(line[0]) != 'm'))) return;
    if (!fieldline(line)) return;
    if (mimeonly_) {
        const auto starts = [line](std::string_view word) {
            if (line.size() < word.size()) return false;
            for (std::size_t k = 0; k < word.size(); ++k)
                if (lower(line[k]) != word[k]) return false;
            return true;
        };
        if (!starts("content-") && !starts("mime-version:")) return;
    }
    // When the block is full open_ stays false, so the folded lines of the field left out are
    // passed over with it.
    if (fields_.size() >= kFieldsLimit) {
        cut_ = true;
        return;
    }
    const std::size_t colon = line.find(':');
    Field f;
    f.name = lowered(line.substr(0, colon));
    std::string_view v = line.substr(colon + 1);
    while (!v.empty() && (v[0] == ' ' || v[0] == '\t')) v.remove_prefix(1);
    if (v.size() > kFieldLimit) {
        cut_ = true;
        v = v.substr(0, kFieldLimit);
    }
    f.value = std::string(v);
    fields_.push_back(std::move(f));
    open_ = true;
}

// Names are stored in lower case and compared exactly, so name must be lower case. The pointer
// leads into fields_, and a later add() may move the fields and leave it dangling.
const Field* HeaderBlock::find(std::string_view name) const {
    for (const Field& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

Text tocharset(std::string_view bytes, std::string_view charset) {
    Text t;
    t.charset = lowered(trimmed(charset));
    const std::string& cs = t.charset;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (cs == "utf-8" || cs == "utf8") {
        // Malformed UTF-8 is still copied unchanged; known = false is the caller's only sign of
        // it.
        t.known = validutf8(bytes);
        t.utf8 = std::string(bytes);
    } else if (cs.empty() || cs == "us-ascii" || cs == "ascii") {
        t.known = ascii;
        t.utf8 = std::string(bytes);
    } else if (cs == "iso-8859-1" || cs == "iso8859-1" || cs == "iso_8859-1" || cs == "latin1" || cs == "l1") {
        for (char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80) {
                t.utf8.push_back(c);
            } else {
                // Latin-1 codes equal the Unicode code points, so each upper byte becomes a
                // two-byte sequence: 0xe9 gives 0xc3 (0xc0 | 3) and 0xa9 (0x80 | 0x29).
                t.utf8.push_back(static_cast<char>(0xc0 | u >> 6));
                t.utf8.push_back(static_cast<char>(0x80 | (u & 0x3f)));
            }
        }
    } else {
        // Its bytes as they came; ASCII stands for itself in nearly every
        // character set, and every other byte is made safe by the naming.
        t.known = false;
        t.utf8 = std::string(bytes);
    }
    return t;
}

Text decodewords(std::string_view value) {
    Text out;
    std::size_t at = 0;
    std::size_t pending = 0;  // blanks since the last encoded word, held back
    bool afterword = false;
    while (at < value.size()) {
        if (const auto w = encodedword(value, at)) {
            // Blanks between two encoded words are not part of the text.
            if (afterword) out.utf8.resize(out.utf8.size() - pending);
            out.utf8 += w->text.utf8;
            // One word that is not known marks the whole text, and later good words do not reset
            // it. With several such words the charset of the last one stays.
            if (!w->text.known) {
                out.known = false;
                out.charset = w->text.charset;
            }
            at += w->length;
            afterword = true;
            pending = 0;
            continue;
        }
        const char c = value[at++];
        out.utf8.push_back(c);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // The blank is already in the output and merely counted, so that a following encoded
            // word can cut it off again. If ordinary text follows instead, the count is reset and
            // the blanks stay.
            ++pending;
        } else {
            afterword = false;
            pending = 0;
        }
    }
    return out;
}

const Param* Structured::param(std::string_view name) const {
    for (const Param& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

Structured parsestructured(std::string_view value) {
    Structured s;
    // Comments go first: "(...)" outside quoted strings, nested.
    std::string text;
    {
        int depth = 0;
        bool quoted = false;
        for (std::size_t k = 0; k < value.size(); ++k) {
            const char c = value[k];
            // A quote inside a comment does not count, and a parenthesis inside a quoted string
            // starts no comment.
            if (depth == 0 && c == '"' ) quoted = !quoted;
            if (quoted || depth == 0) {
                if (!quoted && c == '(') {
                    ++depth;
                    continue;
                }
                text.push_back(c);
                // The escaped character is copied along with its backslash, so that \" does not
                // end the string here. The backslash has to survive, as the parameter loop below
                // does the unescaping.
                if (quoted && c == '\\' && k + 1 < value.size()) text.push_back(value[++k]);
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (c == '\\') {
                // Skips the escaped character, so that \) does not close the comment.
                ++k;
            }
        }
    }
    std::string_view v = text;
    const std::size_t semi = v.find(';');
    const std::string_view head = trimmed(v.substr(0, semi));
    const std::size_t slash = head.find('/');
    s.type = lowered(trimmed(head.substr(0, slash)));
    // Without a slash the type takes the whole head and subtype stays empty, as for "attachment".
    if (slash != std::string_view::npos) s.subtype = lowered(trimmed(head.substr(slash + 1)));
    if (semi == std::string_view::npos) return s;

    // The parameters as written.
    struct Raw {
        std::string name;
        std::string value;
    };
    std::vector<Raw> raws;
    std::size_t at = semi;
    while (at < v.size()) {
        while (at < v.size() && (v[at] == ';' || blank(v[at]))) ++at;
        const std::size_t eq = v.find('=', at);
        const std::size_t nextsemi = v.find(';', at);
        if (eq == std::string_view::npos || (nextsemi != std::string_view::npos && nextsemi < eq)) {
            // When no semicolon is left this is npos, which ends the loop; a trailing ";" gets
            // here that way.
            at = nextsemi;  // a parameter without a value
            continue;
        }
        Raw r;
        r.name = lowered(trimmed(v.substr(at, eq - at)));
        at = eq + 1;
        while (at < v.size() && blank(v[at])) ++at;
        if (at < v.size() && v[at] == '"') {
            for (++at; at < v.size() && v[at] != '"'; ++at) {
                // The character after a backslash is taken literally, so an escaped quote goes
                // into the value and does not end it. A semicolon within the quotes is ordinary
                // text as well.
                if (v[at] == '\\' && at + 1 < v.size()) ++at;
                r.value.push_back(v[at]);
            }
            if (at < v.size()) ++at;
        } else {
            const std::size_t end = std::min(v.find(';', at), v.size());
            r.value = std::string(trimmed(v.substr(at, end - at)));
            at = end;
        }
        if (!r.name.empty()) raws.push_back(std::move(r));
    }

    // RFC 2231: "name*" is one encoded value, "name*N" and "name*N*" the
    // pieces of one, plain or encoded.
    struct Piece {
        std::string value;
        bool encoded = false;
    };
    std::map<std::string, std::map<int, Piece>> pieced;
    std::vector<std::string> order;
    std::map<std::string, std::string> plain;
    for (Raw& r : raws) {
        std::string name = r.name;
        bool encoded = false;
        int index = -1;
        // The last star marks percent-encoding and an inner one the piece number: "title*1*" gives
        // title, 1, encoded; "title*1" the same but plain; "title*" counts as encoded piece 0;
        // "title" keeps index -1.
        if (!name.empty() && name.back() == '*') {
            encoded = true;
            name.pop_back();
        }
        const std::size_t star = name.find('*');
        if (star != std::string::npos) {
            const std::string digits = name.substr(star + 1);
            // Four digits at most keep std::stoi within range; a parameter with another suffix is
            // left out.
            if (digits.empty() || digits.size() > 4 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            index = std::stoi(digits);
            name = name.substr(0, star);
        } else if (encoded) {
            index = 0;
        }
        // The maps sort by name, so the order of first appearance is kept separately for params.
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        if (index < 0) {
            // emplace() leaves an existing entry alone, so of two parameters with the same name
            // the first counts; the same goes for pieces with the same number.
            plain.emplace(name, std::move(r.value));
        } else {
            pieced[name].emplace(index, Piece{std::move(r.value), encoded});
        }
    }
    for (const std::string& name : order) {
        Param p;
        p.name = name;
        const auto it = pieced.find(name);
        if (it == pieced.end()) {
            const std::string& raw = plain[name];
            // Encoded words do not belong in parameters, but mailers write
            // them there.
            p.value = raw.find("=?") != std::string::npos ? decodewords(raw) : Text{raw, true, ""};
            s.params.push_back(std::move(p));
            continue;
        }
        std::string bytes, charset;
        int expect = 0;
        for (const auto& [index, piece] : it->second) {
            // The map yields the pieces by rising number whatever their order in the header. With
            // 0, 1 and 3 given, the value is made of 0 and 1.
            if (index != expect++) break;  // the pieces stop at a gap
            std::string_view pv = piece.value;
            if (piece.encoded && index == 0) {
                // charset'language'value
                const std::size_t q1 = pv.find('\'');
                const std::size_t q2 = q1 == std::string_view::npos ? q1 : pv.find('\'', q1 + 1);
                if (q2 != std::string_view::npos) {
                    charset = std::string(pv.substr(0, q1));
                    pv = pv.substr(q2 + 1);
                }
            }
            // Only pieces marked as encoded are unescaped; a "%20" in a plain piece stays three
            // characters. So title*0*=utf-8''a%20 followed by title*1=b gives "a b".
            bytes += piece.encoded ? fromescapes(pv, '%', false) : std::string(pv);
        }
        // The character set is applied after joining, because a character may be split between
        // pieces: %C3 at the end of one and %A9 at the start of the next form one letter.
        p.value = tocharset(bytes, charset);
        s.params.push_back(std::move(p));
    }
    return s;
}

std::optional<Partial> partialof(const Structured& type) {
    if (type.type != "message" || type.subtype != "partial") return std::nullopt;
    const auto number = [](const Param* p) {
        if (!p || p->value.utf8.empty() || p->value.utf8.size() > 6) return 0;
        int n = 0;
        for (char c : p->value.utf8) {
            if (c < '0' || c > '9') return 0;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    const Param* id = type.param("id");
    Partial p;
    p.number = number(type.param("number"));
    p.total = number(type.param("total"));
    // (A number above the total is still a fragment: its set is not to be
    // believed.)
    if (!id || id->value.utf8.empty() || p.number < 1) return std::nullopt;
    p.id = id->value.utf8;
    return p;
}

}  // namespace zorv::mime
