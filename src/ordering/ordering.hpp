// Part ordering: the subject parser, the header scan, the sort and the
// completeness analysis that leave the decode list in the name list.
#pragma once

#include "run/state.hpp"

namespace zorv {

// Reads and widens the part number of the Subject line in inline_ into the
// node subject_node[node_index].
void get_subject(Run& r, int node_index);
// Places the nodes subject_node[0..node_total] into temp_sub_node.
void analyze(Run& r, int& left_ptr, int& right_ptr, int node_total);
// The header scan, the ordering, the OK list, the report, the question and
// the decode list.
void sortname(Run& r);

}  // namespace zorv
