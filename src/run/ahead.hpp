// Postings decoded ahead of the walk, on worker threads: each in private
// (a decoder, outputs and encoding states of its own, its words recorded,
// its files made under hidden scratch names), then taken into the run when
// the walk comes to it, only where its result is what the walk would have
// made there; otherwise thrown away, and the walk decodes the posting
// itself.  What the user sees (console, log, report, questions, files) is
// the same as with one thread, byte for byte.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "run/state.hpp"

namespace zorv {

// A posting of the plan that may be decoded ahead: a complete run of
// articles (places [first, first + count) of the decode order), none of
// them shared with another posting, a copy of a part or the rest of one.
struct AheadPosting {
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t posting = 0;  // its run (Decoder::posting)
};

class Speculation;

class Ahead {
public:
    // `postings` in walk order; `jobs` postings at most are decoded ahead
    // at a time.
    Ahead(Run& r, std::vector<AheadPosting> postings, std::size_t jobs);
    // Waits for the workers; what they made and was not taken is removed.
    ~Ahead();
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    // The walk is at place k of the decode order, the first article of a
    // posting: the postings after it are started on workers, and the one
    // at k, when it was decoded ahead and its result holds now, is taken
    // into the run (its files given their names, its words said, its
    // records and states joined to the run's): true then, and the walk
    // goes on after its last article.
    bool at(std::size_t k);

    // Postings taken so far (for tests).
    std::size_t taken() const { return taken_; }

private:
    void start(std::size_t upto);
    Run& r_;
    std::vector<AheadPosting> postings_;
    std::size_t jobs_;
    std::size_t next_ = 0;  // the posting started next
    std::vector<std::unique_ptr<Speculation>> running_;  // in walk order
    std::atomic<unsigned> scratch_{0};  // scratch names given out so far
    std::size_t taken_ = 0;
};

// The scratch files of postings decoded ahead that a run cut short left
// behind (hidden names, never listed as input) are removed.
void removeaheadscratch(host::Dir& dir);

// The postings of the plan that may be decoded ahead (AheadPosting), of
// `least` bytes at least, for the walk over places [from, from + count)
// of the decode order.
std::vector<AheadPosting> aheadpostings(const Plan& plan, std::size_t from, std::size_t count, std::uint64_t least);

}  // namespace zorv
