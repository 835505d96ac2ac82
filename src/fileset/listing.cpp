// The directory listing: which entries are input files, how their names are
// written and in which order they stand, and the name lists built from it.
#include <algorithm>

#include "fileset/fileset.hpp"

namespace zorv {

namespace {

// "*" and "?" against one name, ignoring letter case.  The classic
// single-backtrack walk: on a mismatch the last "*" takes one character
// more.
bool glob(std::string_view p, std::string_view s) {
    std::size_t pi = 0, si = 0;
    std::size_t star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == '?' || host::lower(p[pi]) == host::lower(s[si]))) {
            ++pi;
            ++si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// The name part and the extension of a listed name.
std::pair<std::string_view, std::string_view> nameparts(std::string_view n) {
    auto dot = n.rfind('.');
    if (dot == std::string_view::npos) return {n, {}};
    return {n.substr(0, dot), n.substr(dot + 1)};
}

// A name the OK list can carry: its text mode would lose a carriage
// return, end the data at a Ctrl-Z and split the line at a line feed.
bool listed(const host::DirEntry& e) {
    return e.regular && !e.name.empty() && e.name[0] != '.' && e.name.find_first_of("\n\r\x1a") == std::string::npos;
}

}  // namespace

bool dosmatch(std::string_view pattern, std::string_view name) {
    if (glob(pattern, name)) return true;
    // "a.*" takes in "a", and "*.*" every name, as DOS does.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool listorder(std::string_view a, std::string_view b) {
    const bool ascratch = a == kScratchName, bscratch = b == kScratchName;
    if (ascratch || bscratch) return bscratch && !ascratch;
    auto [an, ae] = nameparts(a);
    auto [bn, be] = nameparts(b);
    // string_view compares bytes as unsigned values.
    if (int c = an.compare(bn); c != 0) return c < 0;
    if (int c = ae.compare(be); c != 0) return c < 0;
    // Only "abc" and "abc." share both parts: the shorter first.
    return a < b;
}

namespace {

template <class Matches>
std::vector<std::string> listingof(const std::vector<host::DirEntry>& entries, Matches matches, bool withscratch) {
    std::vector<std::string> names;
    names.reserve(entries.size() + 1);
    for (const auto& e : entries) {
        if (!listed(e)) continue;
        std::string n = host::lowered(e.name);
        if (n == kScratchName) continue;  // stands once, below
        if (!matches(n)) continue;
        names.push_back(std::move(n));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return listorder(a, b); });
    // Names that differ only in letter case stand once: the lookup finds
    // one file for them, and only that file is read or deleted.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (withscratch && matches(kScratchName)) names.emplace_back(kScratchName);
    return names;
}

}  // namespace

std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     std::optional<std::string_view> pattern, bool withscratch) {
    return listingof(
        entries, [&](std::string_view n) { return !pattern || dosmatch(*pattern, n); }, withscratch);
}

std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     const std::vector<std::string>& patterns, bool withscratch) {
    // Each entry is looked at once, so a name that several patterns match
    // stands once, in its place in the listing order.
    return listingof(
        entries,
        [&](std::string_view n) {
            return std::any_of(patterns.begin(), patterns.end(),
                               [&](const std::string& p) { return dosmatch(p, n); });
        },
        withscratch);
}

bool namewithdirectory(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

std::string namelistof(const std::vector<std::string>& names) {
    std::size_t size = 0;
    for (const std::string& n : names) size += n.size() + 1;
    std::string list;
    list.reserve(size + 1);
    for (const std::string& n : names) {
        list.append(n);
        list.push_back('\n');
    }
    return list;
}

std::vector<std::string> namesof(const std::string& namelist, int from) {
    std::vector<std::string> names;
    std::size_t at = static_cast<std::size_t>(std::max(from, 0));
    while (at < namelist.size()) {
        std::size_t end = namelist.find('\n', at);
        if (end == std::string::npos) end = namelist.size();
        if (end > at) names.emplace_back(namelist, at, end - at);
        at = end + 1;
    }
    return names;
}

std::string allnamelist(const std::vector<std::string>& listing) {
    std::vector<std::string> names;
    names.reserve(listing.size());
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const std::string& n = listing[k];
        if (n == kOkName) {
            names.emplace_back();  // its place stays, as an empty entry
            continue;
        }
        // The log's line leaves the list as soon as a further character
        // comes; as the very last line it would stay.
        if (n == kLogName && k + 1 < listing.size()) continue;
        names.push_back(n);
    }
    return namelistof(names);
}

std::string patternnamelist(const std::vector<std::string>& listing) {
    std::string list = namelistof(listing);
    // The end marker counts as present when the last name ends in "~", or
    // when it is a name of twelve characters that begins with "~".
    const std::size_t n = list.size();
    const bool lastends = n >= 2 && list[n - 2] == '~';
    const bool twelve = n >= 13 && list[n - 13] == '~' && (n == 13 || list[n - 14] == '\n');
    if (!lastends && !twelve) {
        list.append(kScratchName);
        list.push_back('\n');
    }
    return list;
}

// ---------------------------------------------------------------- the host

void readallname(Run& r) {
    const auto listing = makelisting(r.dir.list(), std::nullopt, true);
    r.walk.namelist = allnamelist(listing);
}

void newreadallname(Run& r, const std::vector<std::string>& wildcards) {
    // Only the current directory is listed: the later steps open every
    // listed name here.  A pattern that holds a directory thus matches
    // nothing (the run refuses such a name before it comes to this).
    const auto listing = makelisting(r.dir.list(), wildcards, true);
    r.walk.namelist = patternnamelist(listing);
}

void newreadallname(Run& r, const std::string& wildcard) { newreadallname(r, std::vector<std::string>{wildcard}); }

}  // namespace zorv
