// The subject part-number parser: finds the part number and total of a
// Subject line, as in (2/12) or [2/12], and widens the part number with
// leading zeros to the width of the total, so that (2/12) becomes (02/12)
// and the parts of one posting sort in part order byte by byte.
#include <algorithm>
#include <cstring>

#include "ordering/ordering.hpp"

namespace zorv {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of digits, or -1 when it is above the part limit.
long readnumber(const std::string& s, std::size_t from, std::size_t count) {
    long value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        value = value * 10 + (s[from + k] - '0');
        if (value > kPartLimit) return -1;
    }
    return value;
}

}  // namespace

SubjectParts parsesubject(std::string line) {
    SubjectParts out;
    const std::size_t l = line.size();

    // The last slash of the line that a digit follows.
    bool sfound = false;
    std::size_t spos = 0;
    for (std::size_t p = l; p-- > 0;) {
        if (line[p] == '/' && p + 1 < l && digit(line[p + 1])) {
            spos = p;
            sfound = true;
            break;
        }
    }

    if (sfound) {
        std::size_t rightn = 0;
        while (spos + 1 + rightn < line.size() && digit(line[spos + 1 + rightn])) ++rightn;
        std::size_t leftn = 0;
        while (leftn < spos && digit(line[spos - 1 - leftn])) ++leftn;

        if (leftn >= 1 && leftn < rightn) {
            const std::size_t d = rightn - leftn;
            line.insert(spos - leftn, d, '0');
            spos += d;
        }
        if (leftn >= 1) {
            const long right = readnumber(line, spos + 1, rightn);
            const long left = readnumber(line, spos - leftn, leftn);
            if (right >= 0 && left >= 0) {
                out.left = static_cast<int>(left);
                out.right = static_cast<int>(right);
            }
        }
    }

    // The text begins at the first character after "Subject:" that is not
    // a blank (tabs stay).
    std::size_t from = std::min<std::size_t>(8, line.size());
    while (from < line.size() && line[from] == ' ') ++from;
    out.subject = line.substr(from);
    out.line = std::move(line);
    return out;
}

std::string partless(std::string_view subject) {
    // The last slash that a digit follows, as parsesubject() takes it.
    for (std::size_t p = subject.size(); p-- > 0;) {
        if (subject[p] != '/' || p + 1 >= subject.size() || !digit(subject[p + 1])) continue;
        std::size_t from = p;
        while (from > 0 && digit(subject[from - 1])) --from;
        std::size_t to = p + 1;
        while (to < subject.size() && digit(subject[to])) ++to;
        std::string out(subject.substr(0, from));
        out.push_back('/');
        out.append(subject.substr(to));
        return out;
    }
    return std::string(subject);
}

void get_subject(std::string_view line, node& nd) {
    SubjectParts parts = parsesubject(std::string(line));
    nd.subject = std::move(parts.subject);
    nd.left = parts.left;
    nd.right = parts.right;
}

}  // namespace zorv
