// Part ordering: the subject parser, the header scan, the sort and the
// completeness analysis that leave the decode list in the name list.
#pragma once

#include <string>

#include "host/files.hpp"
#include "run/state.hpp"

namespace zorv {

// Reads and widens the part number of the Subject line in inline_ into the
// node subject_node[node_index].
void get_subject(Run& r, Ordering& ord, int node_index);
// Places the nodes subject_node[0..node_total] into temp_sub_node: suspects
// from left_ptr up, nodes of complete runs from right_ptr down.
void analyze(Ordering& ord, int& left_ptr, int& right_ptr, int node_total);
// The header scan, the ordering, the OK list, the report, the question and
// the decode list.
void sortname(Run& r);

// ---- the pure pieces

// What a Subject line gives: the line with its part number widened, the
// subject text, the part number and the total.
struct SubjectParts {
    std::string line;
    std::string subject;
    int left = 0;
    int right = 0;
};
// `line` is the whole header line, "Subject:" first, without its line feed.
SubjectParts parsesubject(std::string line);

// The largest part number or total that is read; a larger one reads as no
// number at all.
inline constexpr int kPartLimit = 32767;

// The header lines that a file's scan examines, and the line length (before
// its line feed) from which a line ends the scan unexamined.
inline constexpr int kHeaderLines = 26;
inline constexpr int kHeaderLineEnd = 490;

// The header scan of one input file into node subject_node[node_index]
// (the node exists): its first Subject line through get_subject, its first
// Date line, or the defaults.  A file that is null (it could not be
// opened) gets both defaults.
void scanheader(Run& r, Ordering& ord, int node_index, host::InFile* in);

}  // namespace zorv
