// Placing, checking and judging the parts of one yEnc file.
#include "decode/yenc/assembly.hpp"

#include <algorithm>
#include <tuple>

#include "decode/yenc/crc32.hpp"

namespace zorv::yenc {

namespace {

// The end of what a part may write: its range, and never beyond the file.
std::uint64_t limitof(const PartRecord& r, std::uint64_t size) {
    // An offset at or past the file's end gives an empty range, so add() writes nothing for such a
    // part.
    if (r.offset >= size) return r.offset;
    // Without a known length the part may run to the file's end. With offset 100, length 50 and
    // size 120 the limit is 120.
    return r.length ? std::min(r.offset + *r.length, size) : size;
}

// A list of numbers as words, the first few of a long one.
std::string numbers(const std::vector<std::uint64_t>& v) {
    constexpr std::size_t kShown = 8;
    std::string s;
    for (std::size_t k = 0; k < v.size() && k < kShown; ++k) {
        if (k > 0) s += ", ";
        s += std::to_string(v[k]);
    }
    // Ten numbers show as the first eight and "and 2 more".
    if (v.size() > kShown) s += " and " + std::to_string(v.size() - kShown) + " more";
    return s;
}

// "what" alone for the one part of a single-part post, else with the
// parts named.
std::string inparts(const char* what, const std::vector<std::uint64_t>& v) {
    // Part number 0 marks a single-part post, so there is no number worth naming.
    if (v.size() == 1 && v[0] == 0) return what;
    return std::string(what) + (v.size() == 1 ? " in part " : " in parts ") + numbers(v);
}

}  // namespace

std::string describe(const Verdict& v) {
    std::vector<std::string> what;
    if (!v.missing.empty()) {
        constexpr std::size_t kShown = 4;
        std::string s = "missing bytes ";
        for (std::size_t k = 0; k < v.missing.size() && k < kShown; ++k) {
            if (k > 0) s += ", ";
            s += std::to_string(v.missing[k].begin) + "-" + std::to_string(v.missing[k].end);
        }
        if (v.missing.size() > kShown) s += " and " + std::to_string(v.missing.size() - kShown) + " more ranges";
        what.push_back(s);
    }
    if (!v.crcfailed.empty()) what.push_back(inparts("CRC failed", v.crcfailed));
    if (!v.length.empty()) what.push_back(inparts("wrong length", v.length));
    if (!v.noend.empty()) what.push_back(inparts("no =yend", v.noend));
    if (!v.nocrc.empty()) what.push_back(inparts("no CRC", v.nocrc));
    if (v.crc32failed) what.push_back("file CRC failed");
    if (!v.otherfile.empty()) what.push_back(inparts("another file of this name", v.otherfile));
    if (!v.overlap.empty()) what.push_back(inparts("overlapping parts differ", v.overlap));
    if (!v.unchecked.empty()) what.push_back(inparts("overlap not compared", v.unchecked));
    if (!v.beyond.empty()) what.push_back(inparts("far past the bytes written", v.beyond));
    if (v.unsettled) what.push_back("bytes not under a verified part");
    if (v.crc32unchecked) what.push_back("file CRC not checked");
    if (v.joinedunproven) what.push_back("parts joined by their posting, no file CRC");
    if (v.writefailed) what.push_back("write failed");
    std::string s;
    for (const auto& w : what) s += (s.empty() ? "" : ", ") + w;
    return s;
}

EvidenceList evidenceof(const Verdict& v, bool hascrc32) {
    EvidenceList list;
    // Each item says what is wrong in the verdict's own words.
    auto add = [&](Evidence::Kind kind, const Verdict& part, std::vector<std::uint64_t> parts) {
        Evidence e;
        e.kind = kind;
        e.parts = std::move(parts);
        for (const Range& r : part.missing) e.ranges.push_back({r.begin, r.end});
        if (const std::string words = describe(part); words.empty())
            e.finding = Evidence::Finding::holds;
        else
            evidence::markwrong(e, words);
        list.push_back(std::move(e));
    };
    auto joined = [](std::vector<std::uint64_t> a, const std::vector<std::uint64_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    };
    Verdict stream, parts, size, whole;
    stream.length = v.length;
    stream.noend = v.noend;
    parts.crcfailed = v.crcfailed;
    parts.nocrc = v.nocrc;
    parts.otherfile = v.otherfile;
    parts.overlap = v.overlap;
    parts.unchecked = v.unchecked;
    parts.unsettled = v.unsettled;
    size.missing = v.missing;
    size.writefailed = v.writefailed;
    size.beyond = v.beyond;
    whole.crc32failed = v.crc32failed;
    whole.crc32unchecked = v.crc32unchecked;
    add(Evidence::Kind::stream, stream, joined(v.length, v.noend));
    add(Evidence::Kind::partcrc, parts,
        joined(joined(joined(v.crcfailed, v.nocrc), joined(v.otherfile, v.overlap)), v.unchecked));
    add(Evidence::Kind::size, size, v.beyond);
    if (hascrc32 || v.crc32failed || v.crc32unchecked) add(Evidence::Kind::wholecrc, whole, {});
    // Parts joined by their posting are one file only by the whole file's
    // check: without its CRC that item stays open, for a check of the
    // whole output from another source to settle.
    if (v.joinedunproven)
        evidence::markunproven(evidence::item(list, Evidence::Kind::wholecrc), "parts joined by their posting, no file CRC");
    // The list never proves more than the verdict does.
    if (!v.verified && evidence::proves(list)) evidence::markwrong(evidence::item(list, Evidence::Kind::partcrc), describe(v).empty() ? "not proven" : describe(v));
    return list;
}

std::size_t Assembly::startpart(std::uint64_t number, const Placement& where) {
    PartRecord r;
    r.number = number;
    r.offset = where.offset;
    r.length = where.length;
    if (r.offset > reach()) {
        r.check = PartCheck::beyond;
    } else {
        // The verified parts its range meets: each one it covers whole is
        // compared with its bytes there; one it covers in part cannot be.
        const std::uint64_t limit = limitof(r, size_);
        if (meets(verified_, r.offset, limit)) {
            // Those that begin within it, and those before it that are
            // long enough to reach into it.
            auto it = settledparts_.lower_bound(r.offset);
            auto back = it;
            auto look = [&](std::size_t k) {
                const PartRecord& p = parts_[k];
                const std::uint64_t to = p.offset + *p.length;
                if (to <= r.offset || p.offset >= limit || p.offset == to) return;
                if (p.offset >= r.offset && to <= limit) r.windows.push_back({p.offset, to, p.crc, 0});
                else r.uncompared = true;
                if (p.offset == r.offset && r.length && p.length == r.length) r.samerange = true;
            };
            for (; it != settledparts_.end() && it->first < limit; ++it) look(it->second);
            while (back != settledparts_.begin()) {
                --back;
                if (back->first + longest_ <= r.offset) break;
                look(back->second);
            }
            r.holding = !r.windows.empty() && !r.uncompared;
        }
    }
    parts_.push_back(std::move(r));
    return parts_.size() - 1;
}

void Assembly::add(std::size_t part, const unsigned char* p, std::size_t n, Sink& sink) {
    PartRecord& r = parts_[part];
    if (r.check != PartCheck::open || n == 0) return;
    r.crc = crc32(r.crc, p, n);
    const std::uint64_t at = r.offset + r.decoded;
    r.decoded += n;
    for (Window& w : r.windows) {
        const std::uint64_t from = std::max(at, w.from), to = std::min(at + n, w.to);
        if (from < to) w.crc = crc32(w.crc, p + (from - at), static_cast<std::size_t>(to - from));
    }
    const std::uint64_t limit = limitof(r, size_);
    if (at >= limit) {
        r.longer = true;
        return;
    }
    std::uint64_t take = n;
    if (limit - at < take) {
        take = limit - at;
        r.longer = true;
    }
    if (r.holding) {
        if (r.held.size() + take <= kHeldMost) {
            r.held.insert(r.held.end(), p, p + take);
            return;
        }
        // Too much to hold: what was held, and the rest, go as they come.
        r.holding = false;
        place(part, r.offset, r.held.data(), r.held.size(), sink);
        r.held = {};
    }
    place(part, at, p, static_cast<std::size_t>(take), sink);
}

std::vector<unsigned char> Assembly::moveout(std::size_t part) {
    PartRecord& r = parts_[part];
    r.check = PartCheck::moved;
    r.holding = false;
    return std::move(r.held);
}

void Assembly::place(std::size_t part, std::uint64_t offset, const unsigned char* p, std::size_t n, Sink& sink) {
    const std::uint64_t end = offset + n;
    std::uint64_t at = offset;
    // The verified ranges that meet [offset, end), in order.
    auto it = verified_.upper_bound(offset);
    if (it != verified_.begin()) --it;
    for (; at < end; ++it) {
        const std::uint64_t gap = it == verified_.end() ? end : std::min(end, std::max(at, it->first));
        if (gap > at) {
            if (!sink.write(at, p + (at - offset), static_cast<std::size_t>(gap - at))) writefailed_ = true;
            claim(part, at, gap);
        }
        if (it == verified_.end()) break;
        at = std::max(at, std::min(end, it->second));
    }
}

void Assembly::split(std::uint64_t at) {
    auto it = owners_.upper_bound(at);
    if (it == owners_.begin()) return;
    --it;
    if (it->first < at && it->second.to > at) {
        owners_.emplace(at, Owned{it->second.to, it->second.part});
        it->second.to = at;
    }
}

void Assembly::claim(std::size_t part, std::uint64_t from, std::uint64_t to) {
    // The common case: the part goes on where it wrote last, into bytes
    // nobody wrote.
    auto next = owners_.lower_bound(from);
    if (next != owners_.begin()) {
        auto prev = std::prev(next);
        if (prev->second.part == part && prev->second.to == from && (next == owners_.end() || next->first >= to)) {
            prev->second.to = to;
            writtenbytes_ += to - from;
            return;
        }
    }
    split(from);
    split(to);
    std::uint64_t before = 0;
    for (auto it = owners_.lower_bound(from); it != owners_.end() && it->first < to;) {
        if (it->second.part != part) parts_[it->second.part].clobbered = true;
        before += it->second.to - it->first;
        it = owners_.erase(it);
    }
    writtenbytes_ += (to - from) - before;
    auto at = owners_.emplace(from, Owned{to, part}).first;
    if (at != owners_.begin()) {
        auto prev = std::prev(at);
        if (prev->second.part == part && prev->second.to == from) {
            prev->second.to = to;
            owners_.erase(at);
        }
    }
}

// Adds the half-open range [from, to) and keeps the set sorted, with no two ranges overlapping or
// touching; place() and the search for missing bytes walk it in that order.
void Assembly::addrange(std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return;
    auto it = set.upper_bound(from);
    // One step back is enough, because the ranges before that one end even earlier. Touching
    // counts as meeting: 0 to 10 and 10 to 20 become 0 to 20.
    if (it != set.begin() && std::prev(it)->second >= from) {
        --it;
        from = it->first;
        to = std::max(to, it->second);
        it = set.erase(it);
    }
    while (it != set.end() && it->first <= to) {
        to = std::max(to, it->second);
        it = set.erase(it);
    }
    set.emplace(from, to);
}

bool Assembly::holds(const std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return true;
    auto it = set.upper_bound(from);
    if (it == set.begin()) return false;
    --it;
    return it->first <= from && it->second >= to;
}

bool Assembly::meets(const std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return false;
    auto it = set.lower_bound(to);
    if (it == set.begin()) return false;
    --it;
    return it->second > from;
}

void Assembly::endpart(std::size_t part, const std::optional<EndLine>& end, Sink& sink) {
    PartRecord& r = parts_[part];
    if (r.check != PartCheck::open) return;
    // The bytes held back are written, but those of another file's part.
    auto settleheld = [&] {
        if (!r.holding || another(part)) return;
        r.holding = false;
        place(part, r.offset, r.held.data(), r.held.size(), sink);
        r.held = {};
    };
    if (!end) {
        r.check = PartCheck::noend;
        settleheld();
        return;
    }
    r.pcrc32 = end->pcrc32;
    // A single-part post's one CRC is the file's and the part's.
    if (r.number == 0 && !r.pcrc32) r.pcrc32 = end->crc32;
    const bool lengthright = r.length && !r.longer && r.decoded == *r.length && (!end->size || *end->size == *r.length);
    if (!lengthright) r.check = PartCheck::length;
    else if (!r.pcrc32) r.check = PartCheck::nocrc;
    else r.check = r.crc == *r.pcrc32 ? PartCheck::verified : PartCheck::crcfailed;
    // Where verified parts wrote, its bytes were compared, not written.
    for (const Window& w : r.windows)
        if (w.to > r.offset + r.decoded || w.crc != w.want) r.differs = true;
    r.windows.clear();
    r.windows.shrink_to_fit();
    // The file's CRC, from a part that agrees with what was written.
    if (end->crc32 && !r.differs && !r.uncompared) setcrc32(*end->crc32);
    settleheld();
    if (r.check == PartCheck::verified && !r.differs && !r.uncompared) {
        addrange(verified_, r.offset, r.offset + *r.length);
        settledparts_.emplace(r.offset, part);
        longest_ = std::max(longest_, *r.length);
    }
}

bool Assembly::used(std::size_t part) const {
    const PartRecord& r = parts_[part];
    if (r.differs || r.uncompared) return false;
    return r.check == PartCheck::verified || (r.check == PartCheck::nocrc && !r.clobbered);
}

Verdict Assembly::verdict() const {
    Verdict v;
    v.writefailed = writefailed_;
    // What was written at all.
    std::uint64_t at = 0;
    for (const auto& [from, owned] : owners_) {
        if (from > at) v.missing.push_back({at + 1, from});
        at = std::max(at, owned.to);
    }
    if (at < size_) v.missing.push_back({at + 1, size_});

    // Copies that verified parts' bytes disprove, or that could not be
    // compared with them.  A failed copy counts as wrong only while some of
    // what it wrote stands: a verified copy since is the range's proof.
    std::map<std::pair<std::uint64_t, std::uint64_t>, bool> settledranges;
    for (const PartRecord& r : parts_)
        if (r.check == PartCheck::verified && !r.differs && !r.uncompared) settledranges[{r.offset, *r.length}] = true;
    for (const PartRecord& r : parts_) {
        if (r.check == PartCheck::beyond) v.beyond.push_back(r.number);
        if (r.check != PartCheck::verified && r.check != PartCheck::nocrc) continue;
        if (r.differs) (r.length && settledranges.count({r.offset, *r.length}) ? v.otherfile : v.overlap).push_back(r.number);
        else if (r.uncompared) v.unchecked.push_back(r.number);
    }

    // Each part by its place: a used copy settles it, else its last copy.
    using Key = std::tuple<std::uint64_t, std::uint64_t, bool, std::uint64_t>;
    std::map<Key, std::size_t> settled;
    for (std::size_t k = 0; k < parts_.size(); ++k) {
        const PartRecord& r = parts_[k];
        if (r.check == PartCheck::beyond || r.check == PartCheck::moved) continue;
        const Key key{r.offset, r.length.value_or(0), r.length.has_value(), r.number};
        auto [slot, fresh] = settled.emplace(key, k);
        if (!fresh && !used(slot->second)) slot->second = k;
    }
    // The used parts, by offset, for the file's CRC.
    std::multimap<std::uint64_t, const PartRecord*> whole;
    for (std::size_t k = 0; k < parts_.size(); ++k)
        if (used(k) && *parts_[k].length > 0) whole.emplace(parts_[k].offset, &parts_[k]);
    std::vector<std::uint64_t> nocrc;
    for (const auto& [key, k] : settled) {
        const PartRecord& r = parts_[k];
        const std::uint64_t limit = limitof(r, size_);
        // What it wrote is all under verified parts' bytes now.
        const bool proven = holds(verified_, r.offset, std::min(limit, r.offset + r.decoded));
        switch (r.check) {
        case PartCheck::verified: break;
        case PartCheck::nocrc:
            if (!r.differs && !r.uncompared) nocrc.push_back(r.number);
            break;
        case PartCheck::crcfailed:
            if (!proven) v.crcfailed.push_back(r.number);
            break;
        case PartCheck::length:
            if (!proven) v.length.push_back(r.number);
            break;
        case PartCheck::open:
        case PartCheck::noend:
            if (!proven) v.noend.push_back(r.number);
            break;
        case PartCheck::beyond:
        case PartCheck::moved: break;
        }
    }
    for (auto* list : {&v.crcfailed, &v.length, &v.noend, &nocrc, &v.otherfile, &v.overlap, &v.unchecked, &v.beyond}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }

    if (crc32_) {
        // Joined in offset order from the start, by any chain of used parts
        // (their bytes agree where they overlap); it must reach the end.
        std::map<std::uint64_t, std::uint32_t> reached{{0, 0}};
        std::optional<std::uint32_t> crc;
        while (!reached.empty()) {
            const auto [to, sofar] = *reached.begin();
            reached.erase(reached.begin());
            if (to >= size_) {
                crc = sofar;
                break;
            }
            const auto [first, last] = whole.equal_range(to);
            for (auto it = first; it != last; ++it)
                reached.emplace(to + *it->second->length, crc32_combine(sofar, it->second->crc, *it->second->length));
        }
        if (!crc) {
            v.crc32unchecked = true;
            v.nocrc = nocrc;
        } else if (*crc != *crc32_ || crc32conflict_) {
            v.crc32failed = true;
        }
    } else {
        v.nocrc = nocrc;
    }
    // Nothing else wrong: a CRC that could not be joined is no finding then
    // only when something else explains it.
    const bool otherwise = !v.missing.empty() || !v.crcfailed.empty() || !v.length.empty() || !v.noend.empty() ||
                           !v.otherfile.empty() || !v.overlap.empty() || !v.unchecked.empty() || !v.beyond.empty();
    if (v.crc32unchecked && otherwise) v.crc32unchecked = false;
    // Without the file's CRC, every byte stands under a verified part.
    v.unsettled = !otherwise && v.nocrc.empty() && !crc32_ && !covered();
    v.joinedunproven = joined_ && !crc32_;
    v.verified = !otherwise && v.nocrc.empty() && !v.crc32failed && !v.crc32unchecked && !v.writefailed && !v.unsettled &&
                 !v.joinedunproven;
    return v;
}

}  // namespace zorv::yenc
