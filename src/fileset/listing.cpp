// The directory listing: which entries are input files, how their names are
// written and in which order they stand, and the name lists built from it.
#include <algorithm>
#include <unordered_set>

#include "fileset/fileset.hpp"

namespace zorv {

namespace {

// "*" and "?" against one name, both in the host's folded form.  The
// classic single-backtrack walk: on a mismatch the last "*" takes one
// character more.
bool glob(std::string_view p, std::string_view s) {
    std::size_t pi = 0, si = 0;
    std::size_t star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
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

// dosmatch() on a pattern and a name both folded.
bool foldedmatch(std::string_view pattern, std::string_view name) {
    if (glob(pattern, name)) return true;
    // "a.*" takes in "a", and "*.*" every name, as DOS does.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool wild(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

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
    return foldedmatch(host::foldcase(pattern), host::foldcase(name));
}

bool listorder(std::string_view a, std::string_view b) {
    auto [an, ae] = nameparts(a);
    auto [bn, be] = nameparts(b);
    // string_view compares bytes as unsigned values.
    if (int c = an.compare(bn); c != 0) return c < 0;
    if (int c = ae.compare(be); c != 0) return c < 0;
    // Only "abc" and "abc." share both parts: the shorter first.
    return a < b;
}

namespace {

// The listed names that `matches` takes (given each name and its folded
// form), in listing order, each once among those that fold alike.
template <class Matches>
std::vector<std::string> listingof(const std::vector<host::DirEntry>& entries, Matches matches) {
    std::vector<std::pair<std::string, std::string>> found;  // name, folded
    found.reserve(entries.size());
    for (const auto& e : entries) {
        if (!listed(e)) continue;
        std::string n = host::lowered(e.name);
        std::string folded = host::foldcase(n);
        if (!matches(n, folded)) continue;
        found.emplace_back(std::move(n), std::move(folded));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return listorder(a.first, b.first); });
    // Names that differ only in letter case stand once: the lookup finds
    // one file for them, and only that file is read or deleted.
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& [n, folded] : found)
        if (seen.insert(std::move(folded)).second) names.push_back(std::move(n));
    return names;
}

}  // namespace

std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     std::optional<std::string_view> pattern) {
    const std::string p = pattern ? host::foldcase(*pattern) : std::string();
    return listingof(entries, [&](const std::string&, const std::string& folded) {
        return !pattern || foldedmatch(p, folded);
    });
}

std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     const std::vector<std::string>& patterns) {
    // Each entry is looked at once, so a name that several patterns match
    // stands once, in its place in the listing order.  The names without
    // a wildcard stand in a set, so the names a shell expanded cost one
    // look-up per entry however many they are.
    std::unordered_set<std::string> names;
    std::vector<std::string> wilds;
    for (const std::string& p : patterns) {
        if (wild(p))
            wilds.push_back(host::foldcase(p));
        else
            names.insert(host::foldcase(p));
    }
    return listingof(entries, [&](const std::string&, const std::string& folded) {
        return names.count(folded) != 0 ||
               std::any_of(wilds.begin(), wilds.end(), [&](const std::string& p) { return foldedmatch(p, folded); });
    });
}

bool namewithdirectory(std::string_view name) { return host::withdirectory(name); }

std::vector<std::string> allnames(const std::vector<std::string>& listing) {
    std::vector<std::string> names;
    names.reserve(listing.size());
    for (const std::string& n : listing) {
        if (n == kOkName) {
            names.emplace_back();  // its place stays, as an empty entry
            continue;
        }
        // The log is never an input of the run that writes it.
        if (n == kLogName) continue;
        names.push_back(n);
    }
    return names;
}

// ---------------------------------------------------------------- the host

std::vector<std::string> readallname(host::Dir& dir) { return allnames(makelisting(dir.list(), std::nullopt)); }

std::vector<std::string> newreadallname(host::Dir& dir, const std::vector<std::string>& wildcards) {
    // Only the current directory is listed: the later steps open every
    // listed name here.  A pattern that holds a directory thus matches
    // nothing (the run refuses such a name before it comes to this).
    return makelisting(dir.list(), wildcards);
}

namespace {

bool listable(std::string_view name) {
    return name.find_first_of(std::string_view("\n\r\x1a/\\", 5)) == std::string_view::npos;
}

void walktree(host::Dir& dir, const std::string& prefix, const std::vector<std::string>& wildcards,
              std::vector<std::string>& out) {
    const std::vector<host::DirEntry> entries = dir.list();
    for (std::string& n : makelisting(entries, wildcards)) out.push_back(prefix + n);
    auto hasdir = [&](std::string_view n) {
        return std::any_of(entries.begin(), entries.end(), [&](const host::DirEntry& e) { return e.directory && e.name == n; });
    };
    const bool maildir = hasdir("cur") && hasdir("new");
    std::vector<std::string> subs;
    for (const host::DirEntry& e : entries) {
        if (!e.directory || !listable(e.name) || !host::bare(e.name)) continue;
        if (e.name[0] == '.' && !maildir) continue;
        if (maildir && e.name == "tmp") continue;
        subs.push_back(e.name);
    }
    std::sort(subs.begin(), subs.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    for (const std::string& s : subs)
        if (auto sub = dir.subdir(s)) walktree(*sub, prefix + s + "/", wildcards, out);
}

}  // namespace

std::vector<std::string> treereadallname(host::Dir& dir, const std::vector<std::string>& wildcards) {
    std::vector<std::string> out;
    walktree(dir, "", wildcards, out);
    return out;
}

}  // namespace zorv
