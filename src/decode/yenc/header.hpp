// The keyword lines of yEnc: "=ybegin" (part=, total=, line=, size=, and
// name= as the rest of the line), "=ypart" (begin=, end=) and "=yend"
// (size=, part=, pcrc32=, crc32=).  Parsing is pure and bounded: every
// number is checked, nothing is allocated by a number's value, and a line
// whose numbers cannot be used says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::yenc {

// The largest file size taken (1 TiB): a larger one is refused.
inline constexpr std::uint64_t kMaxSize = std::uint64_t{1} << 40;

// Why a part cannot be placed.
enum class Fault {
    none,
    nosize,           // =ybegin without size=
    badnumber,        // a number with other characters, or too long, or 0 where counting starts at 1
    sizetoolarge,     // size= above kMaxSize
    partbeyondtotal,  // part= above total=
    nopart,           // a multi-part post without its =ypart line
    beginzero,        // begin=0 on an =ypart line (its bytes count from 1)
    beginafterend,    // begin= above end=
    endbeyondsize,    // end= above the file's size
};

// The words for a fault, as the one line that refuses a part shows them.
const char* faulttext(Fault f);

// A range of the file, in bytes counted from 1, both ends included.  An
// end of 0 is the end that some posters write when they do not know it.
struct Range {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct BeginLine {
    std::optional<std::uint64_t> part, total, line;
    std::uint64_t size = 0;
    std::string name;             // blanks at both ends cut
    std::optional<Range> range;   // an =ypart line that stood on this one
    Fault fault = Fault::none;
};

struct PartLine {
    Range range;
    Fault fault = Fault::none;
};

struct EndLine {
    std::optional<std::uint64_t> size, part;
    std::optional<std::uint32_t> pcrc32, crc32;
    Fault fault = Fault::none;  // a number or CRC that could not be read
};

// The line is a keyword line of that kind: "=ybegin " with its blank,
// "=ypart " and "=yend" alone or with a blank after it.
bool isbeginline(std::string_view line);
bool ispartline(std::string_view line);
bool isendline(std::string_view line);
// Any "=y" line: none of them is data.
inline bool iskeywordline(std::string_view line) { return line.size() >= 2 && line[0] == '=' && line[1] == 'y'; }

// A begin line that gives neither size= nor name= is a line of text about
// yEnc, not a header: nothing then.
std::optional<BeginLine> parsebegin(std::string_view line);
PartLine parsepart(std::string_view line);
EndLine parseend(std::string_view line);

// Where a part goes, from its begin line, its =ypart line (when one came)
// and the file's size: its offset from the file's start, its length when
// known (not after "end=0"), or the fault that refuses it.
struct Placement {
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> length;
    Fault fault = Fault::none;
};
Placement place(const BeginLine& begin, const std::optional<PartLine>& part);

}  // namespace zorv::yenc
