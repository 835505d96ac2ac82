// The ordering step: the header scan makes one node per input file, the
// nodes are sorted by subject, complete runs of parts are found, the rest
// get a second chance sorted by their date texts; the complete parts go to
// the OK list, the suspects are reported and, when the user wants them,
// decoded after the complete parts.  The plan names the complete runs, the
// suspects and the decode order.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>

#include "article/archive.hpp"
#include "article/reader.hpp"
#include "fileset/fileset.hpp"
#include "ordering/exchange.hpp"
#include "ordering/ordering.hpp"

namespace zorv {

namespace {

constexpr const char* kNoSubject = "~NO SUBJECT - ";
constexpr const char* kNoDate = "~~NO_DATE_TIME";
constexpr const char* kEndText = "~~~~~~~~~~";
constexpr std::size_t kDateField = 40;
// The classification area holds at least this many entries and one more.
constexpr int kAreaTop = 500;

const std::string& subjectkey(const node* n) { return n->subject; }
const std::string& datekey(const node* n) { return n->datetime; }

}  // namespace

void scanheader(node& nd, host::InFile* in) {
    bool subjectfound = false, datetimefound = false;
    if (in) {
        // The header line being read, as far as the scan looks at it.
        std::array<char, kHeaderLineEnd + 1> buf;
        char* const line = buf.data();
        int line_num = 0;
        int fill = 0;  // fill position of the header line being read
        for (;;) {
            const int c = in->getc();
            line[fill++] = static_cast<char>(c);
            if (c < 0) break;
            if (line_num >= kHeaderLines) break;
            if (fill > kHeaderLineEnd) break;  // a line of 490 characters or more
            if (subjectfound && datetimefound) break;
            if (c != '\n') continue;
            line[fill - 1] = '\0';
            ++line_num;
            fill = 0;
            // A header line ends at its first NUL.
            if (!subjectfound && std::strncmp(line, "Subject:", 8) == 0) {
                subjectfound = true;
                get_subject(std::string_view(line, ::strnlen(line, kHeaderLineEnd)), nd);
            } else if (!datetimefound && std::strncmp(line, "Date:", 5) == 0) {
                datetimefound = true;
                nd.datetime.assign(line + 5, ::strnlen(line + 5, kDateField));
            }
        }
    }
    if (!subjectfound) {
        nd.subjectless = true;
        nd.subject = kNoSubject + nd.filename;
        nd.left = 0;
        nd.right = 0;
    }
    if (!datetimefound) nd.datetime = kNoDate;
}

void analyze(Ordering& ord, int& left_ptr, int& right_ptr, int node_total) {
    auto& from = ord.subject_node;
    auto& area = ord.temp_sub_node;
    auto at = [&](int k) { return from[static_cast<std::size_t>(k)]; };
    auto front = [&](node* n) { area[static_cast<std::size_t>(left_ptr++)] = n; };
    auto rear = [&](node* n) { area[static_cast<std::size_t>(right_ptr--)] = n; };

    int p = 0;
    while (p <= node_total) {
        const int L = at(p)->left;
        const int R = at(p)->right;
        if (!((L == 0 || L == 1) && R >= 1)) {
            front(at(p));
            ++p;
            continue;
        }
        // A run must carry the parts L to R, each with the total R.  The end
        // node (0 of 0) never matches, so the comparison stops at it.
        const int E = R - L + 1;
        bool validpart = true;
        int count_part = L;
        int valid_til = p;
        for (int k = 0; k < E; ++k) {
            const node* n = at(p + k);
            if (n->left != count_part || n->right != R) {
                validpart = false;
                break;
            }
            ++count_part;
            ++valid_til;
        }
        if (validpart) {
            for (int k = p; k < p + E; ++k) rear(at(k));
            ord.runsizes.push_back(static_cast<std::size_t>(E));
            p += E;
        } else {
            for (int k = p; k < valid_til; ++k) front(at(k));
            p = valid_til;
        }
    }
}

std::span<const PlannedPart> Plan::run(std::size_t k) const {
    std::size_t at = 0;
    for (std::size_t r = 0; r < k; ++r) at += runsizes[r];
    return std::span<const PlannedPart>(complete).subspan(at, runsizes[k]);
}

Plan sortname(const OrderingInput& in) {
    Voice& v = in.voice;
    Plan plan;
    // ---- the header scan: one node per name of the range, then the end node
    const Selection range = selectnames(in.names, in.bounds, in.end);
    plan.found = range.found;
    std::vector<std::unique_ptr<node>> nodes;
    Ordering ord;
    auto add = [&](Article a) {
        nodes.push_back(std::make_unique<node>());
        node* nd = nodes.back().get();
        ord.subject_node.push_back(nd);
        nd->filename = a.label();
        nd->article = std::move(a);
        return nd;
    };
    // A file that begins with "From " may be an mbox: each of its articles
    // is scanned as a file is, from its first bytes.  Any other file is
    // one article.
    std::uint64_t held = 0;  // bytes the archives read so far hold
    auto scan = [&](const std::string& name) {
        auto file = in.dir.open_text(name);
        if (file && archivebytes(file->ahead())) {
            // A tar or zip file (or a compressed one) is read once, here,
            // as the articles of its members; one that cannot be read is
            // no article at all, and stays.
            const auto st = file->stamp();
            ArchiveRead got = readarchive(*file, name, st ? st->size : 0, held);
            if (!got.refused.empty()) {
                say(v, fmt("Archive not Read (%s), Kept => %s\n", {got.refused, name}));
                return;
            }
            for (FoundArticle& f : got.articles) scanheader(*add(std::move(f.article)), textfile(std::move(f.head)).get());
            return;
        }
        if (file) {
            const auto first = file->ahead();
            if (first.size() >= 5 && std::memcmp(first.data(), "From ", 5) == 0) {
                const auto one = [&](FoundArticle&& f) {
                    scanheader(*add(std::move(f.article)), textfile(std::move(f.head)).get());
                };
                // A long split shows how far it is and the articles found.
                const auto st = file->stamp();
                Progress progress(v, name, st ? st->size : 0);
                const auto shown = [&](std::uint64_t bytes, std::size_t articles) {
                    progress.update(bytes, static_cast<long long>(articles));
                };
                if (splitfile(*file, name, one, shown) > 0) return;
                file = in.dir.open_text(name);
            }
        }
        scanheader(*add(Article(name)), file.get());
    };
    // A name handed on together with the end of the walk is taken only
    // when it is the upper bound itself.
    const bool lastone = range.atend && in.names.back() == in.bounds.upper;
    // The scan takes the names in this order: the host may read them ahead.
    {
        const auto names = range.names(in.names);
        std::vector<std::string> ahead(names.begin(), names.end());
        if (lastone) ahead.push_back(in.names.back());
        in.dir.readahead(std::move(ahead));
    }
    for (const std::string& name : range.names(in.names)) scan(name);
    if (lastone) scan(in.names.back());
    // The articles in name order, and those without a Subject line that
    // may be the rest of a part.
    plan.nameorder.reserve(ord.subject_node.size());
    for (const node* nd : ord.subject_node) {
        plan.nameorder.push_back(nd->article);
        if (!nd->subjectless) continue;
        if (auto f = in.dir.open_text(nd->article.file))
            if (auto c = continuationof(nd->article, *f)) plan.continuations.push_back(std::move(*c));
    }
    // Name order is the order of the names as text (the listing may come in
    // any order), the articles of one file in their order.
    // The listing most often holds them in that order already.
    const auto byname = [](const Article& a, const Article& b) {
        const int c = a.file.compare(b.file);
        return c != 0 ? c < 0 : a.number < b.number;
    };
    if (!std::is_sorted(plan.nameorder.begin(), plan.nameorder.end(), byname))
        std::stable_sort(plan.nameorder.begin(), plan.nameorder.end(), byname);
    const int node_index = static_cast<int>(nodes.size());
    nodes.push_back(std::make_unique<node>());
    node* endnode = nodes.back().get();
    endnode->subject = endnode->filename = endnode->datetime = kEndText;
    ord.subject_node.push_back(endnode);
    const int node_total = node_index - 1;
    const std::size_t count = static_cast<std::size_t>(node_index);

    // ---- first pass, in subject order
    exchangesort(std::span<node*>(ord.subject_node.data(), count), subjectkey);
    const int top = std::max(node_index, kAreaTop);
    ord.temp_sub_node.assign(static_cast<std::size_t>(top) + 1, nullptr);
    int left_ptr = 0;
    int right_ptr = top;
    analyze(ord, left_ptr, right_ptr, node_total);

    // ---- second pass: the suspects in date-text order
    const int k = left_ptr;
    exchangesort(std::span<node*>(ord.temp_sub_node.data(), static_cast<std::size_t>(k)), datekey);
    std::copy_n(ord.temp_sub_node.begin(), k, ord.subject_node.begin());
    ord.subject_node[static_cast<std::size_t>(k)] = endnode;
    left_ptr = 0;
    analyze(ord, left_ptr, right_ptr, k - 1);

    // ---- final order: complete nodes in the order found, then the suspects
    std::size_t w = 0;
    for (int e = top; e > right_ptr; --e) ord.subject_node[w++] = ord.temp_sub_node[static_cast<std::size_t>(e)];
    const std::size_t complete = w;
    for (int e = 0; e < left_ptr; ++e) ord.subject_node[w++] = ord.temp_sub_node[static_cast<std::size_t>(e)];
    ord.subject_node[count] = endnode;
    const std::span<node*> suspects(ord.subject_node.data() + complete, count - complete);

    // ---- console report of the suspects
    Message text;
    if (left_ptr != 0) {
        text += "NOTICE: The following files suspected have some errors.\n";
        text += "        i.e. Missing Parts/Duplicated/Without or Incorrect Subject Line\n";
    }
    for (const node* n : suspects) text += fmt("FILE => %s || SUBJECT => %s\n", {n->filename, n->subject});
    tell(v, text);

    // ---- log report
    if (v.logfp && plan.found) {
        Message log;
        if (left_ptr != 0) {
            log += "The following files suspected have some errors.\n";
            log += "i.e. Missing Parts/Duplicated/Without or Incorrect Subject Line.\n\n";
        }
        for (const node* n : suspects) log += fmt("FILE => %s || SUBJECT => %s\n", {n->filename, n->subject});
        log += "\n\nAll Files Sorted List\n\n";
        for (std::size_t e = 0; e < count; ++e) {
            const node* n = ord.subject_node[e];
            log += fmt("Filename => %s || SUBJECT => %s\n", {n->filename, n->subject});
        }
        log += "\nNOTE: Subject line shown was not the same as the one in its original file.\n";
        log += "      This modifications were made for the sorting procedure only.\n";
        log += "      The original file will not be modified.\n\n";
        note(v, log);
    }

    // ---- the question, asked in every run
    tell(v, "\nDecoded those Suspected Error Parts (Y/N) ?\n");
    const char input = keyprompt(v, "yn", 'n');

    // ---- the runs, a part posted twice read from the copy that proves
    std::vector<std::vector<node*>> runs;
    {
        std::size_t at = 0;
        for (std::size_t size : ord.runsizes) {
            runs.emplace_back(ord.subject_node.begin() + static_cast<std::ptrdiff_t>(at),
                              ord.subject_node.begin() + static_cast<std::ptrdiff_t>(at + size));
            at += size;
        }
    }
    std::vector<node*> rest(suspects.begin(), suspects.end());
    auto part = [](const node* n) { return PlannedPart{n->article, n->subject, n->left, n->datetime}; };
    choosecopies(runs, rest, in.dir, plan.doubled);
    plan.suspects.reserve(rest.size());
    for (const node* n : rest) plan.suspects.push_back(part(n));

    // ---- the decode order: the runs, then the suspects when asked for
    // The nodes of the runs are not looked at again: what the plan keeps of
    // them is moved there.
    std::size_t inruns = 0;
    for (const auto& run : runs) inruns += run.size();
    plan.complete.reserve(inruns);
    for (const auto& run : runs) {
        for (node* n : run) plan.complete.push_back({std::move(n->article), std::move(n->subject), n->left, std::move(n->datetime)});
        plan.runsizes.push_back(run.size());
    }
    plan.decodeorder.reserve(plan.complete.size() + (input == 'y' ? rest.size() : 0));
    for (const PlannedPart& p : plan.complete) plan.decodeorder.push_back(p.article);
    if (input == 'y')
        for (const node* n : rest) plan.decodeorder.push_back(n->article);
    {
        std::vector<std::string> ahead;
        ahead.reserve(plan.decodeorder.size());
        // Only files of one article: the others are read where each of
        // their articles begins, or were read whole already.
        for (const Article& a : plan.decodeorder)
            if (a.whole()) ahead.push_back(a.file);
        in.dir.readahead(std::move(ahead));
    }
    return plan;
}

}  // namespace zorv
