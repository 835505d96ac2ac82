// The ordering step's records: one node per input file, and the tables that
// sort and classify them; and the plan the step gives the later steps.
#pragma once

#include <cstddef>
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

// What the ordering step gives: the complete runs of parts in order, the
// suspects, and the names the decode step reads, in that order.
struct Plan {
    // The parts of every complete run, run after run, each run in part
    // order: the names the OK list may carry.
    std::vector<PlannedPart> complete;
    std::vector<std::size_t> runsizes;     // how many of them each run holds, in order
    std::vector<PlannedPart> suspects;     // in the order reported
    std::vector<Article> decodeorder;      // the complete parts, then the suspects when asked for
    bool found = false;                    // the range held a name

    // The parts of run k.
    std::span<const PlannedPart> run(std::size_t k) const;
};

}  // namespace zorv
