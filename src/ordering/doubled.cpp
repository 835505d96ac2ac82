// Parts posted twice: reposts are common, and one copy may be damaged.
// The copy read is the one that the posting itself bears out: no damaged
// line, and the line count of the posting's other parts (posters cut the
// encoded lines into parts of equal size).  Where several copies do and
// their bytes differ, nothing tells which is right: the first is read, and
// the output is not proven.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "ordering/ordering.hpp"

namespace zorv {

namespace {

struct Copy {
    node* nd;
    CopyScan scan;
};

// The copy of part `p` (of lo..R) to read, among `copies`, by the line
// count `ref` of the posting's parts that are not its last and did not
// come twice (0: none to compare with).  A copy is clean when it has no
// damaged line, and its begin line (end line) when it is the first (last)
// part; its count fits when it is that of the others, one more or less
// (whether the begin line took a line of the first part), or, for the
// first and the last part, fewer.  The copy read is the first that is
// clean and fits, else the first that is clean, else the first.  Returns
// its index and whether another copy as good gave other bytes.
std::pair<std::size_t, bool> choose(const std::vector<Copy>& copies, int p, int lo, int R, int ref) {
    auto clean = [&](const Copy& c) {
        const CopyScan& s = c.scan;
        return s.uu && s.damaged == 0 && (p != lo || s.begin) && (p != R || s.end);
    };
    auto fits = [&](const Copy& c) {
        const int n = c.scan.datalines;
        if (ref == 0) return true;
        if (p == lo || p == R) return n <= ref + 1;
        return n >= ref - 1 && n <= ref + 1;
    };
    for (const bool needfit : {true, false}) {
        std::optional<std::size_t> used;
        bool differ = false;
        for (std::size_t k = 0; k < copies.size(); ++k) {
            if (!clean(copies[k]) || (needfit && !fits(copies[k]))) continue;
            if (!used)
                used = k;
            else if (copies[k].scan.digest != copies[*used].scan.digest)
                differ = true;
        }
        if (used) return {*used, differ};
    }
    return {0, false};
}

}  // namespace

void choosecopies(std::vector<std::vector<node*>>& runs, std::vector<node*>& suspects, host::Dir& dir,
                  std::vector<Doubled>& doubled) {
    // The nodes of each posting: its subject without the part numbers, and
    // its total.  Each part's copies in the order the ordering left them
    // (the runs first, then the suspects).
    // A run holds each part number once, so two copies of a part that no
    // suspect holds stand in two runs, which stay as they are: only a
    // posting with a node among the suspects can change, and only nodes of
    // a total that some suspect has are looked at (most runs have no
    // suspect at all).
    auto counted = [](const node* n) { return !n->subjectless && n->right >= 1 && n->left >= 0 && n->left <= n->right; };
    std::set<int> totals;
    for (const node* n : suspects)
        if (counted(n)) totals.insert(n->right);
    if (totals.empty()) return;
    std::map<std::pair<std::string, int>, std::map<int, std::vector<node*>>> postings;
    std::vector<node*> all;
    for (const auto& run : runs) all.insert(all.end(), run.begin(), run.end());
    all.insert(all.end(), suspects.begin(), suspects.end());
    for (node* n : all)
        if (counted(n) && totals.count(n->right)) postings[{partless(n->subject), n->right}][n->left].push_back(n);

    for (auto& [key, parts] : postings) {
        const int R = key.second;
        const bool twice = std::any_of(parts.begin(), parts.end(), [](const auto& p) { return p.second.size() > 1; });
        if (!twice) continue;
        const int lo = parts.count(0) ? 0 : 1;
        if (static_cast<int>(parts.size()) != R - lo + 1) continue;  // a part missing
        std::set<const node*> members;
        for (const auto& [p, copies] : parts) members.insert(copies.begin(), copies.end());
        // A run that mixes this posting with other nodes, and a posting
        // posted whole twice (two runs of it), stay as they are.
        bool mixed = false;
        int ofit = 0;
        for (const auto& run : runs) {
            const auto in = std::count_if(run.begin(), run.end(), [&](const node* n) { return members.count(n) > 0; });
            mixed = mixed || (in > 0 && in != static_cast<std::ptrdiff_t>(run.size()));
            ofit += in > 0 ? 1 : 0;
        }
        if (mixed || ofit > 1) continue;

        // Every copy looked at; a posting that is not uu stays as it is.
        std::map<int, std::vector<Copy>> scans;
        bool uu = true;
        for (const auto& [p, copies] : parts)
            for (node* n : copies) {
                auto f = dir.open_text(n->article.file);
                Copy c{n, f ? scancopy(*f) : CopyScan{}};
                uu = uu && c.scan.uu;
                scans[p].push_back(c);
            }
        if (!uu) continue;
        // The line count of the parts that neither end the posting nor came
        // twice: the most of them (a first part may give fewer).
        int ref = 0;
        for (const auto& [p, copies] : scans)
            if (copies.size() == 1 && p != R) ref = std::max(ref, copies.front().scan.datalines);

        std::vector<node*> run;
        std::vector<node*> unused;
        for (auto& [p, copies] : scans) {
            if (copies.size() == 1) {
                run.push_back(copies.front().nd);
                continue;
            }
            const auto [k, differ] = choose(copies, p, lo, R, ref);
            run.push_back(copies[k].nd);
            Doubled d;
            d.used = copies[k].nd->article;
            d.differ = differ;
            for (std::size_t j = 0; j < copies.size(); ++j)
                if (j != k) {
                    d.others.push_back(copies[j].nd->article);
                    unused.push_back(copies[j].nd);
                }
            doubled.push_back(std::move(d));
        }
        // The posting's run in the place of the one it had (its only one),
        // or after the others.
        auto had = std::find_if(runs.begin(), runs.end(),
                                [&](const auto& r) { return !r.empty() && members.count(r.front()) > 0; });
        std::vector<node*> left;
        for (node* n : suspects)
            if (!members.count(n)) left.push_back(n);
        // The copies not used are suspects, in the order they had.
        for (node* n : all)
            if (std::find(unused.begin(), unused.end(), n) != unused.end()) left.push_back(n);
        suspects = std::move(left);
        if (had != runs.end())
            *had = std::move(run);
        else
            runs.push_back(std::move(run));
    }
}

}  // namespace zorv
