// Placing, checking and judging the parts of one yEnc file.
#include "decode/yenc/assembly.hpp"

#include <algorithm>
#include <tuple>

#include "decode/yenc/crc32.hpp"

namespace zorv::yenc {

namespace {

// The end of what a part may write: its range, and never beyond the file.
std::uint64_t limitof(const PartRecord& r, std::uint64_t size) {
    if (r.offset >= size) return r.offset;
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
    if (v.size() > kShown) s += " and " + std::to_string(v.size() - kShown) + " more";
    return s;
}

// "what" alone for the one part of a single-part post, else with the
// parts named.
std::string inparts(const char* what, const std::vector<std::uint64_t>& v) {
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
    if (v.crc32unchecked) what.push_back("file CRC not checked");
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
    size.missing = v.missing;
    size.writefailed = v.writefailed;
    whole.crc32failed = v.crc32failed;
    whole.crc32unchecked = v.crc32unchecked;
    add(Evidence::Kind::stream, stream, joined(v.length, v.noend));
    add(Evidence::Kind::partcrc, parts, joined(v.crcfailed, v.nocrc));
    add(Evidence::Kind::size, size, {});
    if (hascrc32 || v.crc32failed || v.crc32unchecked) add(Evidence::Kind::wholecrc, whole, {});
    return list;
}

std::size_t Assembly::startpart(std::uint64_t number, const Placement& where) {
    PartRecord r;
    r.number = number;
    r.offset = where.offset;
    r.length = where.length;
    for (const PartRecord& p : parts_)
        if (p.check == PartCheck::verified && p.offset == r.offset && p.length == r.length) r.check = PartCheck::duplicate;
    parts_.push_back(r);
    return parts_.size() - 1;
}

void Assembly::add(std::size_t part, const unsigned char* p, std::size_t n, Sink& sink) {
    PartRecord& r = parts_[part];
    if (r.check != PartCheck::open || n == 0) return;
    r.crc = crc32(r.crc, p, n);
    const std::uint64_t at = r.offset + r.decoded;
    r.decoded += n;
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
    place(at, p, static_cast<std::size_t>(take), sink);
}

void Assembly::place(std::uint64_t offset, const unsigned char* p, std::size_t n, Sink& sink) {
    const std::uint64_t end = offset + n;
    std::uint64_t at = offset;
    // The verified ranges that meet [offset, end), in order.
    auto it = verified_.upper_bound(offset);
    if (it != verified_.begin()) --it;
    for (; at < end; ++it) {
        const std::uint64_t gap = it == verified_.end() ? end : std::min(end, std::max(at, it->first));
        if (gap > at && !sink.write(at, p + (at - offset), static_cast<std::size_t>(gap - at))) writefailed_ = true;
        if (it == verified_.end()) break;
        at = std::max(at, std::min(end, it->second));
    }
}

void Assembly::addrange(std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return;
    auto it = set.upper_bound(from);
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

void Assembly::endpart(std::size_t part, const std::optional<EndLine>& end) {
    PartRecord& r = parts_[part];
    if (r.check != PartCheck::open) return;
    if (!end) {
        r.check = PartCheck::noend;
        return;
    }
    r.pcrc32 = end->pcrc32;
    // A single-part post's one CRC is the file's and the part's.
    if (r.number == 0 && !r.pcrc32) r.pcrc32 = end->crc32;
    if (end->crc32) setcrc32(*end->crc32);
    const bool lengthright = r.length && !r.longer && r.decoded == *r.length && (!end->size || *end->size == *r.length);
    if (!lengthright) r.check = PartCheck::length;
    else if (!r.pcrc32) r.check = PartCheck::nocrc;
    else r.check = r.crc == *r.pcrc32 ? PartCheck::verified : PartCheck::crcfailed;
    if (r.check == PartCheck::verified) addrange(verified_, r.offset, r.offset + *r.length);
}

Verdict Assembly::verdict() const {
    Verdict v;
    v.writefailed = writefailed_;
    // What was written at all.
    std::map<std::uint64_t, std::uint64_t> written;
    for (const PartRecord& r : parts_) {
        if (r.check == PartCheck::duplicate) continue;
        const std::uint64_t limit = limitof(r, size_);
        addrange(written, r.offset, std::min(limit, r.offset + r.decoded));
    }
    std::uint64_t at = 0;
    for (const auto& [from, to] : written) {
        if (from > at) v.missing.push_back({at + 1, from});
        at = std::max(at, to);
    }
    if (at < size_) v.missing.push_back({at + 1, size_});

    // Each part by its place: a verified copy settles it, else its last copy.
    using Key = std::tuple<std::uint64_t, std::uint64_t, bool, std::uint64_t>;
    std::map<Key, const PartRecord*> settled;
    for (const PartRecord& r : parts_) {
        if (r.check == PartCheck::duplicate) continue;
        const Key key{r.offset, r.length.value_or(0), r.length.has_value(), r.number};
        auto& slot = settled[key];
        if (!slot || slot->check != PartCheck::verified) slot = &r;
    }
    // The parts whose length is right, by offset, for the file's CRC.
    std::multimap<std::uint64_t, const PartRecord*> whole;
    std::vector<std::uint64_t> nocrc;
    for (const auto& [key, r] : settled) {
        switch (r->check) {
        case PartCheck::verified:
            if (*r->length > 0) whole.emplace(r->offset, r);
            break;
        case PartCheck::nocrc:
            if (*r->length > 0) whole.emplace(r->offset, r);
            nocrc.push_back(r->number);
            break;
        case PartCheck::crcfailed: v.crcfailed.push_back(r->number); break;
        case PartCheck::length: v.length.push_back(r->number); break;
        case PartCheck::open:
        case PartCheck::noend: v.noend.push_back(r->number); break;
        case PartCheck::duplicate: break;
        }
    }
    for (auto* list : {&v.crcfailed, &v.length, &v.noend, &nocrc}) std::sort(list->begin(), list->end());

    if (crc32_) {
        // Joined in offset order from the start; it must reach the end.
        std::uint32_t crc = 0;
        std::uint64_t to = 0;
        bool joined = true;
        while (to < size_) {
            const auto [first, last] = whole.equal_range(to);
            if (first == last) {
                joined = false;
                break;
            }
            const PartRecord* r = first->second;
            crc = crc32_combine(crc, r->crc, *r->length);
            to += *r->length;
        }
        if (!joined) {
            v.crc32unchecked = true;
            v.nocrc = nocrc;
        } else if (crc != *crc32_) {
            v.crc32failed = true;
        }
    } else {
        v.nocrc = nocrc;
    }
    // Nothing else wrong: a CRC that could not be joined is no finding then
    // only when something else explains it.
    if (v.crc32unchecked && (!v.missing.empty() || !v.crcfailed.empty() || !v.length.empty() || !v.noend.empty()))
        v.crc32unchecked = false;
    v.verified = v.missing.empty() && v.crcfailed.empty() && v.length.empty() && v.noend.empty() && v.nocrc.empty() &&
                 !v.crc32failed && !v.crc32unchecked && !v.writefailed;
    return v;
}

}  // namespace zorv::yenc
