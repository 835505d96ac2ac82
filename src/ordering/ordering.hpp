// Part ordering: the subject parser, the header scan, the sort and the
// completeness analysis that give the plan of the decode step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ask/ask.hpp"
#include "decode/digest/md5.hpp"
#include "fileset/state.hpp"
#include "host/files.hpp"
#include "ordering/state.hpp"

namespace zorv {

// Reads and widens the part number of the Subject line (the whole header
// line, "Subject:" first) into the node.
void get_subject(std::string_view line, node& nd);
// Places the nodes subject_node[0..node_total] into temp_sub_node: suspects
// from left_ptr up, nodes of complete runs from right_ptr down.
void analyze(Ordering& ord, int& left_ptr, int& right_ptr, int node_total);

// What the ordering step works on: the name list and the range of the
// walk, the directory the files are read from, and where it reports.
struct OrderingInput {
    const std::vector<std::string>& names;
    const Bounds& bounds;
    host::Dir& dir;
    Voice& voice;
    ListEnd end = ListEnd::last;  // how the walk knows the list's end
};
// The header scan, the ordering, the report, the question and the plan.
Plan sortname(const OrderingInput& in);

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

// A subject text as parsesubject() gives it, without its part number and
// total (the digits on either side of the slash they were read from), so
// that the parts of one posting give the same text: "pic.gif (02/12)" and
// "pic.gif (12/12)" both give "pic.gif (/)".
std::string partless(std::string_view subject);

// The largest part number or total that is read; a larger one reads as no
// number at all.
inline constexpr int kPartLimit = 32767;

// The header lines that a file's scan examines, and the line length (before
// its line feed) from which a line ends the scan unexamined.
inline constexpr int kHeaderLines = 26;
inline constexpr int kHeaderLineEnd = 490;

// The header scan of one input file into its node: its first Subject line
// through get_subject, its first Date line, or the defaults.  A file that
// is null (it could not be opened) gets both defaults.
void scanheader(node& nd, host::InFile* in);

// What a file without a Subject line is, read from its first lines: the
// rest of a uu part (its text begins with data lines, no begin line before
// them), the rest of a yEnc part (data lines, then the end line of a part,
// before any begin line), or neither.
std::optional<Continuation> continuationof(const Article& article, host::InFile& in);

// What one copy of a uu part holds, for the choice between copies of a part
// posted twice: its data lines, the lines among them shaped like damaged
// data, whether its begin and end lines are in it, and the digest of the
// bytes its data lines give.
struct CopyScan {
    bool uu = false;  // it holds uu data lines
    int datalines = 0;
    int damaged = 0;
    bool begin = false, end = false;
    digest::Md5Digest digest{};
};
CopyScan scancopy(host::InFile& in);

// The parts of uu postings that came twice (or more): of the copies of one
// part, the one used is the one with no damaged line and the line count of
// the posting's other parts (the first of those when several are);
// the posting becomes a complete run with the copies chosen, in the place
// of its run when it had one, after the other runs when not, and the
// copies not used go among the suspects.  Postings of other encodings, and
// those that miss a part, stay as they are.
void choosecopies(std::vector<std::vector<node*>>& runs, std::vector<node*>& suspects, host::Dir& dir,
                  std::vector<Doubled>& doubled);

}  // namespace zorv
