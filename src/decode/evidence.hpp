// What an output's bytes prove, as a value: a list of checks made on what
// was written (the shape of the encoded stream, the CRC of each part and of
// the whole file, the size, a digest over the output), each saying whether
// it holds and, when it does not, what is wrong.  Every output's record
// carries its list; whether the output is whole, the exit status and the
// report read the list, whichever decoder made it.  A new check is one more
// kind here and the code that adds its item.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

// Bytes of an output, counted from 1, both ends included.
struct ByteRange {
    std::uint64_t begin = 0, end = 0;
};

struct Evidence {
    enum class Kind : unsigned char {
        stream,    // the encoded stream's shape: its end line, data lines from each input, none damaged
        partcrc,   // each part's bytes against the CRC its end line gives
        wholecrc,  // the whole file against the CRC its end lines give
        size,      // every byte of the size the data gives was written
        digest,    // a message digest over the output
        par2,      // a recovery set's checksums of the output as written
        repaired,  // the recovery set's blocks put back what the data lacked
    };
    enum class Finding : unsigned char {
        unproven,  // not borne out: the check could not be made or the stream did not complete
        holds,     // borne out by the bytes written
        wrong,     // shown wrong: damaged data, a check that failed
    };
    Kind kind = Kind::stream;
    Finding finding = Finding::unproven;
    std::string words;                 // what is wrong, in a few words ("" when nothing is)
    std::vector<ByteRange> ranges;     // the bytes it is about (missing ones, say)
    std::vector<std::uint64_t> parts;  // the parts it is about, by number
    int lines = 0;                     // the data lines it is about (damaged ones)
    // A check of the whole output as written, made against a source of its
    // own (a recovery set's digest of the file): where the list has such
    // items, they alone decide, for the output or against it.
    bool decisive = false;

    bool holds() const { return finding == Finding::holds; }
    bool wrong() const { return finding == Finding::wrong; }
};

using EvidenceList = std::vector<Evidence>;

namespace evidence {

// The list's item of the given kind, or null.
inline const Evidence* find(const EvidenceList& list, Evidence::Kind kind) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Evidence& e) { return e.kind == kind; });
    return it == list.end() ? nullptr : &*it;
}

// The list's item of the given kind, added (unproven) when there is none.
inline Evidence& item(EvidenceList& list, Evidence::Kind kind) {
    for (Evidence& e : list)
        if (e.kind == kind) return e;
    Evidence& e = list.emplace_back();
    e.kind = kind;
    return e;
}

// The item is set to hold or not (`yes`); one already shown wrong stays
// so, and so does one held unproven for a reason (markunproven).
inline void settle(Evidence& e, bool yes) {
    if (e.wrong() || (e.finding == Evidence::Finding::unproven && !e.words.empty())) return;
    e.finding = yes ? Evidence::Finding::holds : Evidence::Finding::unproven;
}

// The item cannot hold, though nothing shows it wrong: `words` say why (the
// first words given stand, and one shown wrong stays so).
inline void markunproven(Evidence& e, std::string words) {
    if (e.wrong() || !e.words.empty()) return;
    e.finding = Evidence::Finding::unproven;
    e.words = std::move(words);
}

// The item is shown wrong, `words` saying how; the first words given stand.
inline void markwrong(Evidence& e, std::string words) {
    if (e.wrong()) return;
    e.finding = Evidence::Finding::wrong;
    e.words = std::move(words);
}

// Whether the list has decisive items (they alone count then).
inline bool decided(const EvidenceList& list) {
    return std::any_of(list.begin(), list.end(), [](const Evidence& e) { return e.decisive; });
}

// The list proves its output whole: it has items, and every one that
// counts holds.
inline bool proves(const EvidenceList& list) {
    const bool only = decided(list);
    return !list.empty() &&
           std::all_of(list.begin(), list.end(), [&](const Evidence& e) { return (only && !e.decisive) || e.holds(); });
}

// Some item of the list that counts was shown wrong.
inline bool anywrong(const EvidenceList& list) {
    const bool only = decided(list);
    return std::any_of(list.begin(), list.end(), [&](const Evidence& e) { return (!only || e.decisive) && e.wrong(); });
}

// The item of the given kind was shown wrong.
inline bool wrong(const EvidenceList& list, Evidence::Kind kind) {
    const Evidence* e = find(list, kind);
    return e && e->wrong();
}

}  // namespace evidence

}  // namespace zorv
