// The ordering step's records: one node per input file, and the tables that
// sort and classify them; and the plan the step gives the later steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "article/article.hpp"

namespace zorv {

// The record of one input file in the ordering step.
struct node {
    std::string subject;   // the Subject text as the part-number parser left it
    std::string filename;  // how the article is named: its file's name (and its place in it)
    Article article;       // the article the node stands for
    std::string datetime;  // what follows "Date:", at most 40 characters
    int left = 0;          // part number
    int right = 0;         // part total
    bool subjectless = false;  // no Subject line was taken from it
};

struct Ordering {
    // One node per input file in the order of the walk, then the end node.
    std::vector<node*> subject_node;
    // The classification area: suspects from the front, nodes of complete
    // runs from the rear.
    std::vector<node*> temp_sub_node;
    // The sizes of the complete runs, in the order they were placed.
    std::vector<std::size_t> runsizes;
};

// One article as the plan names it.
struct PlannedPart {
    Article article;
    std::string subject;  // as the part-number parser left it
    int part = 0;         // its part number
    std::string date;     // what follows "Date:", at most 40 characters
};

// A file without a Subject line whose text goes on from where a part of
// some posting stopped: its first lines are data, no begin line before
// them.  The decode step takes it as the rest of a part that an input file
// left open, when it fits that part.
struct Continuation {
    Article article;
    enum class Kind { uu, yenc } kind = Kind::uu;
    // yEnc: the part that the end line after its data closes (0: that
    // line gives no part number, as a file of one part), and the part's
    // size as that line gives it.
    std::uint64_t part = 0;
    std::optional<std::uint64_t> size;
};

// A part of a posting that came in several articles: the copy the decode
// step reads, and the others, which stay.  `differ`: other copies were as
// clean as the one used and gave other bytes, so nothing tells which is
// right.
struct Doubled {
    Article used;
    std::vector<Article> others;
    bool differ = false;
};

// What the ordering step gives: the complete runs of parts in order, the
// suspects, and the names the decode step reads, in that order.
struct Plan {
    // The parts of every complete run, run after run, each run in part
    // order: the names the OK list may carry.
    std::vector<PlannedPart> complete;
    std::vector<std::size_t> runsizes;     // how many of them each run holds, in order
    // In the order reported; the copies that a posting with a part posted
    // twice took into its run are no longer among them.
    std::vector<PlannedPart> suspects;
    std::vector<Article> decodeorder;      // the complete parts, then the suspects when asked for
    bool found = false;                    // the range held a name
    std::vector<Article> nameorder;        // every article scanned, in name order
    std::vector<Continuation> continuations;  // in name order
    std::vector<Doubled> doubled;          // the parts posted twice, the copy read chosen

    // The parts of run k.
    std::span<const PlannedPart> run(std::size_t k) const;
};

}  // namespace zorv
