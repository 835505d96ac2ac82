// The ordering step's records: one node per input file, and the tables that
// sort and classify them.  They live only while the ordering step runs.
#pragma once

#include <string>
#include <vector>

namespace zorv {

// The record of one input file in the ordering step.
struct node {
    std::string subject;   // the Subject text as the part-number parser left it
    std::string filename;  // the input file's name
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
};

}  // namespace zorv
