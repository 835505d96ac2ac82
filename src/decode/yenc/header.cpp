// Parsing the yEnc keyword lines.
#include "decode/yenc/header.hpp"

#include <vector>

namespace zorv::yenc {

namespace {

constexpr bool isblank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (isblank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (isblank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// One keyword=value pair of a line; the value runs to the next blank.
struct Pair {
    std::string_view key, value;
    std::size_t rest;  // where the value starts in the line
};

// The pairs of a line after its keyword, in order.  Words without "=" are
// passed over.
std::vector<Pair> pairs(std::string_view line, std::size_t from) {
    std::vector<Pair> out;
    std::size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && isblank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isblank(line[i])) ++i;
        const std::string_view word = line.substr(start, i - start);
        const std::size_t eq = word.find('=');
        if (eq != std::string_view::npos && eq > 0)
            out.push_back({word.substr(0, eq), word.substr(eq + 1), start + eq + 1});
    }
    return out;
}

// A decimal number of at most 15 digits (enough for 2^40 and then some).
std::optional<std::uint64_t> decimal(std::string_view s) {
    s = trimmed(s);
    if (s.empty() || s.size() > 15) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// A CRC: one to eight hexadecimal digits, "0x" before them allowed.  Some
// posting programs print the CRC as a signed 32-bit number widened to 64
// bits: sixteen digits whose first eight are all "f" are its lower 32 bits.
std::optional<std::uint32_t> hex32(std::string_view s) {
    s = trimmed(s);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    if (s.size() == 16 && s.substr(0, 8).find_first_not_of("fF") == std::string_view::npos) s.remove_prefix(8);
    if (s.empty() || s.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (const char c : s) {
        std::uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        v = v << 4 | d;
    }
    return v;
}

// Reads a number into `to`; a value that is no number sets the fault.
void number(std::string_view value, std::optional<std::uint64_t>& to, Fault& fault) {
    to = decimal(value);
    if (!to && fault == Fault::none) fault = Fault::badnumber;
}

bool startswith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Where an =ypart keyword stands in the rest of a begin line, if it does.
std::size_t ypartat(std::string_view s) {
    for (std::size_t at = s.find("=ypart"); at != std::string_view::npos; at = s.find("=ypart", at + 1)) {
        const std::size_t after = at + 6;
        if (after == s.size() || isblank(s[after])) return at;
    }
    return std::string_view::npos;
}

PartLine partfrom(std::string_view line, std::size_t from) {
    PartLine p;
    std::optional<std::uint64_t> begin, end;
    for (const Pair& kv : pairs(line, from)) {
        if (kv.key == "begin") number(kv.value, begin, p.fault);
        else if (kv.key == "end") number(kv.value, end, p.fault);
    }
    if (!begin || !end) {
        if (p.fault == Fault::none) p.fault = Fault::badnumber;
        return p;
    }
    p.range = {*begin, *end};
    if (*begin == 0 && p.fault == Fault::none) p.fault = Fault::beginzero;
    return p;
}

}  // namespace

const char* faulttext(Fault f) {
    switch (f) {
    case Fault::none: return "";
    case Fault::nosize: return "no size";
    case Fault::badnumber: return "a number that is not one";
    case Fault::sizetoolarge: return "size too large";
    case Fault::partbeyondtotal: return "part beyond total";
    case Fault::nopart: return "no =ypart line";
    case Fault::beginzero: return "begin=0";
    case Fault::beginafterend: return "begin after end";
    case Fault::endbeyondsize: return "end beyond size";
    }
    return "";
}

bool isbeginline(std::string_view line) { return startswith(line, "=ybegin "); }
bool ispartline(std::string_view line) { return startswith(line, "=ypart ") || startswith(line, "=ypart\t"); }
bool isendline(std::string_view line) {
    return startswith(line, "=yend") && (line.size() == 5 || isblank(line[5]) || line[5] == '\r');
}

std::optional<BeginLine> parsebegin(std::string_view line) {
    BeginLine b;
    std::optional<std::uint64_t> size;
    bool named = false;
    std::string_view head = line;
    // name= takes the rest of the line: the pairs before it are read alone.
    for (std::size_t at = line.find("name="); at != std::string_view::npos; at = line.find("name=", at + 1)) {
        if (at > 0 && !isblank(line[at - 1])) continue;
        named = true;
        head = line.substr(0, at);
        std::string_view name = line.substr(at + 5);
        const std::size_t ypart = ypartat(name);
        if (ypart != std::string_view::npos) {
            // "=ypart" run into the begin line, after the name.
            const PartLine p = partfrom(name, ypart + 6);
            b.range = p.range;
            if (p.fault != Fault::none) b.fault = p.fault;
            name = name.substr(0, ypart);
        }
        b.name = std::string(trimmed(name));
        break;
    }
    // An =ypart before name= (or on a line without one).
    if (const std::size_t ypart = ypartat(head); ypart != std::string_view::npos) {
        const PartLine p = partfrom(head, ypart + 6);
        b.range = p.range;
        if (p.fault != Fault::none && b.fault == Fault::none) b.fault = p.fault;
        head = head.substr(0, ypart);
    }
    for (const Pair& kv : pairs(head, 8)) {
        if (kv.key == "part") number(kv.value, b.part, b.fault);
        else if (kv.key == "total") number(kv.value, b.total, b.fault);
        else if (kv.key == "line") number(kv.value, b.line, b.fault);
        else if (kv.key == "size") number(kv.value, size, b.fault);
    }
    if (!named && !size && b.fault == Fault::none) return std::nullopt;
    if (!size) {
        if (b.fault == Fault::none) b.fault = Fault::nosize;
        return b;
    }
    b.size = *size;
    if (b.fault != Fault::none) return b;
    if (b.size > kMaxSize) b.fault = Fault::sizetoolarge;
    else if ((b.part && *b.part == 0) || (b.total && *b.total == 0)) b.fault = Fault::badnumber;
    else if (b.part && b.total && *b.part > *b.total) b.fault = Fault::partbeyondtotal;
    return b;
}

PartLine parsepart(std::string_view line) { return partfrom(line, 6); }

EndLine parseend(std::string_view line) {
    EndLine e;
    for (const Pair& kv : pairs(line, 5)) {
        if (kv.key == "size") number(kv.value, e.size, e.fault);
        else if (kv.key == "part") number(kv.value, e.part, e.fault);
        else if (kv.key == "pcrc32" || kv.key == "crc32") {
            auto& to = kv.key == "crc32" ? e.crc32 : e.pcrc32;
            to = hex32(kv.value);
            if (!to && e.fault == Fault::none) e.fault = Fault::badnumber;
        }
    }
    return e;
}

Placement place(const BeginLine& begin, const std::optional<PartLine>& part) {
    Placement p;
    p.fault = begin.fault;
    std::optional<Range> range = begin.range;
    if (part) {
        if (p.fault == Fault::none) p.fault = part->fault;
        range = part->range;
    }
    if (p.fault != Fault::none) return p;
    if (!range) {
        // A single-part post is the whole file; so is the first part of a
        // "multi-part" post that came without its =ypart line.
        if (begin.part && *begin.part != 1) p.fault = Fault::nopart;
        p.length = begin.size;
        return p;
    }
    p.offset = range->begin - 1;
    if (range->end == 0) {
        if (range->begin > begin.size) p.fault = Fault::endbeyondsize;
        return p;
    }
    // An empty part right after the file's last byte (begin = end + 1), as
    // uuenview writes one when the size is a whole number of parts, only
    // carries the file's CRC.
    if (range->begin == range->end + 1 && range->end <= begin.size) p.length = 0;
    else if (range->begin > range->end) p.fault = Fault::beginafterend;
    else if (range->end > begin.size) p.fault = Fault::endbeyondsize;
    else p.length = range->end - range->begin + 1;
    return p;
}

}  // namespace zorv::yenc
